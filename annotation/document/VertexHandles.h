#pragma once
// Shared by the objects whose geometry is a short list of vertices (lines, polygon
// figures) and by the arc handles: round handles, handle hit tests, vertex drags that
// follow the object's matrix, and the blue measurement labels.

#include "PenNode.h"

#include <QPointF>
#include <QString>

namespace vertex {

// Vertex handles are 16-pixel squares; hit codes are 100 + the vertex index.
inline constexpr int kHandleSize = 16;
inline constexpr int kFirstHandle = 100;

// The square of side size centred on p (coordinates truncated).
RectLTRB HandleSquare(QPointF p, int size);
// Index of the first vertex whose handle holds (x, y) after the matrix, else -1.
int HitVertex(const PenNode& node, int x, int y);
// Moves point index by a pointer move given on the page: the move is carried back
// through the matrix, so the vertex follows the pointer on a turned or scaled object.
// False when the index names no point.
bool DragVertex(PenNode& node, int index, int x1, int y1, int x2, int y2);
// A white disc with a 1-pixel opaque blue outline in the square.
void DrawRoundHandle(QPainter& dc, const RectLTRB& square);
// "%.1f" text with its top-left at p, in "Arial" 10 point, opaque blue.
void DrawLabel(QPainter& dc, QPointF p, double value);
QString LabelText(double value);

} // namespace vertex
