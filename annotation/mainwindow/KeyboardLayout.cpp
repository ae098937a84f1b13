/*
 * Maps an X key code to the digit its key carries at shift level 0, reading the live keyboard map
 * from the X display when there is one and a fixed PC table otherwise.
 */
#include "KeyboardLayout.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

// X11 last: its macros clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/keysym.h>

int DigitOfKeyCode(uint32_t keyCode)
{
    if (keyCode < 8 || keyCode > 255)
        return -1;
    if (auto* app = qGuiApp) {
        if (auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>()) {
            if (Display* display = x11->display()) {
                const KeySym sym = XkbKeycodeToKeysym(display, KeyCode(keyCode), 0, 0);
                if (sym >= XK_0 && sym <= XK_9)
                    return int(sym - XK_0);
                return -1;
            }
        }
    }
    // Key code 10 gives 1 and 18 gives 9.
    if (keyCode >= 10 && keyCode <= 18)
        return int(keyCode) - 9;
    if (keyCode == 19)
        return 0;
    return -1;
}
