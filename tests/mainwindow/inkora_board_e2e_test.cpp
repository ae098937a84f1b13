// The built programs as a new user runs them, on an X server of the test's own with the
// openbox window manager: VelmoraServer on the board simulator, and Inkora registered with
// it. A pen lifted from tray slot 2 turns the next drag on the board red, board events
// posted to "Tessaro" add pages, the Right key turns the page, and the toolbar stays above
// the page through all of it.

#include "Folders.h"
#include "MessageFrame.h"
#include "Messaging.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

void Pause(int ms)
{
    WaitFor([] { return false; }, ms);
}

class Session {
public:
    ~Session()
    {
        for (QProcess* p : {&inkora, &server, &sim, &wm, &xserver})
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
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("openbox").isEmpty())
            return false;
        xserver.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"});
        if (!xserver.waitForStarted())
            return false;
        QByteArray out;
        if (!WaitFor([&] { return (out += xserver.readAllStandardOutput()).contains('\n'); }, 10000))
            return false;
        display = ":" + QString::fromLatin1(out.trimmed());
        env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        wm.setProcessEnvironment(env);
        wm.start("openbox", {});
        if (!wm.waitForStarted())
            return false;
        // openbox owns the screen once it has set its supporting-window property.
        return WaitFor([&] { return Run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"); }, 10000);
    }
    QString Run(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished(1000);
            return {};
        }
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }
    QImage Shot(const QString& name)
    {
        const QString path = QCoreApplication::applicationDirPath() + "/../" + name + ".png";
        Run("import", {"-window", "root", path});
        return QImage(path);
    }
    void Sim(const QString& line) { sim.write((line + "\n").toLatin1()); }

    QString display;
    QProcessEnvironment env;
    QProcess xserver, wm, sim, server, inkora;
};

int CountPixels(const QImage& shot, const QRect& area, const std::function<bool(const QColor&)>& match)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom() && y < shot.height(); ++y)
        for (int x = area.left(); x <= area.right() && x < shot.width(); ++x)
            n += match(shot.pixelColor(x, y)) ? 1 : 0;
    return n;
}

bool IsRed(const QColor& c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; }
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
    {
        QFile f(home + "/Documents/Board Files/tvr1.cfg");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QString text = QStringLiteral("[CheckPointData]\nLenX=%1\nLenY=%2\nScreenX=%3\nScreenY=%4\nNFlip=1\nNSize=0\n")
                           .arg(w / 4 + 50).arg(h / 4 + 50).arg(w).arg(h);
        const double xs[4] = {100 / 4.0, (w - 100) / 4.0, (w - 100) / 4.0, 100 / 4.0};
        const double ys[4] = {100 / 4.0, 100 / 4.0, (h - 100) / 4.0, (h - 100) / 4.0};
        for (int i = 0; i < 4; ++i)
            text += QStringLiteral("CheckPointX%1=%2\n").arg(i + 1).arg(xs[i], 0, 'f', 6);
        for (int i = 0; i < 4; ++i)
            text += QStringLiteral("CheckPointY%1=%2\n").arg(i + 1).arg(ys[i], 0, 'f', 6);
        text += QStringLiteral("[Setting]\nShortCutKeys=1\nRightClick=1\nAutoRun=0\n");
        f.write(text.toUtf8());
    }
    s.env.insert("HOME", home);
    s.env.insert("TMPDIR", home + "/tmp");
    s.env.insert("XDG_RUNTIME_DIR", runtime);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        s.env.remove(QString::fromLatin1(name));

    const QString socket = root + "/board.sock";
    s.sim.setProcessEnvironment(s.env);
    s.sim.start(bin + "/VelmoraBoardSim",
                {"--socket", socket, "--lenx", QString::number(w / 4 + 50), "--leny", QString::number(h / 4 + 50)});
    ASSERT_TRUE(s.sim.waitForStarted());
    QByteArray simOut;
    ASSERT_TRUE(WaitFor([&] { return (simOut += s.sim.readAllStandardOutput()).contains("ready"); }, 5000));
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
    Pause(1500);

    // The default toolbar sits at the top left, above the page.
    const QRect bar(45, 45, 360, 80);
    auto barShown = [&](const QImage& shot) {
        return CountPixels(shot, bar, [](const QColor& c) { return c.lightness() < 120; }) > 300;
    };
    EXPECT_TRUE(barShown(s.Shot("inkora_board_start")));

    // A drag of the pen on the board, over raw (x, y) from left to right.
    auto boardDrag = [&](int rawY) {
        s.Sim(QStringLiteral("touch %1 %2 2").arg(60).arg(rawY));
        for (int i = 1; i <= 20; ++i)
            s.Sim(QStringLiteral("touch %1 %2 2").arg(60 + i * 5).arg(rawY + (i % 2)));
        s.Sim("release");
        Pause(800);
    };
    // Blue first (tray slot 4 posted by hand), so the red that follows is the tray's.
    ASSERT_TRUE(PostToWindow("Tessaro", WM_BOARD_EVENT, 23, 0));
    Pause(300);
    boardDrag(80);
    const QRect first(230, 300, 440, 40), second(230, 500, 440, 40);
    QImage shot = s.Shot("inkora_board_blue");
    EXPECT_GT(CountPixels(shot, first, IsBlue), 100) << "the board's drag drew no blue stroke";
    // Pen-tray slot 2 lifted: the server's event 21 makes the next drag red.
    s.Sim("tray BA BD BA BA");
    Pause(800);
    boardDrag(130);
    shot = s.Shot("inkora_board_red");
    EXPECT_GT(CountPixels(shot, second, IsRed), 100) << "the drag after lifting tray slot 2 is not red";
    EXPECT_EQ(CountPixels(shot, first, IsRed), 0);
    // The touches did not bury the toolbar under the page.
    EXPECT_TRUE(barShown(shot));

    // Events posted to "Tessaro" add pages: a black one, then a green one.
    const QRect sample(600, 600, 40, 40);
    auto colourAt = [&](const QImage& image) { return image.pixelColor(sample.center()); };
    ASSERT_TRUE(PostToWindow("Tessaro", WM_BOARD_EVENT, 803, 0));
    Pause(300);
    ASSERT_TRUE(PostToWindow("Tessaro", WM_BOARD_EVENT, 802, 0));
    Pause(800);
    shot = s.Shot("inkora_board_pages");
    EXPECT_EQ(colourAt(shot), QColor(0, 70, 15));
    EXPECT_TRUE(barShown(shot));
    // Left and Right turn the pages.
    const QString window = s.Run("xdotool", {"search", "--onlyvisible", "--name", "^Tessaro$"}).split('\n').value(0);
    s.Run("xdotool", {"windowactivate", "--sync", window});
    s.Run("xdotool", {"key", "--window", window, "Left"});
    Pause(600);
    EXPECT_EQ(colourAt(s.Shot("inkora_board_left")), QColor(0, 0, 0));
    s.Run("xdotool", {"key", "--window", window, "Right"});
    Pause(600);
    shot = s.Shot("inkora_board_right");
    EXPECT_EQ(colourAt(shot), QColor(0, 70, 15));
    EXPECT_TRUE(barShown(shot));
}

} // namespace
