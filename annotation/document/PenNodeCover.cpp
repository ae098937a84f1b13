/*
 * Keeps a tiled pattern and, once BuildCoverImage has run, a curtain image of the bounds' size
 * that EraseRect clears pixel by pixel. Draw shows the curtain when it exists and otherwise fills
 * the bounds with the pattern directly. Alpha, scaling and rotation are ignored here.
 */
#include "PenNodeCover.h"

#include "DataStream.h"
#include "DrawingAdapter.h"
#include "PenNodeType.h"

#include <algorithm>
#include <climits>

namespace {

// Larger curtains than any screen holds are not rendered.
constexpr int64_t kMaxCoverPixels = 64ll * 1024 * 1024;

} // namespace

PenNode_Cover::PenNode_Cover()
{
    SetTypeTag(PenNodeType::Cover);
}

PenNode_Cover::PenNode_Cover(const PenNode_Cover& o)
    : PenNode(o),
      coverImage_(CopyOf(o.coverImage_)),
      patternImage_(CopyOf(o.patternImage_))
{
}

PenNode_Cover::~PenNode_Cover() = default;

std::unique_ptr<PenNode> PenNode_Cover::Clone() const
{
    return std::make_unique<PenNode_Cover>(*this);
}

void PenNode_Cover::RecalcBounds() {}

void PenNode_Cover::SetAlpha(uint8_t alpha)
{
    (void)alpha;
}

void PenNode_Cover::Scale(float sx, float sy)
{
    (void)sx;
    (void)sy;
}

void PenNode_Cover::Rotate(float degrees)
{
    (void)degrees;
}

void PenNode_Cover::SetProperty(int id, const std::vector<void*>& args)
{
    PenNode::SetProperty(id, args);
    if (id == 6 && args.size() == 1) {
        const auto* image = static_cast<const QImage*>(args[0]);
        patternImage_ = CopyOf(image);
    }
}

void PenNode_Cover::BuildCoverImage()
{
    coverImage_.reset();
    const int64_t w = bounds_.Width, h = bounds_.Height;
    // Reset first, so when these checks fail Draw falls back to the pattern; 8192 by 8192 is
    // exactly the limit and is built, 8193 by 8192 is not.
    if (!patternImage_ || patternImage_->isNull() || w <= 0 || h <= 0 || w * h > kMaxCoverPixels)
        return;
    auto image = std::make_unique<QImage>(int(w), int(h), QImage::Format_ARGB32);
    image->fill(Qt::transparent);
    QPainter p(image.get());
    p.fillRect(QRect(0, 0, int(w), int(h)), QBrush(*patternImage_));
    p.end();
    coverImage_ = std::move(image);
}

void PenNode_Cover::EraseRect(int left, int top, int right, int bottom)
{
    if (!coverImage_ || coverImage_->isNull())
        return;
    RectXYWH t;
    GetTransformedBounds(t);
    // Page to curtain coordinates by offset alone: with the bounds at x 100, erasing 90 to 130
    // clears columns 0 to 29.
    int64_t x0 = int64_t(left) - t.X, y0 = int64_t(top) - t.Y;
    int64_t x1 = int64_t(right) - t.X, y1 = int64_t(bottom) - t.Y;
    // Nothing to clear when the rectangle ends before the curtain's first column or row.
    if (x1 < 1 || y1 < 1)
        return;
    x0 = std::max<int64_t>(x0, 0);
    y0 = std::max<int64_t>(y0, 0);
    x1 = std::min<int64_t>({x1, t.Width, coverImage_->width()});
    y1 = std::min<int64_t>({y1, t.Height, coverImage_->height()});
    // Rows are written as 32-bit QRgb values and 0 is fully transparent, so the image must be
    // ARGB32 first.
    if (coverImage_->format() != QImage::Format_ARGB32)
        *coverImage_ = coverImage_->convertToFormat(QImage::Format_ARGB32);
    for (int64_t j = y0; j < y1; ++j) {
        auto* row = reinterpret_cast<QRgb*>(coverImage_->scanLine(int(j)));
        for (int64_t i = x0; i < x1; ++i)
            row[i] = 0;
    }
    if (owner_)
        owner_->Redraw();
}

void PenNode_Cover::Draw(QPainter& dc)
{
    if (!patternImage_ || state_ == StateHidden)
        return;
    dc.save();
    drawing::SetHighQuality(dc);
    dc.setTransform(matrix_->toQTransform(), true);
    const QRectF r = bounds_.toQRectF();
    // Only the part that shows: stored bounds may be millions of pixels across.
    if (coverImage_ && !coverImage_->isNull()) {
        drawing::DrawImage(dc, r, *coverImage_);
    } else if (!patternImage_->isNull()) {
        QPainterPath cover;
        cover.addRect(r);
        drawing::FillPath(dc, cover, QBrush(*patternImage_));
    }
    dc.restore();
    // The selection is drawn after restore, outside the node's matrix.
    if (state_ == StateSelected)
        DrawSelection(dc);
}

void PenNode_Cover::DrawSelection(QPainter& dc)
{
    dc.save();
    drawing::SetHighQuality(dc);
    DrawDashedFrame(dc);
    dc.restore();
}

int PenNode_Cover::HitTestHandle(int x, int y)
{
    if (state_ == StateHidden)
        return HandleNone;
    // Any point inside the transformed frame is the body; there are no resize handles.
    return TransformedFrame().containsPoint(QPointF(x, y), Qt::OddEvenFill) ? HandleBody : HandleNone;
}

void PenNode_Cover::Save(DataStream& ds)
{
    PenNode::Save(ds);
    // Curtain first, then pattern; Load reads in the same order.
    ds.WriteImage(coverImage_.get());
    ds.WriteImage(patternImage_.get());
}

void PenNode_Cover::Load(DataStream& ds)
{
    // Cleared before reading, so neither image from before the load survives it.
    coverImage_.reset();
    patternImage_.reset();
    PenNode::Load(ds);
    ds.ReadImage(coverImage_);
    ds.ReadImage(patternImage_);
}
