/*
 * Helpers for tests that drive built programs on an X server: they poll a condition while serving
 * Qt events, run X command-line tools and read their text, and grab and inspect screenshots.
 * Waiting helpers such as WaitForWindow, PointAt and WaitForShot wrap WaitFor around a check that
 * runs a tool or grabs the screen, polled every kPollMs. PrivateDisplay starts Xvfb and optionally
 * openbox, and after a successful Start its env routes Run, Window and the shot methods to that
 * server. The calibration file and the board simulator derive their sizes from the same screen
 * size.
 */
#include "xsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

namespace testsupport {

namespace {
// Between two looks that start tools or grab the screen: they take the cores the program
// being waited for needs.
constexpr int kPollMs = 200;
} // namespace

bool OnX()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool WaitFor(const std::function<bool()>& done, int ms, int everyMs)
{
    // The deadline is set once and done() is asked before it is checked, so done() runs at least
    // once even for ms 0, and a condition met at the deadline still returns true.
    for (QDeadlineTimer deadline(ms);;) {
        if (done())
            return true;
        if (deadline.hasExpired())
            return false;
        // Between checks, events are served in steps of up to 20 ms plus a 10 ms sleep, capped by
        // the time left: with everyMs 200 and 50 ms left, the final check comes after about 50 ms.
        for (const QDeadlineTimer next(std::min<qint64>(everyMs, deadline.remainingTime())); !next.hasExpired();) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
        }
    }
}

void Pause(int ms)
{
    WaitFor([] { return false; }, ms);
}

QString RunTool(const QString& program, const QStringList& args, const QProcessEnvironment& env, int timeoutMs)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    // A hung tool is killed and briefly reaped; the empty result matches no title or id, so
    // callers see a miss.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

QString Xdotool(const QStringList& args, int timeoutMs)
{
    // Uses the test process's own environment, so it acts on the test's DISPLAY, not on a
    // PrivateDisplay.
    return RunTool(QStringLiteral("xdotool"), args, QProcessEnvironment::systemEnvironment(), timeoutMs);
}

qulonglong WaitForWindow(qint64 pid, const QString& title, int timeoutMs, QSize size)
{
    qulonglong best = 0;
    WaitFor(
        [&] {
            // The title as the window manager shows it: xdotool's --name reads only WM_NAME,
            // which Qt leaves empty on some windows, and it takes a window meeting either
            // condition.
            const QString found = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                           QString::number(pid)});
            // Reset on every poll so an id found before that no longer qualifies is not returned.
            best = 0;
            long long bestArea = -1;
            for (const QString& id : found.split('\n', Qt::SkipEmptyParts)) {
                if (Xdotool({QStringLiteral("getwindowname"), id}) != title)
                    continue;
                const QSize has =
                    ParseWindowGeometry(Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id})).size();
                const long long area = (long long)has.width() * has.height();
                // With a size, only windows of exactly that size are taken and a later match
                // replaces an earlier one; without, a window must be strictly larger, so of
                // 300x200 and 800x600 the larger wins and on equal areas the earlier id stays.
                if (size.isValid() ? has != size : area <= bestArea)
                    continue;
                bestArea = area;
                best = id.toULongLong();
            }
            return best != 0;
        },
        timeoutMs, kPollMs);
    return best;
}

qulonglong TopWindowAt(int x, int y)
{
    Xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
    // --shell prints KEY=VALUE lines; the WINDOW= line carries the decimal window id after its 7
    // characters.
    for (const QString& line : Xdotool({QStringLiteral("getmouselocation"), QStringLiteral("--shell")}).split('\n'))
        if (line.startsWith(QLatin1String("WINDOW=")))
            return line.mid(7).toULongLong();
    return 0;
}

bool Holds(qulonglong top, qulonglong window)
{
    if (top == window)
        return true;
    // xwininfo lists top's children as 0x hex ids followed by a space; window 4194311 is sought as
    // "0x400007 ", the space keeping a longer id with the same start from matching.
    const QString tree = RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-children"), QStringLiteral("-id"),
                                                              QString::number(top)});
    return tree.contains(QStringLiteral("0x%1 ").arg(window, 0, 16));
}

bool WaitUnderPointer(qulonglong window, int x, int y, int ms)
{
    return WaitFor([&] { return Holds(TopWindowAt(x, y), window); }, ms, kPollMs);
}

bool PointAt(qulonglong window, int x, int y, int ms)
{
    return WaitFor(
        [&] {
            // Raised on every poll because another window may come on top again between tries.
            Xdotool({QStringLiteral("windowraise"), QString::number(window)});
            return Holds(TopWindowAt(x, y), window);
        },
        ms, kPollMs);
}

QImage WaitForScreen(const std::function<bool(const QImage&)>& shows, int ms)
{
    QImage shot;
    WaitFor(
        [&] {
            shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            return shows(shot);
        },
        ms, kPollMs);
    return shot;
}

QRect ParseWindowGeometry(const QString& shellOutput)
{
    QRect r;
    for (const QString& line : shellOutput.split('\n')) {
        // The text after the first '=' as an integer, 0 if not a number; other keys are ignored.
        // X=10, Y=20, WIDTH=300, HEIGHT=200 give QRect(10, 20, 300, 200).
        const int value = line.section('=', 1).toInt();
        if (line.startsWith("X="))
            r.moveLeft(value);
        else if (line.startsWith("Y="))
            r.moveTop(value);
        else if (line.startsWith("WIDTH="))
            r.setWidth(value);
        else if (line.startsWith("HEIGHT="))
            r.setHeight(value);
    }
    return r;
}

int CountPixels(const QImage& shot, const QRect& area, const std::function<bool(const QColor&)>& match)
{
    // Clipped so an area reaching past the shot counts only real pixels; the loops are inclusive
    // because QRect's right and bottom are inside.
    const QRect r = area.intersected(shot.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += match(shot.pixelColor(x, y)) ? 1 : 0;
    return n;
}

bool IsRed(const QColor& c)
{
    return c.red() > 180 && c.green() < 90 && c.blue() < 90;
}

void SaveShot(const QImage& shot, const QString& name)
{
    shot.save(QCoreApplication::applicationDirPath() + QStringLiteral("/../") + name + QStringLiteral(".png"));
}

PrivateDisplay::~PrivateDisplay()
{
    // The window manager is stopped before the server it runs on; each gets 3 s after terminate
    // before a kill.
    for (QProcess* p : {&wm, &xserver})
        if (p->state() != QProcess::NotRunning) {
            p->terminate();
            if (!p->waitForFinished(3000)) {
                p->kill();
                p->waitForFinished(1000);
            }
        }
}

bool PrivateDisplay::Start(bool withWindowManager, const QString& screen)
{
    // Both programs are looked up on PATH first so a missing one gives false rather than a failed
    // start.
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
        || (withWindowManager && QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()))
        return false;
    // Xvfb picks a free display itself and prints its number once it accepts clients.
    xserver.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                           QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                           QStringLiteral("-noreset")});
    if (!xserver.waitForStarted())
        return false;
    QByteArray out;
    // Output is gathered across polls since the number may arrive in pieces; a server that exits
    // ends the wait and is caught below.
    if (!WaitFor([&] { return (out += xserver.readAllStandardOutput()).contains('\n') || xserver.state() != QProcess::Running; },
                 10000))
        return false;
    bool ok = false;
    // Output "7\n" gives the display ":7"; anything that is not a number fails.
    const int number = out.trimmed().toInt(&ok);
    if (!ok || xserver.state() != QProcess::Running)
        return false;
    name = QStringLiteral(":%1").arg(number);
    // The current environment, overridden so programs started with it reach this display over xcb
    // even when the test itself runs offscreen.
    env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), name);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (!withWindowManager)
        return true;
    wm.setProcessEnvironment(env);
    wm.start(QStringLiteral("openbox"), {});
    if (!wm.waitForStarted())
        return false;
    // openbox owns the screen once it has set its supporting-window property.
    return WaitFor([&] { return Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                                    .contains(QLatin1String("window id")); },
                   10000);
}

QString PrivateDisplay::Run(const QString& program, const QStringList& args) const
{
    return RunTool(program, args, env);
}

// One look without waiting, taking the first exact-title match rather than the largest as
// WaitForWindow does.
qulonglong PrivateDisplay::Window(qint64 pid, const QString& title) const
{
    const QString found = Run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                          QStringLiteral("--pid"), QString::number(pid)});
    for (const QString& id : found.split('\n', Qt::SkipEmptyParts))
        if (Run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id}) == title)
            return id.toULongLong();
    return 0;
}

QImage PrivateDisplay::Shot(const QString& shotName) const
{
    // ImageMagick's import writes the root window to path, which is loaded back; if the run fails,
    // an older file at that path may be returned.
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/../") + shotName + QStringLiteral(".png");
    Run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
    return QImage(path);
}

QImage PrivateDisplay::ScreenPixels(const QString& shotName) const
{
    const QString base = QCoreApplication::applicationDirPath() + QStringLiteral("/../") + shotName;
    Run(QStringLiteral("xwd"), {QStringLiteral("-root"), QStringLiteral("-silent"), QStringLiteral("-out"), base + QStringLiteral(".xwd")});
    Run(QStringLiteral("convert"), {QStringLiteral("xwd:") + base + QStringLiteral(".xwd"), base + QStringLiteral(".png")});
    QFile::remove(base + QStringLiteral(".xwd"));
    return QImage(base + QStringLiteral(".png"));
}

QImage PrivateDisplay::WaitForShot(const QString& shotName, const std::function<bool(const QImage&)>& shows, int ms,
                                   bool serverPixels) const
{
    QImage shot;
    WaitFor(
        [&] {
            // Each try writes the same file, so the picture left on disk is the last one taken.
            shot = serverPixels ? ScreenPixels(shotName) : Shot(shotName);
            return shows(shot);
        },
        ms, kPollMs);
    return shot;
}

bool WriteQuarterPixelCalibration(const QString& file, QSize screen)
{
    // For 1024x768: LenX 306 and LenY 242 (a quarter plus 50), check points at x 25 and 231 and y
    // 25 and 167, ordered top-left, top-right, bottom-right, bottom-left, printed with six
    // decimals such as 25.000000.
    const int w = screen.width(), h = screen.height();
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QString text = QStringLiteral("[CheckPointData]\nLenX=%1\nLenY=%2\nScreenX=%3\nScreenY=%4\nNFlip=1\nNSize=0\n")
                       .arg(w / 4 + 50).arg(h / 4 + 50).arg(w).arg(h);
    const double xs[4] = {100 / 4.0, (w - 100) / 4.0, (w - 100) / 4.0, 100 / 4.0};
    const double ys[4] = {100 / 4.0, 100 / 4.0, (h - 100) / 4.0, (h - 100) / 4.0};
    for (int i = 0; i < 4; ++i)
        text += QStringLiteral("CheckPointX%1=%2\n").arg(i + 1).arg(xs[i], 0, 'f', 6);
    for (int i = 0; i < 4; ++i)
        text += QStringLiteral("CheckPointY%1=%2\n").arg(i + 1).arg(ys[i], 0, 'f', 6);
    text += QStringLiteral("[Setting]\nShortCutKeys=1\nRightClick=1\nAutoRun=0\n");
    return f.write(text.toUtf8()) > 0;
}

bool StartBoardSim(QProcess& sim, const QProcessEnvironment& env, const QString& socket, QSize screen)
{
    sim.setProcessEnvironment(env);
    // Started from the test programs' folder with the same --lenx and --leny as the calibration
    // file, 306 and 242 for 1024x768.
    sim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/VelmoraBoardSim"),
              {QStringLiteral("--socket"), socket, QStringLiteral("--lenx"), QString::number(screen.width() / 4 + 50),
               QStringLiteral("--leny"), QString::number(screen.height() / 4 + 50)});
    if (!sim.waitForStarted())
        return false;
    QByteArray out;
    return WaitFor([&] { return (out += sim.readAllStandardOutput()).contains("ready"); }, 5000);
}

} // namespace testsupport
