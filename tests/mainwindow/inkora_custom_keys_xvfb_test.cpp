// The custom-key bar and the user dialog of the built program on a real X server, started as
// a new user whose profile shows three keys: pen, undo and the blue pen colour; and the bar
// over a full-screen slide show, showing pen, previous page and the desktop key.

#include "Folders.h"
#include "testsupport.h"
#include "xsupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>

// X11 last: its macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

using testsupport::OnX;
using testsupport::Xdotool;

QRect Geometry(qulonglong window)
{
    return testsupport::ParseWindowGeometry(Xdotool({"getwindowgeometry", "--shell", QString::number(window)}));
}

QList<qulonglong> Windows(qint64 pid)
{
    QList<qulonglong> ids;
    for (const QString& id : Xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)}).split('\n', Qt::SkipEmptyParts))
        ids << id.toULongLong();
    return ids;
}

// The visible window of the process with the title and, when given, the size.
qulonglong FindWindow(qint64 pid, const QString& title, QSize size = QSize())
{
    return testsupport::WaitForWindow(pid, title, testsupport::kStateWaitMs, size);
}

bool WaitForGeometry(qulonglong window, const QRect& expected)
{
    return testsupport::WaitFor([&] { return Geometry(window) == expected; }, testsupport::kStateWaitMs, 100);
}

// Clicks window at (x, y) once it is the window under the pointer there. Nothing is raised:
// the bar must stay above the board and the slide show by itself.
bool Click(qulonglong window, int x, int y)
{
    if (!testsupport::WaitUnderPointer(window, x, y))
        return false;
    Xdotool({"click", "1"});
    return true;
}

// Drags from a point of window; the program takes the moves in the order they come. A button
// left held on the display would swallow the press: it is released first.
bool Drag(qulonglong window, QPoint from, QPoint to)
{
    if (!testsupport::WaitUnderPointer(window, from.x(), from.y()))
        return false;
    Xdotool({"mouseup", "1"});
    Xdotool({"mousedown", "1"});
    for (int i = 1; i <= 16; ++i) {
        const QPoint at = from + (to - from) * i / 16;
        Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
    }
    Xdotool({"mouseup", "1"});
    return true;
}

QString ReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class CustomKeysOnX : public ::testing::Test {
protected:
    // The keys the new user's bar shows.
    virtual QStringList ShownKeys() const { return {"20", "115", "303"}; }

    void SetUp() override
    {
        if (!OnX())
            GTEST_SKIP() << "needs an X server";
        const QString bin = QCoreApplication::applicationDirPath();
        program = bin + QStringLiteral("/Inkora");
        ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
        home = testsupport::scratchDir();
        for (const char* sub : {"tmp", "run"})
            ASSERT_TRUE(EnsurePrivateFolder(home + "/" + sub));
        QDir().mkpath(home + "/Documents/Inkora");
        // The shipped key file with three keys shown, and two profiles.
        QString keys = ReadText(bin + "/UI/CustomToolBar.xml");
        ASSERT_FALSE(keys.isEmpty());
        keys.replace("Show=\"1\"", "Show=\"0\"");
        for (const QString& id : ShownKeys())
            keys.replace(QRegularExpression(QStringLiteral("(Id=\"%1\"[^>]*)Show=\"0\"").arg(id)), "\\1Show=\"1\"");
        QFile keyFile(home + "/Documents/Inkora/CustomToolBar.xml");
        ASSERT_TRUE(keyFile.open(QIODevice::WriteOnly));
        keyFile.write(keys.toUtf8());
        keyFile.close();
        QFile profiles(home + "/Documents/Inkora/UserConfig.xml");
        ASSERT_TRUE(profiles.open(QIODevice::WriteOnly));
        profiles.write("<UserConfig CurName=\"Administer\">"
                       "<User Name=\"Administer\" DefPath=\"Velmora\" Keys=\"20_115_303_\"/>"
                       "<User Name=\"Bob\" DefPath=\"Velmora\" Keys=\"117_118_\"/></UserConfig>");
        profiles.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("TMPDIR"), home + "/tmp");
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + "/run");
        inkora.setProcessEnvironment(env);
    }

    void TearDown() override
    {
        if (inkora.state() != QProcess::NotRunning) {
            inkora.kill();
            inkora.waitForFinished(3000);
        }
    }

    QString program, home;
    QProcess inkora;
};

TEST_F(CustomKeysOnX, TheBarsKeysDragsAndTheUserDialogAct)
{
    inkora.start(program, {});
    ASSERT_TRUE(inkora.waitForStarted(10000));
    const qulonglong window = FindWindow(inkora.processId(), "Tessaro");
    ASSERT_NE(window, 0u) << "no main window";
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const qulonglong bar = FindWindow(inkora.processId(), "CustomKeys");
    ASSERT_NE(bar, 0u) << "no custom-key bar";
    // Three keys: 157 high, at the left edge, centred.
    const int top = (screen.height() - 157) / 2;
    EXPECT_TRUE(WaitForGeometry(bar, QRect(0, top, 60, 157))) << Geometry(bar).x() << "," << Geometry(bar).y();
    testsupport::SaveShot(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), "custom_keys_start");

    // The blue pen colour key (the third), then a stroke: blue.
    ASSERT_TRUE(Click(bar, 19, top + 88 + 16));
    const QRect area(500, 400, 500, 200);
    ASSERT_TRUE(Drag(window, QPoint(520, 500), QPoint(980, 520)));
    const auto bluePixels = [&](const QImage& shot) {
        return testsupport::CountPixels(shot, area,
                                        [](const QColor& c) { return c.blue() > 180 && c.red() < 80 && c.green() < 80; });
    };
    QImage shot = testsupport::WaitForScreen([&](const QImage& s) { return bluePixels(s) > 200; });
    testsupport::SaveShot(shot, "custom_keys_blue_stroke");
    EXPECT_GT(bluePixels(shot), 200);
    EXPECT_LT(testsupport::CountPixels(shot, area, testsupport::IsRed), 50);

    // The strip below the keys moves the bar to the right edge.
    ASSERT_TRUE(Click(bar, 19, top + 157 - 15));
    EXPECT_TRUE(WaitForGeometry(bar, QRect(screen.width() - 60, top, 60, 157)));

    // A toolbar button (redo) dragged onto the page joins the bar.
    const qulonglong toolbar = FindWindow(inkora.processId(), "Inkora", QSize(375, 88));
    ASSERT_NE(toolbar, 0u) << "no toolbar";
    const QRect tb = Geometry(toolbar);
    ASSERT_TRUE(Drag(toolbar, tb.topLeft() + QPoint(8 + 2 * 35 + 16, 46 + 16), QPoint(700, 450)));
    EXPECT_TRUE(WaitForGeometry(bar, QRect(screen.width() - 60, top - 20, 60, 197)));
    EXPECT_TRUE(ReadText(home + "/Documents/Inkora/CustomToolBar.xml")
                    .contains(QRegularExpression("Id=\"116\"[^>]*Show=\"1\"")));
    testsupport::SaveShot(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), "custom_keys_redo_joined");

    // The main menu's "User": Bob is chosen, OK, and the bar shows his two keys.
    ASSERT_TRUE(Click(toolbar, tb.x() + 8 + 16, tb.y() + 46 + 16));
    // The menu is the program's other large window.
    qulonglong menu = 0;
    testsupport::WaitFor(
        [&] {
            for (qulonglong id : Windows(inkora.processId()))
                if (id != toolbar && id != bar && id != window && Geometry(id).height() > 150)
                    menu = id;
            return menu != 0;
        },
        testsupport::kStateWaitMs, 100);
    ASSERT_NE(menu, 0u) << "no main menu";
    const QRect m = Geometry(menu);
    testsupport::SaveShot(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), "custom_keys_menu");
    ASSERT_TRUE(Click(menu, m.x() + 45, m.y() + 190));
    const qulonglong dialog = FindWindow(inkora.processId(), "User");
    ASSERT_NE(dialog, 0u) << "no user dialog";
    Xdotool({"windowactivate", "--sync", QString::number(dialog)});
    // The user list has the focus: the next profile is chosen at once, Enter is OK. Keys go to
    // the focused window, so none is left held in a window that closes.
    Xdotool({"key", "Down"});
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return ReadText(home + "/Documents/Inkora/UserConfig.xml").contains("CurName=\"Bob\""); },
        testsupport::kStateWaitMs, 100));
    testsupport::SaveShot(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), "custom_keys_user_dialog");
    Xdotool({"key", "Return"});
    EXPECT_TRUE(WaitForGeometry(bar, QRect(screen.width() - 60, (screen.height() - 117) / 2, 60, 117)))
        << Geometry(bar).height();
    testsupport::SaveShot(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), "custom_keys_bob");
}

// A presentation program's full-screen window, as Okular's presentation mode shows it, that
// notes the keys it gets.
class PresentationStub {
public:
    explicit PresentationStub(QSize screen)
    {
        d = XOpenDisplay(nullptr);
        if (!d)
            return;
        window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, unsigned(screen.width()),
                                     unsigned(screen.height()), 0, 0, 0x2060A0);
        char instance[] = "okular";
        char cls[] = "okular";
        XClassHint hint{instance, cls};
        XSetClassHint(d, window, &hint);
        XStoreName(d, window, "Presentation");
        // It takes the keyboard as a slide show does, so the window manager may focus it.
        XWMHints wmHints{};
        wmHints.flags = InputHint;
        wmHints.input = True;
        XSetWMHints(d, window, &wmHints);
        Atom fullScreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
        XChangeProperty(d, window, XInternAtom(d, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&fullScreen), 1);
        XSelectInput(d, window, KeyPressMask);
        XMapWindow(d, window);
        XSync(d, False);
    }
    ~PresentationStub()
    {
        if (d) {
            XDestroyWindow(d, window);
            XCloseDisplay(d);
        }
    }
    // The keys pressed so far, as "Left", "Right", "Ctrl+p".
    QStringList Keys()
    {
        while (d && XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type != KeyPress)
                continue;
            const KeySym sym = XLookupKeysym(&e.xkey, 0);
            const QString name = QString::fromLatin1(XKeysymToString(sym));
            if (sym == XK_Control_L || sym == XK_Control_R)
                continue;
            keys << ((e.xkey.state & ControlMask) ? "Ctrl+" + name : name);
        }
        return keys;
    }

    Display* d = nullptr;
    Window window = 0;

private:
    QStringList keys;
};

class SlideShowOnX : public CustomKeysOnX {
protected:
    QStringList ShownKeys() const override { return {"20", "117", "122"}; }
};

// Over a full-screen slide show, with the board sent away, the bar stays in sight and its page
// and pen keys reach the slide show as its own shortcuts; the slide show keeps the keyboard.
TEST_F(SlideShowOnX, PageAndPenKeysDriveAFullScreenSlideShow)
{
    inkora.start(program, {});
    ASSERT_TRUE(inkora.waitForStarted(10000));
    const qulonglong window = FindWindow(inkora.processId(), "Tessaro");
    ASSERT_NE(window, 0u) << "no main window";
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const qulonglong bar = FindWindow(inkora.processId(), "CustomKeys");
    ASSERT_NE(bar, 0u) << "no custom-key bar";
    const int top = (screen.height() - 157) / 2;
    ASSERT_TRUE(WaitForGeometry(bar, QRect(0, top, 60, 157)));
    // The keys stand in the key file's order.
    const QString keyFile = ReadText(home + "/Documents/Inkora/CustomToolBar.xml");
    QList<int> order;
    for (const QString& id : ShownKeys())
        order << int(keyFile.indexOf(QStringLiteral("Id=\"%1\"").arg(id)));
    std::sort(order.begin(), order.end());
    auto keyY = [&](const QString& id) {
        return top + 8 + 40 * int(order.indexOf(int(keyFile.indexOf(QStringLiteral("Id=\"%1\"").arg(id))))) + 16;
    };

    // The desktop key sends the board away.
    ASSERT_TRUE(Click(bar, 19, keyY("122")));
    ASSERT_TRUE(testsupport::WaitFor([&] { return !Windows(inkora.processId()).contains(window); },
                                     testsupport::kStateWaitMs, 100))
        << "the board stayed";

    PresentationStub show(screen);
    ASSERT_NE(show.d, nullptr);
    // Asked again until it holds: a window manager still busy with the board's leaving may
    // pass over one request, and on a loaded two-core machine for several seconds.
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            Xdotool({"windowactivate", QString::number(show.window)});
            return Xdotool({"getactivewindow"}).toULongLong() == show.window;
        },
        testsupport::kStateWaitMs, 100))
        << "the slide show was never activated";

    ASSERT_TRUE(Click(bar, 19, keyY("117"))) << "the bar went under the slide show";
    EXPECT_TRUE(testsupport::WaitFor([&] { return show.Keys().contains("Left"); }, testsupport::kStateWaitMs)) << "no Left";
    ASSERT_TRUE(Click(bar, 19, keyY("20")));
    EXPECT_TRUE(testsupport::WaitFor([&] { return show.Keys().contains("Ctrl+p"); }, testsupport::kStateWaitMs))
        << "no Ctrl+P";
    testsupport::SaveShot(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), "custom_keys_slide_show");
    EXPECT_EQ(show.Keys(), QStringList({"Left", "Ctrl+p"}));
    EXPECT_EQ(Xdotool({"getactivewindow"}).toULongLong(), show.window) << "the slide show lost the keyboard";
    EXPECT_FALSE(Windows(inkora.processId()).contains(window)) << "the board came back";
    // The bar's keys are seen over the slide show.
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QRect keys(3, top + 8, 32, 3 * 40 - 8);
    EXPECT_LT(testsupport::CountPixels(shot, keys, [](const QColor& c) { return c == QColor(0x20, 0x60, 0xA0); }),
              keys.width() * keys.height() / 10);
}

} // namespace
