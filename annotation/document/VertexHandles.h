#pragma once
// Shared by the objects whose geometry is a short list of vertices (lines, polygon
// figures) and by the arc handles: round handles, handle hit tests, vertex drags that
// follow the object's matrix, and the blue measurement labels. Every object's frame
// handles use the same handle squares.

#include "PenNode.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

namespace vertex {

// Vertex handles are 16-pixel squares; hit codes are 100 + the vertex index.
inline constexpr int kHandleSize = 16;
inline constexpr int kFirstHandle = 100;

// The square of side size centred on p (coordinates truncated).
RectLTRB HandleSquare(QPointF p, int size);
// The square of side size of a figure's top edge handle around the edge's midpoint `mid`,
// moved a quarter of its size into the figure along the edge's normal: down on an upright
// figure, and clear of the rotate handle beyond the edge however the figure is turned.
RectLTRB TopEdgeHandleSquare(const PenNode& node, QPoint mid, int size);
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
// The box a label's text takes with its top-left at p.
QRectF LabelBox(QPointF p, double value);
// Where a label goes: its text's top-left at `at` unless that box would cover one of the
// handles or an earlier label; then the nearest place around `at` that covers none.
QPointF PlaceLabel(QPointF at, double value, const std::vector<QRectF>& taken);
// The squares of the object's frame handles as drawn while it is selected.
std::vector<QRectF> FrameHandleSquares(const PenNode& node);

// A value shown while selected, its text's top-left at `at` (page coordinates).
struct Label {
    QPointF at;
    double value;
};

// The boxes the labels are drawn in, placed clear of the frame's and the vertices' handles
// and of each other.
std::vector<QRectF> PlacedLabels(const PenNode& node, const std::vector<Label>& labels);

// Appends the length of every side, the closing one too, divided by divisor, at the
// side's midpoint.
void AddSideLabels(std::vector<Label>& out, const std::vector<QPointF>& pts, double divisor);

// The whole handle behaviour of an object with a handle on every vertex; they stand in
// for the overrides of a class derived straight from PenNode and pass everything else
// on to PenNode's own frame and handles.
// Vertex handles, the frame and its handles, then the labels on top.
void DrawSelection(QPainter& dc, PenNode& node, const std::vector<Label>& labels);
// A vertex handle's code before the frame's handles; none on a hidden object.
int HitTestHandle(PenNode& node, int x, int y);
// Moves the vertex whose handle was pressed and recomputes the bounds; any other handle
// drags the frame.
void DragHandle(PenNode& node, int x1, int y1, int x2, int y2);

} // namespace vertex
