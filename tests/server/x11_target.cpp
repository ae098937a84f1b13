#include "x11_target.h"

#include <X11/Xlib.h>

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
    if (impl_->display) {
        if (impl_->window)
            XDestroyWindow(impl_->display, impl_->window);
        XCloseDisplay(impl_->display);
    }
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

} // namespace x11test
