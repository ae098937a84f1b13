// What a stroke may cost and what comes of it: the cost of the last stroke, a budget that
// strokes share, QPainter's share of strokes, the way through a picture for strokes on any
// painter, and the per-thread settings of the rasteriser.
#include "StrokeRasterParts.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace drawing {

using namespace raster;

// The capacities, not sizes, count: memory kept by the scratch buffers after a small stroke still
// shows.
StrokeCost LastStrokeCost()
{
    const Scratch& scratch = ThreadScratch();
    StrokeCost cost = scratch.last;
    cost.threadWork = scratch.lookedAt;
    cost.scratchBytes = scratch.corners.capacity() * sizeof(QPointF) + scratch.sharp.capacity() +
                        scratch.subpaths.capacity() * sizeof(Subpath) + scratch.cover.capacity() +
                        scratch.pixels.capacity() * sizeof(uint32_t) + scratch.touched.capacity() +
                        scratch.tiles.capacity();
    return cost;
}

// The outer budget's device and work are kept so budgets nest. FillSolidStroke adds to sharedWork
// only for strokes on this painter's device, by comparing sharedDevice with its device.
SharedStrokeBudget::SharedStrokeBudget(QPainter& painter) : painter_(painter)
{
    Scratch& scratch = ThreadScratch();
    outer_ = scratch.sharedDevice;
    outerWork_ = scratch.sharedWork;
    scratch.sharedDevice = painter.device();
    scratch.sharedWork = 0.0;
    scratch.sharedRest = Box();
}

// The outer budget comes back before any drawing, so the hatch itself counts for nothing.
SharedStrokeBudget::~SharedStrokeBudget()
{
    Scratch& scratch = ThreadScratch();
    const Box rest = scratch.sharedRest;
    const QColor ink = scratch.sharedInk;
    scratch.sharedDevice = outer_;
    scratch.sharedWork = outerWork_;
    scratch.sharedRest = Box();
    const QPaintDevice* device = painter_.device();
    if (rest.Empty() || !device || !ink.isValid())
        return;
    // No margin here: each box was already widened by the pen's reach before it was added.
    const QRect hatch = rest.Pixels(0.0) & QRect(0, 0, device->width(), device->height());
    if (hatch.isEmpty())
        return;
    painter_.save();
    // The box is in device pixels.
    painter_.resetTransform();
    painter_.fillRect(hatch, QBrush(ink, Qt::BDiagPattern));
    painter_.restore();
}

bool SharedStrokeBudget::Spent() const
{
    // Lets a caller stop drawing strokes once the shared work passes kMaxWork and hand them to
    // LeaveOut instead.
    return ThreadScratch().sharedWork > kMaxWork;
}

void SharedStrokeBudget::LeaveOut(const QRectF& bounds, const QColor& color)
{
    Scratch& scratch = ThreadScratch();
    const QRectF onDevice = painter_.combinedTransform().mapRect(bounds);
    if (!(onDevice.isValid() && std::isfinite(onDevice.left()) && std::isfinite(onDevice.right()) &&
          std::isfinite(onDevice.top()) && std::isfinite(onDevice.bottom())))
        return;
    // Keeps the box within the rasteriser's coordinate range; a box wholly outside it is dropped.
    const QRectF kept = onDevice & QRectF(-1.0, -1.0, kMaxCoord, kMaxCoord);
    if (kept.isEmpty())
        return;
    scratch.sharedRest.Add(kept.topLeft());
    scratch.sharedRest.Add(kept.bottomRight());
    // The last colour given is the one the hatch takes.
    scratch.sharedInk = color;
}

bool StrokeFitsQPainter(const QPainter& painter, const QPainterPath& path, double width)
{
    const QPaintDevice* device = painter.device();
    if (!device || device->width() <= 0 || device->height() <= 0)
        return true;
    const QTransform toDevice = painter.combinedTransform();
    // The width in device pixels: a painter scaled by 2 both ways has determinant 4, so w is twice
    // width.
    const double w = width * std::sqrt(std::abs(toDevice.determinant()));
    if (!(w >= 0.0 && std::isfinite(w)))
        return true;
    const QRectF deviceRect(0, 0, device->width(), device->height());
    // A trial flattening with no miter tips and no earlier work, into this thread's scratch
    // corners.
    const Flattened f = FlattenStroke(path, toDevice, deviceRect, std::max(w, kThinMinWidth) / 2.0 + 0.5, 0.0, 0.0);
    // Coordinates past the rasteriser's are QPainter's, which clips them.
    if (!f.ok)
        return true;
    // A stroke past the budget is not left to QPainter.
    return !f.cut && CheapForQPainter(ThreadScratch().corners.size(), w);
}

void FillLargeStroke(QPainter& painter, const QPainterPath& path, const QColor& color, double width,
                     Qt::PenCapStyle cap, Qt::PenJoinStyle join, double miterLimit)
{
    // Only round and flat caps and round, SVG miter and bevel joins are drawn; a square cap draws
    // flat and a plain miter join draws round.
    if (cap != Qt::RoundCap)
        cap = Qt::FlatCap;
    if (join != Qt::SvgMiterJoin && join != Qt::BevelJoin)
        join = Qt::RoundJoin;
    // A limit that is not finite becomes 0, as a bevel.
    miterLimit = std::clamp(std::isfinite(miterLimit) ? miterLimit : 0.0, 0.0, kMaxMiterLimit);
    if (FillSolidStroke(painter, path, color, width, cap, join, miterLimit))
        return;
    QPaintDevice* device = painter.device();
    if (!device || device->width() <= 0 || device->height() <= 0)
        return;
    // Through a picture of the pixels that show, taken as the painter's own drawing: its
    // opacity, composition, turn and device (a recording, a printer) apply to it.
    const QTransform toDevice = painter.combinedTransform();
    const double ratio = std::max(1.0, device->devicePixelRatioF());
    QRectF shown(0, 0, device->width() * ratio, device->height() * ratio);
    // The clip is read without the transform so that it is in device pixels.
    if (painter.hasClipping()) {
        painter.save();
        painter.resetTransform();
        shown &= painter.clipBoundingRect();
        painter.restore();
    }
    QRect area = shown.toAlignedRect();
    if (area.isEmpty())
        return;
    // Four screens at most: a printer's page is taken at a coarser scale.
    constexpr double kMaxPicturePixels = 4.0 * 1920 * 1080;
    // An area of 7680 by 4320 against four 1920 by 1080 screens gives sqrt(0.25), a scale of 0.5
    // and a 3840 by 2160 picture; smaller areas keep scale 1.
    const double scale = std::min(1.0, std::sqrt(kMaxPicturePixels / (double(area.width()) * area.height())));
    QImage picture(std::max(1, int(std::ceil(area.width() * scale))), std::max(1, int(std::ceil(area.height() * scale))),
                   QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return;
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.translate(-area.left(), -area.top());
        const QPainterPath onDevice = toDevice.map(path);
        const double w = width * std::sqrt(std::abs(toDevice.determinant()));
        // The picture's painter is antialiased and raster, with a uniform scale, so the own
        // rasteriser can take it.
        if (!FillSolidStroke(p, onDevice, color, w, cap, join, miterLimit)) {
            // Coordinates past the rasteriser's: QPainter clips those itself.
            QPen pen(color, w, Qt::SolidLine, cap, join);
            pen.setMiterLimit(miterLimit);
            p.setPen(pen);
            p.drawPath(onDevice);
        }
    }
    painter.save();
    painter.resetTransform();
    // Smoothing only where the picture is smaller than the area it is stretched over.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scale < 1.0);
    painter.drawImage(QRectF(area), picture);
    painter.restore();
}

// FillSolidStroke draws only rows from top up to but not including bottom; the outer rows are kept
// and brought back, so these nest.
KeptRows::KeptRows(int top, int bottom)
{
    Scratch& scratch = ThreadScratch();
    top_ = scratch.keepTop;
    bottom_ = scratch.keepBottom;
    scratch.keepTop = top;
    scratch.keepBottom = bottom;
}

KeptRows::~KeptRows()
{
    Scratch& scratch = ThreadScratch();
    scratch.keepTop = top_;
    scratch.keepBottom = bottom_;
}

// While this lives, pens down to kThinMinWidth count as FillSolidStroke's own rather than going to
// QPainter.
ThinPens::ThinPens() : minWidth_(ThreadScratch().minWidth)
{
    ThreadScratch().minWidth = kThinMinWidth;
}

ThinPens::~ThinPens()
{
    ThreadScratch().minWidth = minWidth_;
}

bool ThinPens::Active()
{
    // Judged from the thread's minWidth, so it sees a ThinPens made anywhere up the same thread.
    return ThreadScratch().minWidth < kMinWidth;
}

} // namespace drawing
