#pragma once
// What the tests of built programs on a real X server share: waiting with the event loop
// running, xdotool, screenshots and a private X server with a window manager.

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

namespace testsupport {

// True when the test program itself runs on an X server.
bool OnX();

// How long a test waits for a state of a program it drives. Only a failing run waits this
// long: on two loaded cores a start or a stroke may take seconds to show.
constexpr int kStateWaitMs = 60000;

// Waits until done() holds or ms pass, serving events meanwhile (listeners keep answering);
// done() is asked again every everyMs.
bool WaitFor(const std::function<bool()>& done, int ms = 30000, int everyMs = 10);
void Pause(int ms);

// Runs a tool to its end and returns its trimmed output; empty when it hangs past timeoutMs.
QString RunTool(const QString& program, const QStringList& args,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(), int timeoutMs = 10000);
QString Xdotool(const QStringList& args, int timeoutMs = 10000);

// The largest visible window of process pid titled exactly title (tool windows may share the
// title), or the one of that size when size is given; 0 when none appears in time.
qulonglong WaitForWindow(qint64 pid, const QString& title, int timeoutMs = kStateWaitMs, QSize size = QSize());

// The top-level window under the pointer once it is moved to (x, y): the frame a window
// manager put around a window, or a popup's own window; 0 when none.
qulonglong TopWindowAt(int x, int y);
// True when window is top or lies inside it (in its frame).
bool Holds(qulonglong top, qulonglong window);
// Waits until window is the one under the pointer at (x, y), where the pointer is left: a
// press there goes to it. False when it is not within ms.
bool WaitUnderPointer(qulonglong window, int x, int y, int ms = kStateWaitMs);
// The same, raising window meanwhile: for a window that another one may cover.
bool PointAt(qulonglong window, int x, int y, int ms = kStateWaitMs);

// The screen grabbed until it shows what is looked for or ms pass; the last grab.
QImage WaitForScreen(const std::function<bool(const QImage&)>& shows, int ms = kStateWaitMs);

// A window's place and size from `xdotool getwindowgeometry --shell` output.
QRect ParseWindowGeometry(const QString& shellOutput);

int CountPixels(const QImage& shot, const QRect& area, const std::function<bool(const QColor&)>& match);
bool IsRed(const QColor& c);

// Keeps a picture beside the build's test programs for a person to look at.
void SaveShot(const QImage& shot, const QString& name);

// An X server of the test's own on a free display, with openbox when asked: windows of other
// tests cannot get in the way. Stopped with the object.
class PrivateDisplay {
public:
    ~PrivateDisplay();
    // False when Xvfb (or openbox) is missing or does not come up.
    bool Start(bool withWindowManager, const QString& screen = QStringLiteral("1024x768x24"));
    // A tool run on this display.
    QString Run(const QString& program, const QStringList& args) const;
    // The visible window of process pid with exactly that title; 0 when there is none.
    qulonglong Window(qint64 pid, const QString& title) const;
    // The whole screen, also kept as name.png beside the test programs.
    QImage Shot(const QString& name) const;
    // The screen's pixels as the server holds them. Shot composes each window from its own
    // contents, which hides what the server failed to blend beneath windows with alpha.
    QImage ScreenPixels(const QString& name) const;
    // Shot (ScreenPixels when serverPixels) taken until it shows what is looked for or ms
    // pass; the last one.
    QImage WaitForShot(const QString& name, const std::function<bool(const QImage&)>& shows, int ms = kStateWaitMs,
                       bool serverPixels = false) const;

    QString name;              // ":N"
    QProcessEnvironment env;   // the system's, with DISPLAY and the xcb platform
private:
    QProcess xserver, wm;
};

// The board start-up of the end-to-end tests: a board whose raw unit is four pixels of the
// screen, its check points 100 pixels in from the corners, written as the server's "tvr1.cfg".
bool WriteQuarterPixelCalibration(const QString& file, QSize screen);
// The board simulator beside the test programs for that board, listening on socket; true
// once it is ready.
bool StartBoardSim(QProcess& sim, const QProcessEnvironment& env, const QString& socket, QSize screen);

} // namespace testsupport
