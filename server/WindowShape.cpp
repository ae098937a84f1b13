/*
 * Turns a picture's alpha into a window shape. OpaqueRuns scans each row of an ARGB32 copy for
 * horizontal runs of pixels with alpha 128 or more, and returns them as one-pixel-high rectangles,
 * top row first and left to right. OpaqueRegion unites those runs into a QRegion for Qt's widget
 * mask. ShapeWindowToPicture gives the same runs to the X shape extension when a display offers
 * it, and falls back to the mask otherwise.
 */
#include "WindowShape.h"

#include <QGuiApplication>
#include <qguiapplication_platform.h>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <vector>

namespace {

std::vector<XRectangle> OpaqueRuns(const QImage& picture)
{
    const QImage img = picture.convertToFormat(QImage::Format_ARGB32);
    std::vector<XRectangle> runs;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        int x = 0;
        while (x < img.width()) {
            // Skips the transparent gap, so a run starts at the first pixel with alpha 128 or
            // more. Example: alphas 0, 200, 255, 50 give one run at x=1 with width 2.
            while (x < img.width() && qAlpha(line[x]) < 128)
                ++x;
            const int start = x;
            while (x < img.width() && qAlpha(line[x]) >= 128)
                ++x;
            // A row that ends in transparent pixels leaves start equal to x, and nothing is added.
            if (x > start)
                runs.push_back(XRectangle{short(start), short(y), static_cast<unsigned short>(x - start), 1});
        }
    }
    return runs;
}

} // namespace

QRegion OpaqueRegion(const QImage& picture)
{
    QRegion region;
    for (const XRectangle& r : OpaqueRuns(picture))
        region += QRect(r.x, r.y, r.width, r.height);
    return region;
}

bool ShapeWindowToPicture(QWidget* window, const QImage& picture)
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) {
        window->setMask(OpaqueRegion(picture));
        // False tells the caller that the widget mask was used instead of the X shape.
        return false;
    }
    int eventBase = 0, errorBase = 0;
    if (!XShapeQueryExtension(display, &eventBase, &errorBase)) {
        window->setMask(OpaqueRegion(picture));
        return false;
    }
    // The runs come in row order and left to right within a row, each one pixel high, which is the
    // ordering that YXBanded promises the server.
    std::vector<XRectangle> runs = OpaqueRuns(picture);
    // winId() makes the native window if it does not exist yet; the shape stays with it.
    XShapeCombineRectangles(display, Window(window->winId()), ShapeBounding, 0, 0, runs.data(), int(runs.size()), ShapeSet,
                            YXBanded);
    // Flushes so the shape request goes to the server now rather than waiting behind later
    // requests.
    XFlush(display);
    return true;
}
