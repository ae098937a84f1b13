// The XTest injector on a real X display: its library is loaded when it is made, and it
// moves the pointer where it is told.

#include "Injectors.h"

#include <QPointF>
#include <gtest/gtest.h>

#include <dlfcn.h>

// X11 last: its macros clash with other names.
#include <X11/Xlib.h>

namespace {

QPointF PointerOn(Display* display)
{
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rx, &ry, &wx, &wy, &mask);
    return QPointF(rx, ry);
}

TEST(XTestInjector, LoadsItsLibraryAndMovesThePointer)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    {
        XTestInjector injector;
        ASSERT_TRUE(injector.available());
        void* loaded = dlopen("libXtst.so.6", RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(loaded, nullptr);
        if (loaded)
            dlclose(loaded);
        injector.setScreenRect(0, 0, width, height);
        struct Case {
            int x, y;   // of 65536
        };
        for (const Case c : {Case{16384, 16384}, Case{49152, 32768}, Case{0, 0}}) {
            injector.mouse(c.x, c.y, kMouseMove | kMouseAbsolute);
            XSync(display, False);
            const QPointF at = PointerOn(display);
            EXPECT_NEAR(at.x(), double(c.x) * width / 65536, 1.0) << c.x << "," << c.y;
            EXPECT_NEAR(at.y(), double(c.y) * height / 65536, 1.0) << c.x << "," << c.y;
        }
    }
    XCloseDisplay(display);
}

} // namespace
