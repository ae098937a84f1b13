/*
 * Reports the pointer's root-window position on the default X display, or (-1, -1) when none
 * opens.
 */
#include <QPoint>

#include <X11/Xlib.h>

QPoint PointerPosition()
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return {-1, -1};
    Window root, child;
    int rx = -1, ry = -1, wx, wy;
    unsigned mask;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &mask);
    XCloseDisplay(d);
    return {rx, ry};
}
