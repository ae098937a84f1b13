#include "FigureFill.h"

#include "BaseHelpers.h"
#include "DataStream.h"
#include "DrawingAdapter.h"

#include <QPainter>

void DrawOutlineAndFill(QPainter& dc, const QPainterPath& path, Color pen, float penWidth, Color fill,
                        const QImage* image, Qt::PenJoinStyle join)
{
    drawing::PenSpec outline;
    outline.color = pen;
    outline.width = penWidth;
    outline.join = join;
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
