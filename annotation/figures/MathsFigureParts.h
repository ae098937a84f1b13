#pragma once
// What the maths figure and the function curve share: the edge handles 100 to 103 (and
// the two of the axes), their selection look, edge drags that keep the figure at least 70
// pixels, and labels added to a path as glyph outlines.

#include "PenNode.h"
#include "types.h"

#include <QPainterPath>
#include <QString>

#include <cstdint>
#include <vector>

class PathBuilder;

namespace mathsfig {

enum EdgeHandle { LeftEdge = 100, TopEdge = 101, RightEdge = 102, BottomEdge = 103 };
constexpr int kMinFigureSize = 70;

// The square of an edge handle around the midpoint of that transformed edge; the top one
// hangs below its edge (cy - size/4 to cy + 3 size/4).
RectLTRB EdgeHandleRect(const PenNode& node, int code, int size);
// The square of a handle centred on a point (truncated halves).
RectLTRB PointHandleRect(QPointF centre, int size);
// The first edge handle holding (x, y), else 0.
int HitEdgeHandle(const PenNode& node, int x, int y);
// Applies an edge drag to the untransformed bounds; a drag that would leave the figure
// 70 pixels or less across is ignored whole. True when the bounds changed.
bool DragEdge(RectXYWH& bounds, int code, int dx, int dy);
// The handles after the menu's: rotate with its stem, scale and link (no icon), then the
// given squares, each a white disc with a blue outline.
void DrawUnlockedHandles(QPainter& dc, const PenNode& node, const std::vector<RectLTRB>& extra);
void DrawMenuCircle(QPainter& dc, const PenNode& node, RectLTRB& menu);

// Text outlines in the serif of the labels, centred in (l, t, r, b); nothing when the
// rectangle lies off the coordinate range.
void AddLabel(PathBuilder& path, const QString& text, float size, int64_t l, int64_t t, int64_t r, int64_t b);

// A line that is a closed figure of its own; nothing when an end is off the range.
void AddSegment(PathBuilder& path, double x1, double y1, double x2, double y2);

} // namespace mathsfig
