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

private:
    struct Impl;
    Impl* impl_;
};

} // namespace x11test
