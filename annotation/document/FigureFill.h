#pragma once
// The fill shared by the closed figures (fixed figures and polygon figures): a solid
// colour under an optional tiled image, stored after the figure's kind.

#include "types.h"

#include <QImage>
#include <QPainterPath>

#include <memory>

class DataStream;
class QPainter;

// Strokes the outline with a plain pen, then fills it with the colour and the image. The box
// is the figure's, in the outline's coordinates: a figure narrower than its pen's longest
// mitre is joined round, so that its ink stays within the box grown by half the pen; larger
// figures keep the join asked for.
void DrawOutlineAndFill(QPainter& dc, const QPainterPath& path, const QRectF& box, Color pen, float penWidth,
                        Color fill, const QImage* image, Qt::PenJoinStyle join = Qt::MiterJoin);
// Gives a visible fill colour and the image the alpha; 0 counts as 1, so a faded figure
// keeps its fill.
void SetFillAlpha(Color& fill, QImage* image, uint8_t alpha);
// Kind, fill colour, fill image.
void SaveKindAndFill(DataStream& ds, int kind, Color fill, const QImage* image);
void LoadKindAndFill(DataStream& ds, int& kind, Color& fill, std::unique_ptr<QImage>& image);
