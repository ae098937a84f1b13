/*
 * Turns window and screen grabs into 32-bit pictures and cuts a flood-filled region out of a
 * picture. FloodFillRegion crops the source through BitmapFromDC, compares colours through RgbOf
 * with alpha ignored, and returns only the filled pixels cropped to their bounds, which it also
 * writes back into the caller's rectangle.
 */
#include "CaptureUtils.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

QImage CaptureWindowBitmap(QWidget* window)
{
    if (!window)
        return QImage();
    // The grab is converted to premultiplied ARGB32, the same format the drag frames are composed
    // in.
    return window->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage BitmapFromDC(const QImage& source, int width, int height)
{
    if (width <= 0 || height <= 0)
        return QImage();
    return source.copy(0, 0, width, height).convertToFormat(QImage::Format_ARGB32);
}

std::unique_ptr<QImage> CaptureScreenRect(int x1, int y1, int x2, int y2)
{
    // Corners may come in any order: (10, 20) and (4, 5) give left 4, top 5, width 6 and height
    // 15; equal x or equal y values give a zero side and so null.
    const int left = std::min(x1, x2);
    const int top = std::min(y1, y2);
    const int width = std::abs(x2 - x1);
    const int height = std::abs(y2 - y1);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || width == 0 || height == 0)
        return nullptr;
    QImage grabbed = screen->grabWindow(0, left, top, width, height).toImage();
    if (grabbed.isNull())
        return nullptr;
    return std::make_unique<QImage>(grabbed.convertToFormat(QImage::Format_ARGB32));
}

uint32_t RgbOf(QRgb pixel)
{
    // Red goes to the low byte: qRgb(255, 128, 0) becomes 0x0080FF.
    return uint32_t(qRed(pixel)) | (uint32_t(qGreen(pixel)) << 8) | (uint32_t(qBlue(pixel)) << 16);
}

std::unique_ptr<QImage> FloodFillRegion(const QImage& source, int x, int y, uint32_t fillRgb, RectLTRB& area)
{
    // Any high byte in the caller's value is dropped so it compares equal with RgbOf results.
    fillRgb &= 0xFFFFFF;
    // The fill is limited to the smaller of the area's size and the picture's, so no scan reads
    // past the picture.
    const int W = std::min(area.Width(), source.width());
    const int H = std::min(area.Height(), source.height());
    if (W <= 0 || H <= 0 || x < 0 || y < 0 || x >= W || y >= H)
        return nullptr;
    const QImage src = BitmapFromDC(source, W, H);
    const uint32_t target = RgbOf(src.pixel(x, y));
    // Filling with the colour already there would leave every filled pixel still matching the
    // target, so the same spans would be pushed and refilled without end.
    if (target == fillRgb)
        return nullptr;

    // Working copy of the 24-bit colours; filled pixels take the fill colour, so they never
    // match the target again.
    std::vector<uint32_t> rgb(size_t(W) * size_t(H));
    for (int py = 0; py < H; ++py) {
        const QRgb* line = reinterpret_cast<const QRgb*>(src.constScanLine(py));
        for (int px = 0; px < W; ++px)
            rgb[size_t(py) * W + px] = RgbOf(line[px]);
    }
    QImage result(W, H, QImage::Format_ARGB32);
    result.fill(Qt::transparent);
    const QRgb fillPixel = qRgba(int(fillRgb & 0xFF), int((fillRgb >> 8) & 0xFF), int((fillRgb >> 16) & 0xFF), 255);

    // Bounds start inverted; the start pixel always matches the target, so at least one span sets
    // them to real values before they are used.
    int minX = W - 1, minY = H - 1, maxX = 0, maxY = 0;
    auto isTarget = [&](int px, int py) { return rgb[size_t(py) * W + px] == target; };

    // Span fill with a growing stack: a complex region needs as many pending seeds as it has.
    std::vector<std::pair<int, int>> stack;
    stack.emplace_back(x, y);
    while (!stack.empty()) {
        const auto [sx, sy] = stack.back();
        stack.pop_back();
        if (!isTarget(sx, sy))
            continue;
        int xl = sx;
        while (xl > 0 && isTarget(xl - 1, sy))
            --xl;
        int xr = sx;
        while (xr < W - 1 && isTarget(xr + 1, sy))
            ++xr;
        QRgb* out = reinterpret_cast<QRgb*>(result.scanLine(sy));
        for (int px = xl; px <= xr; ++px) {
            rgb[size_t(sy) * W + px] = fillRgb;
            out[px] = fillPixel;
        }
        minX = std::min(minX, xl);
        maxX = std::max(maxX, xr);
        minY = std::min(minY, sy);
        maxY = std::max(maxY, sy);
        // Each run of target pixels above or below the span, within xl..xr, gets one seed at its
        // left end: targets at columns 3-5 and 8-9 under a span 3-9 push (3, ny) and (8, ny).
        // Parts of a run beyond the span are reached when its seed extends sideways.
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= H)
                continue;
            bool inRun = false;
            for (int k = xl; k <= xr; ++k) {
                const bool t = isTarget(k, ny);
                if (t && !inRun)
                    stack.emplace_back(k, ny);
                inRun = t;
            }
        }
    }
    // Right and bottom are inclusive, so the cropped picture is one pixel wider and taller than
    // their differences.
    area = RectLTRB(minX, minY, maxX, maxY);
    return std::make_unique<QImage>(result.copy(minX, minY, maxX - minX + 1, maxY - minY + 1));
}
