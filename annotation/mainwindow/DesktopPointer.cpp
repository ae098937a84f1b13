/*
 * Tells whether the left or right button is held anywhere on the desktop by asking the X server
 * for the pointer state on the root window, falling back to Qt's own button state.
 */
#include "DesktopPointer.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

// X11 last: its macros clash with Qt's names.
#include <X11/Xlib.h>

bool DesktopButtonsDown()
{
    auto* app = qGuiApp;
    if (app) {
        if (auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>()) {
            if (Display* display = x11->display()) {
                Window root = 0, child = 0;
                int rootX = 0, rootY = 0, winX = 0, winY = 0;
                unsigned int mask = 0;
                if (XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &winX, &winY,
                                  &mask))
                    return (mask & (Button1Mask | Button3Mask)) != 0;
            }
        }
    }
    // In this fallback any button counts, the middle one included.
    return QGuiApplication::mouseButtons() != Qt::NoButton;
}
