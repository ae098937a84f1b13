// The menus, popups and message boxes of the built Inkora as a new user meets them, on an X
// server of the test's own with the openbox window manager: the language switched from the
// menu and the exit question cancelled ten times over, after which every input still acts;
// Esc on a popup closing that popup and nothing else; a click on the board closing the menu
// with its submenu; and a message box standing above the font popup, cut to its picture.
// Every window is judged by what the window manager maps and stacks.

#include "testsupport.h"
#include "xsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>

namespace {

using testsupport::Pause;
using testsupport::WaitFor;

constexpr int kMenuItems = 14;

class Board {
public:
    ~Board()
    {
        if (inkora.state() != QProcess::NotRunning) {
            inkora.kill();
            inkora.waitForFinished(3000);
        }
    }

    // The built program on a private 1920 by 1080 screen under openbox, for a new user.
    // False when the display cannot be had.
    bool Start()
    {
        if (!display.Start(true, QStringLiteral("1920x1080x24")))
            return false;
        const QString bin = QCoreApplication::applicationDirPath();
        root = testsupport::scratchDir();
        const QString home = root + "/home", runtime = root + "/run";
        QDir().mkpath(home + "/tmp");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(home + "/tmp", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = display.env;
        env.insert("HOME", home);
        env.insert("TMPDIR", home + "/tmp");
        env.insert("XDG_RUNTIME_DIR", runtime);
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            env.remove(QString::fromLatin1(name));
        inkora.setProcessEnvironment(env);
        inkora.start(bin + "/Inkora", {});
        if (!inkora.waitForStarted())
            return false;
        // The board, its toolbar and the custom-key bar.
        if (!WaitFor([&] { return Mapped().size() >= 3; }, 30000))
            return false;
        Pause(1500);
        base = Mapped();
        return true;
    }

    QString X(const QStringList& args) const { return display.Run("xdotool", args); }

    // The program's windows that are mapped now.
    QStringList Mapped() const
    {
        return X({"search", "--onlyvisible", "--pid", QString::number(inkora.processId())})
            .split('\n', Qt::SkipEmptyParts);
    }
    // The windows mapped beyond those of the idle board.
    QStringList Extra() const
    {
        QStringList extra;
        for (const QString& id : Mapped())
            if (!base.contains(id))
                extra << id;
        return extra;
    }
    QString Name(const QString& id) const { return X({"getwindowname", id}); }
    QRect Geometry(const QString& id) const
    {
        return testsupport::ParseWindowGeometry(X({"getwindowgeometry", "--shell", id}));
    }
    // The mapped window of the program with this title, or empty.
    QString Named(const QString& title) const
    {
        for (const QString& id : Mapped())
            if (Name(id) == title)
                return id;
        return {};
    }
    // The window that opens beyond those in `before`, waited for.
    QString NewWindow(const QStringList& before, int ms = 5000) const
    {
        QString found;
        WaitFor(
            [&] {
                for (const QString& id : Mapped())
                    if (!before.contains(id))
                        found = id;
                return !found.isEmpty();
            },
            ms);
        return found;
    }
    bool Running() const { return inkora.state() == QProcess::Running; }

    void Move(int x, int y) { X({"mousemove", QString::number(x), QString::number(y)}); }
    void Click(int x, int y)
    {
        X({"mousemove", QString::number(x), QString::number(y), "click", "1"});
        Pause(400);
    }
    void Key(const QString& key)
    {
        X({"key", key});
        Pause(400);
    }
    void Stroke(int y)
    {
        X({"mousemove", "900", QString::number(y), "mousedown", "1"});
        for (int i = 1; i <= 10; ++i) {
            Pause(30);
            X({"mousemove", QString::number(900 + i * 30), QString::number(y)});
        }
        X({"mouseup", "1"});
    }
    QImage Shot(const QString& name) const { return display.Shot(name); }
    // Only an area of the screen, in its own coordinates: quicker to take.
    QImage ShotOf(const QRect& area) const
    {
        const QString path = root + "/area.png";
        display.Run("import", {"-window", "root", "-crop",
                               QStringLiteral("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y()),
                               "+repage", path});
        return QImage(path);
    }

    // The menu below the toolbar's menu button (the bar's first column, second row).
    QString OpenMenu()
    {
        const QStringList before = Mapped();
        Click(40 + 8 + 16, 40 + 46 + 16);
        return NewWindow(before);
    }
    // The middle of menu item i (from 0) of a menu of n items: rows from `top` below the
    // window's top, the window `extra` higher than the rows.
    static QPoint Item(const QRect& menu, int i, int n, int top, int extra)
    {
        const int row = (menu.height() - extra) / n;
        return {menu.left() + 30, menu.top() + top + i * row + row / 2};
    }
    // The language submenu opened from the menu's Language item.
    QString OpenLanguages(const QString& menu)
    {
        const QStringList before = Mapped();
        const QPoint language = Item(Geometry(menu), 8, kMenuItems, 20, 32);
        Move(language.x(), language.y());
        return NewWindow(before);
    }

    testsupport::PrivateDisplay display;   // outlives the program on it
    QProcess inkora;
    QStringList base;
    QString root;
};

int RedPixels(const QImage& shot, const QRect& area)
{
    return testsupport::CountPixels(shot, area, testsupport::IsRed);
}

// The client windows from the bottom of the stack to its top, as the window manager keeps them.
QStringList Stacking(const Board& b)
{
    QStringList ids;
    const QString list = b.display.Run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = hex.globalMatch(list); it.hasNext();)
        ids << QString::number(it.next().captured(0).toULongLong(nullptr, 16));
    return ids;
}

TEST(InkoraPopupsEndToEnd, LanguageMenuEscAndCancelTenTimesLeaveEveryInputActing)
{
    Board b;
    if (!b.Start())
        GTEST_SKIP() << "needs Xvfb and openbox";
    // A second page for the arrow keys, then a stroke: the exit question will be asked.
    b.Click(40 + 43 + 16, 66);
    b.Click(40 + 290 + 16, 66);
    b.Stroke(300);
    Pause(500);
    const QRect pageLabel(1720, 0, 200, 60);
    for (int round = 1; round <= 10; ++round) {
        SCOPED_TRACE(round);
        // Menu, Language, a language (Chinese and English in turn).
        QString menu = b.OpenMenu();
        ASSERT_FALSE(menu.isEmpty()) << "the menu does not open";
        QString languages = b.OpenLanguages(menu);
        ASSERT_FALSE(languages.isEmpty()) << "the language submenu does not open";
        const QPoint choice = Board::Item(b.Geometry(languages), round % 2 == 1 ? 0 : 1, 2, 15, 28);
        b.Move(choice.x(), choice.y());
        Pause(300);
        b.Click(choice.x(), choice.y());
        ASSERT_TRUE(WaitFor([&] { return b.Extra().isEmpty(); }, 3000)) << "a choice closes the menu";
        // Menu, Language again, the submenu open; on every third round the pointer rests on it.
        menu = b.OpenMenu();
        languages = b.OpenLanguages(menu);
        ASSERT_EQ(b.Extra().size(), 2);
        if (round % 3 == 0) {
            const QRect sub = b.Geometry(languages);
            b.Move(sub.center().x(), sub.center().y());
            Pause(300);
        }
        // Esc closes the popups and nothing else; the next Esc is the board's and asks.
        b.Key("Escape");
        ASSERT_TRUE(WaitFor([&] { return b.Extra().isEmpty(); }, 3000)) << "Esc leaves a popup mapped";
        ASSERT_TRUE(b.Running());
        b.Key("Escape");
        QString question;
        ASSERT_TRUE(WaitFor([&] { return !(question = b.Named("TipPop")).isEmpty(); }, 5000)) << "no exit question";
        EXPECT_EQ(b.Extra(), QStringList{question}) << "only the question is open over the board";
        // Cancel: the right-hand button of Yes, No, Cancel.
        const QRect box = b.Geometry(question);
        b.Click(box.center().x() + 50, box.top() + 72);
        ASSERT_TRUE(WaitFor([&] { return b.Extra().isEmpty(); }, 3000)) << "the question stays";
        ASSERT_TRUE(b.Running());

        // Strokes, keys and the menu act afterwards.
        const int y = 420 + round * 40;
        const QRect band(880, y - 10, 340, 20);
        b.Stroke(y);
        EXPECT_TRUE(WaitFor([&] { return RedPixels(b.ShotOf(band), QRect(QPoint(), band.size())) > 150; }, 5000))
            << "the stroke does not draw";
        b.Key("Right");
        const QImage onSecond = b.ShotOf(pageLabel);
        b.Key("Left");
        EXPECT_TRUE(WaitFor([&] { return b.ShotOf(pageLabel) != onSecond; }, 3000))
            << "the arrow keys do not turn the page";
        menu = b.OpenMenu();
        EXPECT_FALSE(menu.isEmpty()) << "the menu does not open again";
        b.Key("Escape");
        EXPECT_TRUE(WaitFor([&] { return b.Extra().isEmpty(); }, 3000));
    }
    b.Shot("inkora_popups_after_ten_rounds");
}

TEST(InkoraPopupsEndToEnd, EscClosesThePopupThatHasTheKeyboardAndNeverTheBoard)
{
    Board b;
    if (!b.Start())
        GTEST_SKIP() << "needs Xvfb and openbox";
    // The submenu with the keyboard: Esc closes it alone, and the menu has the keyboard again.
    const QString menu = b.OpenMenu();
    const QString languages = b.OpenLanguages(menu);
    ASSERT_FALSE(languages.isEmpty());
    const QRect sub = b.Geometry(languages);
    b.Click(sub.center().x(), sub.top() + 4);   // its border, no item
    ASSERT_TRUE(WaitFor([&] { return b.X({"getactivewindow"}) == languages; }, 3000));
    b.Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return !b.Mapped().contains(languages); }, 3000)) << "the submenu stays";
    Pause(500);
    EXPECT_TRUE(b.Mapped().contains(menu)) << "Esc on the submenu closed the menu too";
    EXPECT_TRUE(WaitFor([&] { return b.X({"getactivewindow"}) == menu; }, 3000)) << "the menu lacks the keyboard";
    b.Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return b.Extra().isEmpty(); }, 3000));
    EXPECT_TRUE(b.Running()) << "the unmodified board ended";

    // Each popup below the toolbar: Esc closes it and the board goes on.
    const struct {
        const char* name;
        QPoint button;
    } popups[] = {
        {"line width", {40 + 293 + 16, 66}},
        {"line style", {40 + 328 + 16, 66}},
        {"colour", {40 + 293 + 16, 102}},
        {"transparency", {40 + 328 + 16, 102}},
        {"menu", {40 + 8 + 16, 102}},
    };
    for (const auto& p : popups) {
        const QStringList before = b.Mapped();
        b.Click(p.button.x(), p.button.y());
        const QString popup = b.NewWindow(before);
        ASSERT_FALSE(popup.isEmpty()) << p.name;
        b.Key("Escape");
        EXPECT_TRUE(WaitFor([&] { return !b.Mapped().contains(popup); }, 3000)) << p.name;
        Pause(500);
        EXPECT_TRUE(b.Running()) << p.name << ": Esc ended the board";
        EXPECT_EQ(b.Mapped().size(), b.base.size()) << p.name;
    }
}

TEST(InkoraPopupsEndToEnd, AClickOnTheBoardClosesTheMenuWithItsSubmenu)
{
    Board b;
    if (!b.Start())
        GTEST_SKIP() << "needs Xvfb and openbox";
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        const QString menu = b.OpenMenu();
        const QString languages = b.OpenLanguages(menu);
        ASSERT_FALSE(languages.isEmpty());
        b.Click(1200, 700);
        EXPECT_TRUE(WaitFor([&] { return b.Extra().isEmpty(); }, 3000))
            << "left mapped: " << b.Extra().join(' ').toStdString();
        // Nothing unseen is left above the board where the submenu was.
        const QStringList stack = Stacking(b);
        EXPECT_FALSE(stack.contains(languages));
    }
}

TEST(InkoraPopupsEndToEnd, AMessageBoxStandsAboveTheFontPopupCutToItsPicture)
{
    Board b;
    if (!b.Start())
        GTEST_SKIP() << "needs Xvfb and openbox";
    // The text tool (Insert group, then Text) shows the font popup; it is moved to the middle
    // of the screen, where boxes come up.
    b.Click(40 + 148 + 16, 66);
    const QStringList before = b.Mapped();
    b.Click(40 + 290 + 16, 102);
    const QString font = b.NewWindow(before);
    ASSERT_FALSE(font.isEmpty()) << "no font popup";
    const QRect placed = b.Geometry(font);
    b.X({"windowmove", font, "760", "520"});
    WaitFor([&] { return b.Geometry(font) != placed; }, testsupport::kStateWaitMs, 200);
    const QImage beforeBox = b.Shot("inkora_popups_font_moved");
    // Print this Page: without a printer the program says so in its box.
    const QString menu = b.OpenMenu();
    const QPoint print = Board::Item(b.Geometry(menu), 6, kMenuItems, 20, 32);
    b.Click(print.x(), print.y());
    QString box;
    ASSERT_TRUE(WaitFor([&] { return !(box = b.Named("TipPop")).isEmpty(); }, 10000)) << "no message box";
    Pause(500);
    const QStringList stack = Stacking(b);
    ASSERT_TRUE(stack.contains(font) && stack.contains(box));
    EXPECT_GT(stack.indexOf(box), stack.indexOf(font)) << "the box is behind the font popup";
    EXPECT_EQ(stack.last(), box) << "the box is not on top";
    // No compositor runs: the skin's round corners show what lay there before the box came,
    // not black squares.
    const QRect r = b.Geometry(box);
    const QPoint corners[] = {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()};
    const QImage shot = b.display.WaitForShot("inkora_popups_box_over_font", [&](const QImage& i) {
        return std::all_of(std::begin(corners), std::end(corners), [&](QPoint c) { return i.pixel(c) == beforeBox.pixel(c); });
    });
    for (const QPoint corner : corners)
        EXPECT_EQ(shot.pixel(corner), beforeBox.pixel(corner)) << corner.x() << "," << corner.y();
    b.Key("Return");
    EXPECT_TRUE(WaitFor([&] { return b.Named("TipPop").isEmpty(); }, 3000));
}

// An always-on-top program of the suite stays above the board however the board is used:
// the formula program hands a formula over, then the page is clicked and drawn on.
TEST(InkoraPopupsEndToEnd, AnAlwaysOnTopProgramStaysAboveTheBoard)
{
    Board b;
    if (!b.Start())
        GTEST_SKIP() << "needs Xvfb and openbox";
    QProcess formavia;
    formavia.setProcessEnvironment(b.inkora.processEnvironment());
    formavia.start(QCoreApplication::applicationDirPath() + "/Formavia", {});
    ASSERT_TRUE(formavia.waitForStarted());
    struct Stop {
        QProcess& p;
        ~Stop()
        {
            p.kill();
            p.waitForFinished(3000);
        }
    } stop{formavia};
    QString peer;
    ASSERT_TRUE(WaitFor(
        [&] {
            peer = b.X({"search", "--onlyvisible", "--pid", QString::number(formavia.processId()), "--name", "^Formavia$"})
                       .section('\n', 0, 0);
            return !peer.isEmpty();
        },
        30000));
    QString board;
    for (const QString& id : b.Mapped())
        if (b.Geometry(id).size() == QSize(1920, 1080))
            board = id;
    ASSERT_FALSE(board.isEmpty());
    auto above = [&] {
        const QStringList stack = Stacking(b);
        return stack.indexOf(peer) > stack.indexOf(board) && stack.indexOf(board) >= 0;
    };
    b.X({"windowmove", peer, "1300", "500"});
    Pause(500);
    EXPECT_TRUE(above());

    // The formula typed and handed over with Input.
    b.X({"mousemove", "--window", peer, "249", "36", "click", "1"});
    b.X({"type", "--delay", "30", "x+1"});
    b.X({"mousemove", "--window", peer, "265", "347", "click", "1"});
    Pause(1000);
    EXPECT_TRUE(above());
    EXPECT_TRUE(b.display.Run("xprop", {"-id", peer, "_NET_WM_STATE"}).contains("_NET_WM_STATE_ABOVE"));

    // A click on the page, then a stroke on it.
    b.Click(700, 800);
    Pause(500);
    EXPECT_TRUE(above()) << "after a click on the page";
    b.Stroke(900);
    Pause(500);
    EXPECT_TRUE(above()) << "after a stroke on the page";
    const QRect place = b.Geometry(peer);
    // The formula program's white drawing area shows where it is.
    auto white = [&](const QImage& i) {
        return testsupport::CountPixels(i, place.adjusted(40, 80, -40, -120), [](const QColor& c) { return c == QColor(Qt::white); });
    };
    const QImage shot =
        b.display.WaitForShot("inkora_peer_above_board", [&](const QImage& i) { return white(i) > place.width() * place.height() / 8; });
    EXPECT_GT(white(shot), place.width() * place.height() / 8);
}

} // namespace
