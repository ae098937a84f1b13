#include "FigureFill.h"

#include "BaseHelpers.h"
#include "DataStream.h"
#include "DrawingAdapter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// A mitre reaches up to the limit's half pens past its corner, and the corners of a thin or
// flattened outline (the ends of a flat ellipse, the tips of a small sector) turn sharply:
// mitred there, the ink would reach far past the box. Round joins stay within half the pen.
Qt::PenJoinStyle JoinWithinBox(const QRectF& box, float penWidth, Qt::PenJoinStyle join)
{
    const double w = std::isfinite(penWidth) && penWidth > 0.0f ? double(penWidth) : 1.0;
    return join == Qt::MiterJoin && std::min(box.width(), box.height()) < drawing::kDefaultMiterLimit * w
               ? Qt::RoundJoin
               : join;
}

} // namespace

void DrawOutlineAndFill(QPainter& dc, const QPainterPath& path, const QRectF& box, Color pen, float penWidth,
                        Color fill, const QImage* image, Qt::PenJoinStyle join)
{
    drawing::PenSpec outline;
    outline.color = pen;
    outline.width = penWidth;
    outline.join = JoinWithinBox(box, penWidth, join);
    drawing::DrawPath(dc, path, outline);
    drawing::FillPath(dc, path, fill.toQColor());
    if (image && !image->isNull())
        drawing::FillPath(dc, path, QBrush(*image));
}

void SetFillAlpha(Color& fill, QImage* image, uint8_t alpha)
{
    const int b = alpha == 0 ? 1 : alpha;
    if (fill.GetA() != 0)
        fill = Color(b, fill.GetR(), fill.GetG(), fill.GetB());
    if (image)
        SetImageAlpha(*image, b);
}

void SaveKindAndFill(DataStream& ds, int kind, Color fill, const QImage* image)
{
    ds.WriteInt(kind);
    ds.WriteColor(fill);
    ds.WriteImage(image);
}

void LoadKindAndFill(DataStream& ds, int& kind, Color& fill, std::unique_ptr<QImage>& image)
{
    ds.ReadInt(kind);
    ds.ReadColor(fill);
    ds.ReadImage(image);
}
