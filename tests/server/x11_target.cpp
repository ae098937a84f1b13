/*
 * Keeps one Xlib connection and one test window inside Target's private Impl, so the header shows
 * only Qt types. open must succeed first: with no display each call returns false, 0, -1, (-1, -1)
 * or an empty size, or does nothing. createWindow maps an override-redirect window and blocks
 * until the server reports it mapped; pollPress then drains queued events for a left press. The
 * stub calls write the properties a window manager or program would set, and they sync before
 * returning.
 */
#include "x11_target.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace x11test {

struct Target::Impl {
    Display* display = nullptr;
    Window window = 0;
};

Target::Target() : impl_(new Impl) {}

Target::~Target()
{
    close();
    delete impl_;
}

void Target::close()
{
    // The window is destroyed while the connection that owns it is still open; once the display is
    // closed there is no way to send that request.
    if (impl_->display) {
        if (impl_->window)
            XDestroyWindow(impl_->display, impl_->window);
        XCloseDisplay(impl_->display);
    }
    // Resetting both fields makes a second close do nothing, such as the destructor's call after
    // an explicit one.
    impl_->display = nullptr;
    impl_->window = 0;
}

bool Target::open(const char* displayName)
{
    impl_->display = XOpenDisplay(displayName);
    return impl_->display != nullptr;
}

QSize Target::screenSize() const
{
    Display* d = impl_->display;
    return d ? QSize(DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))) : QSize();
}

bool Target::createWindow(const QRect& r)
{
    Display* d = impl_->display;
    if (!d)
        return false;
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True; // placed exactly where asked, no window manager needed
    // ButtonPressMask feeds pollPress. StructureNotifyMask brings the MapNotify awaited below;
    // without it that loop would never end.
    attrs.event_mask = ButtonPressMask | ExposureMask | StructureNotifyMask;
    attrs.background_pixel = WhitePixel(d, DefaultScreen(d));
    impl_->window = XCreateWindow(d, DefaultRootWindow(d), r.x(), r.y(), unsigned(r.width()), unsigned(r.height()), 0,
                                  CopyFromParent, InputOutput, CopyFromParent,
                                  CWOverrideRedirect | CWEventMask | CWBackPixel, &attrs);
    XMapRaised(d, impl_->window);
    XSync(d, False);
    // Wait until it is mapped.
    XEvent e;
    for (;;) {
        XNextEvent(d, &e);
        if (e.type == MapNotify)
            return true;
    }
}

bool Target::pollPress(QPoint& rootPos)
{
    Display* d = impl_->display;
    // XPending guards XNextEvent so the loop never blocks. Other events read on the way are
    // discarded. Events after the first left press stay queued for the next call.
    while (d && XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == ButtonPress && e.xbutton.button == Button1) {
            rootPos = QPoint(e.xbutton.x_root, e.xbutton.y_root);
            return true;
        }
    }
    return false;
}

QPoint Target::pointer() const
{
    Display* d = impl_->display;
    if (!d)
        return {-1, -1};
    Window root, child;
    int rx = -1, ry = -1, wx, wy;
    unsigned mask;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &mask);
    return {rx, ry};
}

unsigned Target::buttons() const
{
    Display* d = impl_->display;
    if (!d)
        return 0;
    Window root, child;
    int rx, ry, wx, wy;
    unsigned mask = 0;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &mask);
    // Buttons 1 to 3 sit in bits 8 to 10 of the mask, so left and right held together give 0x500,
    // which becomes 5.
    return (mask >> 8) & 7; // Button1Mask is 1 << 8
}

long Target::pixel(int x, int y) const
{
    Display* d = impl_->display;
    if (!d)
        return -1;
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return -1;
    // Only the low 24 bits are kept, so anything above the three colour bytes is dropped:
    // 0xFF102030 reads as 0x102030.
    const long value = long(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return value;
}

unsigned long Target::createStubWindow(const QRect& r, const char* instance, const char* wmClass, bool fullScreenState)
{
    Display* d = impl_->display;
    if (!d)
        return 0;
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    const Window w = XCreateWindow(d, DefaultRootWindow(d), r.x(), r.y(), unsigned(r.width()), unsigned(r.height()), 0,
                                   CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &attrs);
    XClassHint hint;
    hint.res_name = const_cast<char*>(instance);
    hint.res_class = const_cast<char*>(wmClass);
    XSetClassHint(d, w, &hint);
    if (fullScreenState) {
        const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
        const Atom full = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
        // Format 32 with one element replaces the whole _NET_WM_STATE list with the single
        // fullscreen atom; Xlib reads format-32 data as longs, matching the Atom passed.
        XChangeProperty(d, w, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&full), 1);
    }
    XMapWindow(d, w);
    XSync(d, False);
    return w;
}

void Target::destroyStubWindow(unsigned long window)
{
    if (Display* d = impl_->display) {
        XDestroyWindow(d, Window(window));
        XSync(d, False);
    }
}

void Target::setActiveWindow(unsigned long window)
{
    Display* d = impl_->display;
    if (!d)
        return;
    const Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    if (window == 0) {
        XDeleteProperty(d, DefaultRootWindow(d), active);
    } else {
        const Window w = Window(window);
        XChangeProperty(d, DefaultRootWindow(d), active, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&w), 1);
    }
    XSync(d, False);
}

} // namespace x11test
