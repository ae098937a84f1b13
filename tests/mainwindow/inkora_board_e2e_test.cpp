// The built programs as a new user runs them, on an X server of the test's own with the
// openbox window manager: VelmoraServer on the board simulator, and Inkora registered with
// it. A pen lifted from tray slot 2 turns the next drag on the board red, board events
// posted to "Tessaro" add pages, the Right key turns the page, and the toolbar stays above
// the page through all of it.

#include "Folders.h"
#include "MessageFrame.h"
#include "Messaging.h"
#include "testsupport.h"
#include "xsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using testsupport::CountPixels;
using testsupport::IsRed;
using testsupport::Pause;
using testsupport::WaitFor;

class Session {
public:
    ~Session()
    {
        for (QProcess* p : {&inkora, &server, &sim})
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000)) {
                    p->kill();
                    p->waitForFinished(1000);
                }
            }
    }
    // A private Xvfb and openbox on it; false when either is missing.
    bool StartDisplay()
    {
        if (!display.Start(true))
            return false;
        env = display.env;
        return true;
    }
    QString Run(const QString& program, const QStringList& args) { return display.Run(program, args); }
    void Sim(const QString& line) { sim.write((line + "\n").toLatin1()); }

    testsupport::PrivateDisplay display; // outlives the programs on it
    QProcessEnvironment env;
    QProcess sim, server, inkora;
};

bool IsBlue(const QColor& c) { return c.blue() > 180 && c.red() < 90 && c.green() < 90; }

TEST(InkoraBoardEndToEnd, TrayPenPostedEventsAndKeysUnderAWindowManager)
{
    Session s;
    if (!s.StartDisplay())
        GTEST_SKIP() << "needs Xvfb and openbox";
    const QString bin = QCoreApplication::applicationDirPath();
    for (const char* program : {"VelmoraServer", "VelmoraBoardSim", "Inkora"})
        ASSERT_TRUE(QFile::exists(bin + "/" + program)) << program;

    const QString root = testsupport::scratchDir();
    const QString home = root + "/home", runtime = root + "/run";
    QDir().mkpath(home + "/Documents/Board Files");
    QDir().mkpath(home + "/tmp");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(home + "/tmp", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // This process posts to the programs' windows through the same runtime folder.
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    SetRuntimeFolderForTests(QString());

    // Calibration: a raw unit is four pixels.
    const int w = 1024, h = 768;
    ASSERT_TRUE(testsupport::WriteQuarterPixelCalibration(home + "/Documents/Board Files/tvr1.cfg", QSize(w, h)));
    s.env.insert("HOME", home);
    s.env.insert("TMPDIR", home + "/tmp");
    s.env.insert("XDG_RUNTIME_DIR", runtime);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        s.env.remove(QString::fromLatin1(name));

    const QString socket = root + "/board.sock";
    ASSERT_TRUE(testsupport::StartBoardSim(s.sim, s.env, socket, QSize(w, h)));
    s.server.setProcessEnvironment(s.env);
    s.server.start(bin + "/VelmoraServer", {"--board-socket", socket});
    ASSERT_TRUE(s.server.waitForStarted());
    // Inkora registers once at its start: the server and its board link come first.
    ASSERT_TRUE(WaitFor([] { return SendToWindow("TVR_Server", WM_SERVER_REGISTER, 101, 0, {}, 500).value_or(0) == 1; },
                        15000));
    Pause(1000);

    s.inkora.setProcessEnvironment(s.env);
    s.inkora.start(bin + "/Inkora", {});
    ASSERT_TRUE(s.inkora.waitForStarted());
    ASSERT_TRUE(WaitFor([&] { return !s.Run("xdotool", {"search", "--onlyvisible", "--name", "^Tessaro$"}).isEmpty(); },
                        30000));
    ASSERT_TRUE(WaitFor([] { return FindWindowByTitle("Tessaro"); }, 10000));

    // The default toolbar sits at the top left, above the page.
    const QRect bar(45, 45, 360, 80);
    auto barShown = [&](const QImage& shot) {
        return CountPixels(shot, bar, [](const QColor& c) { return c.lightness() < 120; }) > 300;
    };
    EXPECT_TRUE(barShown(s.display.WaitForShot("inkora_board_start", barShown)));
    // No compositing manager runs here: the tool windows are opaque, cut to their pictures,
    // and nothing around their round corners or beside the key bar shows black, once they
    // are drawn.
    auto toolWindows = [&] {
        std::vector<QRect> found;
        for (const QString& id : s.Run("xdotool", {"search", "--onlyvisible", "--class", "Inkora"}).split('\n', Qt::SkipEmptyParts)) {
            const QRect r = testsupport::ParseWindowGeometry(s.Run("xdotool", {"getwindowgeometry", "--shell", id}));
            if (!r.isEmpty() && r.width() < w)
                found.push_back(r);
        }
        return found;
    };
    std::vector<QRect> tools;
    WaitFor([&] { return (tools = toolWindows()).size() >= 2; }, testsupport::kStateWaitMs, 200);
    EXPECT_GE(tools.size(), 2u);
    auto black = [](const QImage& shot, const QRect& r) {
        return CountPixels(shot, r, [](const QColor& c) { return c.rgb() == qRgb(0, 0, 0); });
    };
    const QImage start = s.display.WaitForShot(
        "inkora_board_start_pixels",
        [&](const QImage& shot) {
            return !shot.isNull() && std::all_of(tools.begin(), tools.end(), [&](const QRect& r) { return black(shot, r) == 0; });
        },
        testsupport::kStateWaitMs, true);
    ASSERT_FALSE(start.isNull());
    for (const QRect& r : tools)
        EXPECT_EQ(black(start, r), 0) << "tool window at " << r.x() << "," << r.y();

    // A drag of the pen on the board, over raw (x, y) from left to right.
    auto boardDrag = [&](int rawY) {
        s.Sim(QStringLiteral("touch %1 %2 2").arg(60).arg(rawY));
        for (int i = 1; i <= 20; ++i)
            s.Sim(QStringLiteral("touch %1 %2 2").arg(60 + i * 5).arg(rawY + (i % 2)));
        s.Sim("release");
    };
    // Blue first (tray slot 4 posted by hand), so the red that follows is the tray's.
    ASSERT_TRUE(PostToWindow("Tessaro", WM_BOARD_EVENT, 23, 0));
    Pause(300);
    boardDrag(80);
    const QRect first(230, 300, 440, 40), second(230, 500, 440, 40);
    auto blueFirst = [&](const QImage& shot) { return CountPixels(shot, first, IsBlue) > 100; };
    QImage shot = s.display.WaitForShot("inkora_board_blue", blueFirst);
    EXPECT_TRUE(blueFirst(shot)) << "the board's drag drew no blue stroke";
    // Pen-tray slot 2 lifted: the server's event 21 makes the next drag red.
    s.Sim("tray BA BD BA BA");
    Pause(800);
    boardDrag(130);
    auto redSecond = [&](const QImage& shot) { return CountPixels(shot, second, IsRed) > 100; };
    shot = s.display.WaitForShot("inkora_board_red", redSecond);
    EXPECT_TRUE(redSecond(shot)) << "the drag after lifting tray slot 2 is not red";
    EXPECT_EQ(CountPixels(shot, first, IsRed), 0);
    // The touches did not bury the toolbar under the page.
    EXPECT_TRUE(barShown(shot));

    // Events posted to "Tessaro" add pages: a black one, then a green one.
    const QRect sample(600, 600, 40, 40);
    auto colourAt = [&](const QImage& image) { return image.pixelColor(sample.center()); };
    ASSERT_TRUE(PostToWindow("Tessaro", WM_BOARD_EVENT, 803, 0));
    Pause(300);
    ASSERT_TRUE(PostToWindow("Tessaro", WM_BOARD_EVENT, 802, 0));
    auto shows = [&](const QColor& colour) { return [&, colour](const QImage& image) { return colourAt(image) == colour; }; };
    shot = s.display.WaitForShot("inkora_board_pages", shows(QColor(0, 70, 15)));
    EXPECT_EQ(colourAt(shot), QColor(0, 70, 15));
    EXPECT_TRUE(barShown(shot));
    // Left and Right turn the pages.
    const QString window = s.Run("xdotool", {"search", "--onlyvisible", "--name", "^Tessaro$"}).split('\n').value(0);
    s.Run("xdotool", {"windowactivate", "--sync", window});
    s.Run("xdotool", {"key", "--window", window, "Left"});
    EXPECT_EQ(colourAt(s.display.WaitForShot("inkora_board_left", shows(QColor(0, 0, 0)))), QColor(0, 0, 0));
    s.Run("xdotool", {"key", "--window", window, "Right"});
    shot = s.display.WaitForShot("inkora_board_right", shows(QColor(0, 70, 15)));
    EXPECT_EQ(colourAt(shot), QColor(0, 70, 15));
    EXPECT_TRUE(barShown(shot));
}

} // namespace
