/*
 * Starts an on-screen keyboard and queries or adjusts how an X server presents the program's
 * windows. The X-specific functions reach the server only through ProgramX11, which yields the
 * program's own connection on the xcb platform alone. Off X, DesktopBlendsWindows answers true and
 * SetWindowFill answers false, without any request. On X, compositing is detected from the owner
 * of the screen's compositing-manager selection, and a window's fill is set as a background
 * attribute and flushed at once.
 */
#include "Desktop.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// X11 last: its macros clash with Qt's names.
#include <X11/Xlib.h>

QStringList OnScreenKeyboardPrograms()
{
    return {QStringLiteral("onboard"), QStringLiteral("florence"), QStringLiteral("matchbox-keyboard")};
}

bool StartOnScreenKeyboard()
{
    // Names are tried in list order. A found program that fails to start returns false without
    // trying the later ones.
    for (const QString& name : OnScreenKeyboardPrograms()) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return QProcess::startDetached(path, {});
    }
    return false;
}

Qt::WindowStates ScreenWindowState()
{
    // Only the xcb platform asks for maximised; every other platform gets no state.
    return QGuiApplication::platformName() == QLatin1String("xcb") ? Qt::WindowMaximized : Qt::WindowNoState;
}

namespace {

// The program's own connection when it runs on an X server, else null.
QNativeInterface::QX11Application* ProgramX11()
{
    // qGuiApp is null before a QGuiApplication exists, and the native interface is only asked for
    // on xcb.
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 && x11->connection() ? x11 : nullptr;
}

} // namespace

bool DesktopBlendsWindows()
{
    auto* x11 = ProgramX11();
    if (!x11)
        return true;
    xcb_connection_t* c = x11->connection();
    // A compositing manager owns the selection _NET_WM_CM_Sn of the screen it composites.
    Display* display = x11->display();
    // The default screen 0 gives "_NET_WM_CM_S0"; without an Xlib display, screen 0 is assumed.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(display ? DefaultScreen(display) : 0);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(name.size()), name.constData()), nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr), &std::free);
    // A failed reply counts as no compositor.
    return owner && owner->owner != XCB_NONE;
}

bool SetWindowFill(QWindow* window, std::optional<QColor> colour)
{
    auto* x11 = ProgramX11();
    if (!x11 || !window || !window->handle())
        return false;
    xcb_connection_t* c = x11->connection();
    const auto id = xcb_window_t(window->winId());
    if (colour) {
        // A pixel of a true-colour visual; an alpha channel, where the window has one, opaque.
        const uint32_t pixel = 0xff000000u | (uint32_t(colour->red()) << 16) | (uint32_t(colour->green()) << 8)
                               | uint32_t(colour->blue());
        // Red 255, green 128, blue 0 gives the pixel 0xffff8000.
        xcb_change_window_attributes(c, id, XCB_CW_BACK_PIXEL, &pixel);
    } else {
        const uint32_t none = XCB_BACK_PIXMAP_NONE;
        xcb_change_window_attributes(c, id, XCB_CW_BACK_PIXMAP, &none);
    }
    // Sends the request now instead of waiting for later traffic to carry it.
    xcb_flush(c);
    return true;
}
