#pragma once
// A bare X11 window that records left-button presses, and the pointer's position, on a
// display of the test's own (Xlib kept out of the test sources: its macros clash).

#include <QPoint>
#include <QRect>
#include <QSize>

namespace x11test {

class Target {
public:
    Target();
    ~Target();
    bool open(const char* displayName);
    void close();
    QSize screenSize() const;
    bool createWindow(const QRect& r);
    // True with the press's root position when a left press arrived.
    bool pollPress(QPoint& rootPos);
    QPoint pointer() const;
    // The pointer buttons held down, as bits: 1 left, 2 middle, 4 right.
    unsigned buttons() const;
    // The screen's colour at a root position, as 0xRRGGBB; -1 when it cannot be read.
    long pixel(int x, int y) const;

    // Stand-ins for what a window manager and a program would set: a top-level window
    // with WM_CLASS (instance and class) and, when asked, _NET_WM_STATE_FULLSCREEN; the
    // root's _NET_ACTIVE_WINDOW (0 removes it). Ids are X window ids.
    unsigned long createStubWindow(const QRect& r, const char* instance, const char* wmClass, bool fullScreenState);
    void destroyStubWindow(unsigned long window);
    void setActiveWindow(unsigned long window);

private:
    struct Impl;
    Impl* impl_;
};

} // namespace x11test
