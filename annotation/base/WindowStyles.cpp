#include "WindowStyles.h"

#include "Desktop.h"

#include <QBitmap>
#include <QImage>
#include <QWidget>
#include <QWindow>

// On X11 a window takes a changed alpha style when it is next created (shown anew).
bool SetLayeredStyle(QWidget* window, bool on)
{
    if (!window || window->testAttribute(Qt::WA_TranslucentBackground) == on)
        return false;
    window->setAttribute(Qt::WA_TranslucentBackground, on);
    return true;
}

bool MakeSeeThrough(QWidget* window)
{
    const bool blends = DesktopBlendsWindows();
    if (window)
        window->setAttribute(Qt::WA_TranslucentBackground, blends);
    return blends;
}

QBitmap ShownPixels(const QImage& picture, bool blends)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int least = blends ? 1 : 128;
    // Index 1 is black, the bitmap's "inside".
    QImage bits(argb.size(), QImage::Format_Mono);
    bits.setColorCount(2);
    bits.setColor(0, qRgb(255, 255, 255));
    bits.setColor(1, qRgb(0, 0, 0));
    bits.fill(0);
    bool any = false;
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) >= least) {
                bits.setPixel(x, y, 1);
                any = true;
            }
        }
    }
    return any ? QBitmap::fromImage(bits) : QBitmap();
}

QImage OpaqueColours(const QImage& picture)
{
    // From premultiplied pixels Qt takes each colour back out of its alpha.
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied).convertToFormat(QImage::Format_RGB32);
}

bool SetTransparentStyle(QWidget* window, bool on)
{
    if (!window)
        return false;
    // A shown window changes through its native window: changing the widget's flags
    // would hide it.
    QWindow* handle = window->windowHandle();
    const bool current = handle ? handle->flags().testFlag(Qt::WindowTransparentForInput)
                                : window->windowFlags().testFlag(Qt::WindowTransparentForInput);
    if (current == on)
        return false;
    if (handle)
        handle->setFlag(Qt::WindowTransparentForInput, on);
    else
        window->setWindowFlag(Qt::WindowTransparentForInput, on);
    return true;
}

bool ShowOnScreenKeyboard()
{
    return StartOnScreenKeyboard();
}
