// The server binary against the board simulator process on an X server of the test's own
// (a private Xvfb, so windows of other tests cannot get in the way): a client registers and
// receives a pen-tray event, a scripted tap clicks a test window at the calibrated
// position, and a calibration's last target held on clicks nothing.

#include "BoardEvents.h"
#include "Calibration.h"
#include "Injectors.h"
#include "SlideShowDetector.h"
#include "Folders.h"
#include "Messaging.h"

#include "testsupport.h"
#include "xsupport.h"
#include "x11_target.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <vector>

namespace {

using testsupport::WaitFor;

// A private X server with a window of the test's own on it.
struct PrivateXServer {
    bool start() { return display.Start(false) && target.open(display.name.toLatin1().constData()); }
    ~PrivateXServer() { target.close(); } // before its server goes

    testsupport::PrivateDisplay display;
    x11test::Target target;
};

// A user of the test's own under root: a home with the board's settings folder, a private
// runtime folder, and the environment that points the programs on x at them.
QProcessEnvironment UserUnder(const PrivateXServer& x, const QString& root)
{
    const QString home = root + "/home", runtime = root + "/run";
    QDir().mkpath(home + "/Documents/Board Files");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = x.display.env;
    env.insert("HOME", home);
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    return env;
}

// The built server on the board at socket, for the user of env, its output on the test's.
void StartServer(QProcess& server, const QProcessEnvironment& env, const QString& socket,
                 const QStringList& more = {})
{
    server.setProcessEnvironment(env);
    server.setProcessChannelMode(QProcess::ForwardedChannels);
    server.start(QCoreApplication::applicationDirPath() + "/VelmoraServer", QStringList{"--board-socket", socket} + more);
    ASSERT_TRUE(server.waitForStarted());
}

} // namespace

TEST(ServerEndToEndTest, TrayEventAndCalibratedClick)
{
    PrivateXServer x;
    if (!x.start())
        GTEST_SKIP() << "no Xvfb";
    const QString bin = QCoreApplication::applicationDirPath();
    ASSERT_TRUE(QFile::exists(bin + "/VelmoraServer"));
    ASSERT_TRUE(QFile::exists(bin + "/VelmoraBoardSim"));

    const QString root = testsupport::scratchDir();
    const QProcessEnvironment env = UserUnder(x, root);
    const QString home = env.value("HOME");
    qputenv("XDG_RUNTIME_DIR", env.value("XDG_RUNTIME_DIR").toLocal8Bit());
    SetRuntimeFolderForTests(QString());

    // Calibration: raw units are a quarter of a pixel's count, so pixel = 4 * raw.
    const QSize screen = x.target.screenSize();
    const int w = screen.width(), h = screen.height();
    CheckPoints cp;
    cp.x = {100 / 4.0f, (w - 100) / 4.0f, (w - 100) / 4.0f, 100 / 4.0f};
    cp.y = {100 / 4.0f, 100 / 4.0f, (h - 100) / 4.0f, (h - 100) / 4.0f};
    ASSERT_TRUE(testsupport::WriteQuarterPixelCalibration(home + "/Documents/Board Files/tvr1.cfg", screen));

    const QString socket = root + "/board.sock";
    QProcess sim;
    ASSERT_TRUE(testsupport::StartBoardSim(sim, env, socket, screen));

    QProcess server;
    StartServer(server, env, socket);

    std::vector<int> events;
    MessageEndpoint client(QString(), [&](int32_t msg, int32_t wParam, int32_t, const QByteArray&) -> int32_t {
        if (msg == 2034)
            events.push_back(wParam);
        return 0;
    });
    ASSERT_TRUE(client.listen());
    // The server answers 1 once the board link is up.
    int32_t answer = 0;
    ASSERT_TRUE(WaitFor([&] {
        const auto r = SendToWindow("TVR_Server", 2045, 102, int32_t(client.handle()), {}, 500);
        answer = r.value_or(-1);
        return answer == 1;
    }, 15000)) << "last answer " << answer;
    EXPECT_EQ(SendToWindow("TVR_Server", 2045, 101, 0, {}, 500).value_or(-1), 1);

    // Pen-tray slot 2 lifted: event 21 (the client registered several times gets it each time).
    sim.write("tray BA BD BA BA\n");
    ASSERT_TRUE(WaitFor([&] { return std::find(events.begin(), events.end(), 21) != events.end(); }, 5000));

    // A tap over the test window, at raw (x / 4, y / 4).
    ASSERT_TRUE(x.target.createWindow(QRect(w / 2 - 100, h / 2 - 80, 200, 160)));
    const int rawX = (w / 2) / 4, rawY = (h / 2) / 4;
    sim.write(QStringLiteral("tap %1 %2\n").arg(rawX).arg(rawY).toLatin1());
    QPoint press;
    ASSERT_TRUE(WaitFor([&] { return x.target.pollPress(press); }, 5000))
        << "pointer at " << x.target.pointer().x() << "," << x.target.pointer().y();

    Calibration cal;
    ASSERT_TRUE(cal.ComputeHomography(cp, w, h));
    int ax, ay;
    cal.MapRawPoint(rawX, rawY, ax, ay);
    const QPoint expected(int((long long)ax * w / 65536), int((long long)ay * h / 65536));
    EXPECT_LE((press - expected).manhattanLength(), 2) << press.x() << "," << press.y();
    EXPECT_LE((x.target.pointer() - expected).manhattanLength(), 2);

    // No tray on this display: a second start with --calibrate asks the running server,
    // which shows the first target, and ends at once.
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(bin + "/VelmoraServer", {"--calibrate"});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().constData();
    EXPECT_TRUE(WaitFor([&] { return x.target.pixel(100, 100) == 0xFFFFFF && x.target.pixel(50, 50) == 0; }, 5000))
        << "target 1: centre " << std::hex << x.target.pixel(100, 100) << ", beside it " << x.target.pixel(50, 50);
    EXPECT_EQ(x.target.pixel(w - 100, 100), 0) << "target 2 not yet";
    EXPECT_EQ(server.state(), QProcess::Running);
    // The menu entry with its actions was written, since there is no tray.
    QFile entry(home + "/.local/share/applications/velmora-server.desktop");
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray entryText = entry.readAll();
    EXPECT_TRUE(entryText.contains("[Desktop Action Calibrate]\nName=Calibrate\n")) << entryText.constData();
    EXPECT_TRUE(entryText.contains(" --calibrate\n"));
    // Esc ends the run and the board goes back to driving the pointer.
    QProcess esc;
    esc.setProcessEnvironment(env);
    esc.start(QStringLiteral("xdotool"), {"key", "Escape"});
    if (esc.waitForFinished(5000) && esc.exitCode() == 0) {
        EXPECT_TRUE(WaitFor([&] { return x.target.pixel(100, 100) != 0xFFFFFF; }, 5000)) << "target screen gone";
        EXPECT_EQ(SendToWindow("TVR_Server", 2045, 101, 0, {}, 500).value_or(-1), 1);
        WaitFor([] { return false; }, 300);
    }

    // Exit on SIGTERM: reader stopped and joined, ConnectState written, clean exit.
    server.terminate();
    ASSERT_TRUE(server.waitForFinished(5000));
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.exitCode(), 0);
    QFile cfg(home + "/Documents/Board Files/tvr.cfg");
    ASSERT_TRUE(cfg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(cfg.readAll().contains("ConnectState=1"));
    sim.write("quit\n");
    sim.waitForFinished(2000);
}

// The end of a session (SIGTERM and SIGHUP), kill and Ctrl+C end the server by its exit
// path: the button a finger on the board holds is released, the connection state is kept,
// and the server's endpoint, lock and handle leave the runtime folder.
TEST(ServerEndToEndTest, EveryEndSignalEndsByTheExitPath)
{
    PrivateXServer x;
    if (!x.start())
        GTEST_SKIP() << "no Xvfb";
    const QString root = testsupport::scratchDir();
    const QProcessEnvironment env = UserUnder(x, root);
    const QString home = env.value("HOME");
    qputenv("XDG_RUNTIME_DIR", env.value("XDG_RUNTIME_DIR").toLocal8Bit());
    SetRuntimeFolderForTests(QString());
    const QSize screen = x.target.screenSize();
    ASSERT_TRUE(testsupport::WriteQuarterPixelCalibration(home + "/Documents/Board Files/tvr1.cfg", screen));
    const QString runtime = RuntimeFolder();
    auto runtimeEntries = [&] {
        return QDir(runtime)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)
            .join(QLatin1String(", "))
            .toStdString();
    };
    const std::string before = runtimeEntries();
    const QString cfg = home + "/Documents/Board Files/tvr.cfg";

    const struct {
        const char* name;
        int signal;
    } cases[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(cfg);
        const QString socket = root + "/board-" + c.name + ".sock";
        QProcess sim;
        ASSERT_TRUE(testsupport::StartBoardSim(sim, env, socket, screen));
        QProcess server;
        StartServer(server, env, socket);
        ASSERT_TRUE(WaitFor([&] { return SendToWindow("TVR_Server", 2045, 101, 0, {}, 500).value_or(-1) == 1; },
                            15000))
            << "the board link is up";
        // A finger held on the board for 20 s holds the left button.
        sim.write(QStringLiteral("touch %1 %2 3 4000\n").arg(screen.width() / 8).arg(screen.height() / 8).toLatin1());
        ASSERT_TRUE(WaitFor([&] { return (x.target.buttons() & 1) != 0; }, 5000)) << "the touch presses";

        ASSERT_EQ(::kill(pid_t(server.processId()), c.signal), 0);
        ASSERT_TRUE(server.waitForFinished(10000));
        EXPECT_EQ(server.exitStatus(), QProcess::NormalExit) << "ended by the signal";
        EXPECT_EQ(server.exitCode(), 0);
        EXPECT_TRUE(WaitFor([&] { return (x.target.buttons() & 1) == 0; }, 2000)) << "the button is still held";
        QFile state(cfg);
        EXPECT_TRUE(state.open(QIODevice::ReadOnly) && state.readAll().contains("ConnectState=1"))
            << "the connection state was not kept";
        EXPECT_EQ(runtimeEntries(), before);
        sim.write("quit\n");
        sim.waitForFinished(2000);
    }
    SetRuntimeFolderForTests(QString());
}

TEST(ServerEndToEndTest, FingerHeldOnTheLastTargetClicksNothing)
{
    PrivateXServer x;
    if (!x.start())
        GTEST_SKIP() << "no Xvfb";
    const QString root = testsupport::scratchDir();
    const QProcessEnvironment env = UserUnder(x, root);
    const QSize screen = x.target.screenSize();
    const int w = screen.width(), h = screen.height();
    ASSERT_TRUE(testsupport::WriteQuarterPixelCalibration(env.value("HOME") + "/Documents/Board Files/tvr1.cfg", screen));
    // A white window under the last target, beneath the target screen to come.
    ASSERT_TRUE(x.target.createWindow(QRect(0, h - 300, 300, 300)));
    QProcess sim;
    ASSERT_TRUE(testsupport::StartBoardSim(sim, env, root + "/board.sock", screen));
    QProcess server;
    StartServer(server, env, root + "/board.sock", {"--calibrate"});
    ASSERT_TRUE(WaitFor([&] { return x.target.pixel(100, 100) == 0xFFFFFF && x.target.pixel(140, h - 140) == 0; }, 15000))
        << "target 1 is up once the board is connected";

    // Targets 1 to 3 taken by touches of 150 ms, the last held for 2 s, of which the run
    // takes the first quarter.
    const QPoint targets[] = {{100, 100}, {w - 100, 100}, {w - 100, h - 100}};
    for (const QPoint& t : targets)
        sim.write(QStringLiteral("touch %1 %2 3 30\nrelease 20\n").arg(t.x() / 4).arg(t.y() / 4).toLatin1());
    sim.write(QStringLiteral("touch 25 %1 3 400\n").arg((h - 100) / 4).toLatin1());
    ASSERT_TRUE(WaitFor([&] { return x.target.pixel(140, h - 140) == 0xFFFFFF; }, 5000)) << "the run ended and its screen went";
    QPoint press;
    EXPECT_FALSE(WaitFor([&] { return x.target.pollPress(press) || (x.target.buttons() & 1) != 0; }, 1200))
        << "the finger still on the board pressed at " << press.x() << "," << press.y();
    // Once it has left, the board presses again where the new calibration puts a touch.
    sim.write("release 4\n");
    WaitFor([] { return false; }, 200);
    sim.write(QStringLiteral("tap 37 %1\n").arg((h - 150) / 4).toLatin1());
    ASSERT_TRUE(WaitFor([&] { return x.target.pollPress(press); }, 5000));
    EXPECT_LE((press - QPoint(148, h - 150)).manhattanLength(), 8) << press.x() << "," << press.y();

    server.terminate();
    ASSERT_TRUE(server.waitForFinished(5000));
    sim.write("quit\n");
    sim.waitForFinished(2000);
}

TEST(ServerEndToEndTest, SecondInstanceEndsAtOnce)
{
    PrivateXServer x;
    if (!x.start())
        GTEST_SKIP() << "no Xvfb";
    const QString bin = QCoreApplication::applicationDirPath();
    const QString root = testsupport::scratchDir();
    QDir().mkpath(root + "/run");
    QFile::setPermissions(root + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = x.display.env;
    env.insert("HOME", root);
    env.insert("XDG_RUNTIME_DIR", root + "/run");
    QProcess first, second;
    first.setProcessEnvironment(env);
    second.setProcessEnvironment(env);
    first.start(bin + "/VelmoraServer", {"--board-socket", root + "/none.sock"});
    ASSERT_TRUE(first.waitForStarted());
    WaitFor([] { return false; }, 1500);
    second.start(bin + "/VelmoraServer", {"--board-socket", root + "/none.sock"});
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    EXPECT_TRUE(first.waitForFinished(5000));
}

TEST(SlideShowDetectorTest, ActiveFullScreenPresentationWindow)
{
    PrivateXServer x;
    if (!x.start())
        GTEST_SKIP() << "no Xvfb";
    X11SlideShowDetector detector(x.display.name);
    const QSize screen = x.target.screenSize();
    const QRect small(100, 100, 400, 300), whole(QPoint(0, 0), screen);
    EXPECT_FALSE(detector.slideShowInFront()) << "no active window";

    const struct {
        const char* name;
        QRect rect;
        const char* instance;
        const char* wmClass;
        bool fullScreenState;
        bool slideShow;
    } cases[] = {
        {"Okular's presentation mode", small, "okular", "okular", true, true},
        {"Okular in a window", small, "okular", "okular", false, false},
        {"Evince's presentation mode", small, "evince", "Evince", true, true},
        {"Impress's slide show covering the screen", whole, "libreoffice", "libreoffice-impress", false, true},
        {"Writer covering the screen", whole, "libreoffice", "libreoffice-writer", false, false},
        {"a full-screen terminal", whole, "xterm", "XTerm", true, false},
    };
    for (const auto& c : cases) {
        const unsigned long w = x.target.createStubWindow(c.rect, c.instance, c.wmClass, c.fullScreenState);
        ASSERT_NE(w, 0ul);
        x.target.setActiveWindow(w);
        EXPECT_EQ(detector.slideShowInFront(), c.slideShow) << c.name;
        x.target.setActiveWindow(0);
        EXPECT_FALSE(detector.slideShowInFront()) << c.name << ", no longer active";
        x.target.setActiveWindow(w);
        x.target.destroyStubWindow(w);
        EXPECT_FALSE(detector.slideShowInFront()) << c.name << ", gone but still named active";
        x.target.setActiveWindow(0);
    }

    // In front, the board's pen-tray and palm events become the slide show's keys.
    const unsigned long show = x.target.createStubWindow(small, "okular", "okular", true);
    x.target.setActiveWindow(show);
    ClientList clients;
    RecordingInjector keys;
    std::atomic<bool> palm{false};
    struct : IClock {
        uint32_t now = 0;
        uint32_t tick() override { return now; }
        void sleep(int ms) override { now += uint32_t(ms); }
    } clock;
    BoardEventPoster poster(clients, clock, keys, palm, [](uint32_t, int) { return true; }, &detector);
    poster.PostBoardEvent(kBoardEventEraser);
    EXPECT_TRUE(palm.load());
    EXPECT_EQ(keys.text(), (std::vector<std::string>{"key Ctrl down", "key E down", "key E up", "key Ctrl up"}));
}

TEST(SlideShowDetectorTest, WithoutADisplayNothingIsDetected)
{
    X11SlideShowDetector detector(QStringLiteral(":4093"));
    EXPECT_FALSE(detector.slideShowInFront());
}
