// The XTest injector on a real X display: its library is loaded when it is made, and it
// moves the pointer where it is told.

#include "Injectors.h"

#include <QPointF>
#include <QTest>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>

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
            const QPointF wanted(double(c.x) * width / 65536, double(c.y) * height / 65536);
            QPointF at;
            // Sent again while waiting: other tests on the display may move the pointer too.
            const bool reached = QTest::qWaitFor([&] {
                injector.mouse(c.x, c.y, kMouseMove | kMouseAbsolute);
                XSync(display, False);
                at = PointerOn(display);
                return std::abs(at.x() - wanted.x()) <= 1.0 && std::abs(at.y() - wanted.y()) <= 1.0;
            });
            EXPECT_TRUE(reached) << c.x << "," << c.y << ": pointer at " << at.x() << "," << at.y();
        }
    }
    XCloseDisplay(display);
}

} // namespace
