#pragma once
// Solid strokes with round joins, drawn by computing each pixel's cover from its
// distance to the flattened centre line. The common ink stroke is thin and long: QPainter's
// outline-and-fill path spends most of a page draw on such strokes, this costs a small
// fraction of it. A pixel's value depends on the stroke alone, never on the clip, so a page
// drawn in bands gives the same pixels as one drawn whole.

#include <QColor>

class QPainter;
class QPainterPath;

namespace drawing {

// Draws the stroke of `path` `width` wide in `color`, with round joins and round or flat
// caps, and returns true; or returns false without drawing where the painter or the stroke
// is outside what this handles (no antialiasing, a vector device, a rotating or shearing
// transform, opacity, another composition mode, very wide or very thin pens, non-finite or
// huge coordinates).
bool FillRoundJoinStroke(QPainter& painter, const QPainterPath& path, const QColor& color, double width, bool roundCaps);

// While one lives, strokes drawn here on this thread may leave device rows outside
// [top, bottom) undrawn: the caller keeps only those rows (a band of a page drawn in bands).
class KeptRows {
public:
    KeptRows(int top, int bottom);
    ~KeptRows();
    KeptRows(const KeptRows&) = delete;
    KeptRows& operator=(const KeptRows&) = delete;

private:
    int top_, bottom_;
};

} // namespace drawing
