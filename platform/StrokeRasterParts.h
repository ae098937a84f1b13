#pragma once
// The stroke rasteriser's own parts, shared by its files (not for other code): its limits,
// the per-thread scratch strokes are made in, and the flattening of a path into the device
// pixels' centre lines of a stroke, within the stroke's budget.

#include "StrokeRaster.h"

#include <QColor>
#include <QPaintDevice>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QTransform>

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace drawing::raster {

// Below one and a half pixels the distance ramp is visibly darker than the true cover (Qt
// draws pens up to a pixel wide on a fast path of its own); past the widest, the work per
// piece grows with the square of the width.
inline constexpr double kMinWidth = 1.5;
// ThinPens: anything wider than Qt's own thin lines.
inline const double kThinMinWidth = std::nextafter(1.0, 2.0);
inline constexpr double kMaxWidth = 64.0;
// How far a flattened curve may stray from the true one, in device pixels.
inline constexpr double kFlatness = 0.2;
inline constexpr double kMaxPiece = 16.0;
// Past this the stroke goes to QPainter, which clips huge and hostile paths itself.
inline constexpr double kMaxCoord = double(1 << 22);
// A pen thinner or wider than drawn here goes to QPainter only while its stroke is within
// these: QPainter's outline and fill of a long self-crossing stroke takes seconds to minutes
// and gigabytes.
inline constexpr size_t kQtPoints = 50000;
inline constexpr double kQtWork = double(1 << 25);
// What one stroke may cost here: corners held, and pixels looked at near the device. Past
// either the rest of the stroke shows as a hatched box over where it runs.
inline constexpr size_t kMaxCorners = size_t(1) << 20;
inline constexpr double kMaxWork = double(1 << 28);
inline constexpr double kMaxMiterLimit = 1000.0;

// Flattened subpaths in device pixels: corners [begin, end) of the shared list, and whether
// the subpath closes on itself.
struct Subpath {
    size_t begin = 0, end = 0;
    bool closed = false;
};

// An upright box of device pixels; empty while l > r.
struct Box {
    double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
    void Add(QPointF p)
    {
        l = std::min(l, p.x());
        r = std::max(r, p.x());
        t = std::min(t, p.y());
        b = std::max(b, p.y());
    }
    bool Empty() const { return l > r; }
    // The device pixels the box touches once grown by `grow` on every side.
    QRect Pixels(double grow) const
    {
        return QRect(QPoint(int(std::floor(l - grow)), int(std::floor(t - grow))),
                     QPoint(int(std::ceil(r + grow)), int(std::ceil(b + grow))));
    }
    // Wholly on one side of `o`.
    bool Outside(const QRectF& o) const { return r < o.left() || l > o.right() || b < o.top() || t > o.bottom(); }
};

// Per thread, reused from stroke to stroke: bands of a page draw at once, and a page of
// thousands of strokes must not ask the allocator (and through it the kernel) for memory
// at each. `cover` and `pixels` are all zero between strokes: each stroke clears what it wrote.
struct Scratch {
    std::vector<QPointF> corners;
    // Per corner: whether it is a corner of the path itself, where the pen's join applies,
    // rather than a point of a flattened curve, whose offset Qt draws smooth.
    std::vector<uint8_t> sharp;
    std::vector<Subpath> subpaths;
    std::vector<uint8_t> cover;
    std::vector<uint32_t> pixels;
    // Per row of a pass, which runs of kSpan columns the stroke touched; per tile of
    // kBlock x kBlock pixels, whether any of its rows did.
    std::vector<uint8_t> touched, tiles;
    // Device rows the caller keeps, [keepTop, keepBottom); the others may stay undrawn.
    int keepTop = INT_MIN, keepBottom = INT_MAX;
    // The thinnest pen drawn here (ThinPens).
    double minWidth = kMinWidth;
    StrokeCost last;
    // Pixels looked at by all the strokes drawn here.
    double lookedAt = 0.0;
    // The budget strokes on `sharedDevice` share (SharedStrokeBudget): pixels looked at so far,
    // and where what is past it runs, in device pixels.
    const QPaintDevice* sharedDevice = nullptr;
    double sharedWork = 0.0;
    Box sharedRest;
    QColor sharedInk;

    // The colour `premul` at each cover, premultiplied. A page's strokes take few inks: the
    // tables of the last few are kept, the oldest made over.
    const std::array<uint32_t, 256>& Shades(QRgb premul)
    {
        for (Shade& s : shades)
            if (s.made && s.premul == premul)
                return s.table;
        Shade& s = shades[nextShade];
        nextShade = (nextShade + 1) % shades.size();
        s.made = true;
        s.premul = premul;
        s.table[0] = 0;
        for (uint32_t c = 1; c < 256; ++c) {
            auto part = [&](int shift) { return ((((premul >> shift) & 0xFFu) * c + 127u) / 255u) << shift; };
            s.table[c] = part(24) | part(16) | part(8) | part(0);
        }
        return s.table;
    }
    struct Shade {
        bool made = false;
        QRgb premul = 0;
        std::array<uint32_t, 256> table{};
    };
    std::array<Shade, 8> shades;
    size_t nextShade = 0;
};

Scratch& ThreadScratch();

// std::hypot guards against overflow that coordinates capped at kMaxCoord cannot reach, and
// costs several times as much.
inline double Length(double x, double y)
{
    return std::sqrt(x * x + y * y);
}

// What flattening left for the pen: the corners and subpaths are in the thread's scratch.
struct Flattened {
    // False where the path is not the rasteriser's to draw (coordinates past kMaxCoord,
    // elements it does not know).
    bool ok = false;
    // The budget ran out: the corners after it are left out, and `rest` holds where they run.
    bool cut = false;
    // Pixels looked at on the budget so far, `work` of the strokes before included.
    double work = 0.0;
    Box rest;
};
// The path's centre lines in device pixels, for a pen reaching `reach` pixels from them and
// miter tips reaching `tips` more, on a device of `device`; `work` is what the budget has
// already spent.
Flattened FlattenStroke(const QPainterPath& path, const QTransform& toDevice, const QRectF& device, double reach,
                        double tips, double work);

// Whether QPainter strokes so many corners of a pen `width` pixels wide in little time.
inline bool CheapForQPainter(size_t corners, double width)
{
    return corners <= kQtPoints && double(corners) * (width + 3.0) * (width + 3.0) <= kQtWork;
}

} // namespace drawing::raster
