/*
 * Helpers the maths figures share for handles and outline pieces. Edge handles sit at the
 * midpoints of the transformed frame sides. Hit testing and drawing both go through EdgeHandleRect
 * with the same codes, so what is drawn is what gets hit. Labels and segments go into the path
 * only when every coordinate is finite and within a bound, so an oversized figure loses that piece
 * instead of reaching an integer conversion.
 */
#include "MathsFigureParts.h"

#include "DrawingHelpers.h"
#include "IntRange.h"
#include "PathBuilder.h"
#include "PenNodeFixFigure.h"
#include "VertexHandles.h"

#include <cmath>

namespace mathsfig {

namespace {

// Coordinates a label or a line may have; beyond, text layout and int sides would overflow.
constexpr double kMaxCoordinate = 1.0e9;

// Fails for NaN, for infinities and for magnitudes above kMaxCoordinate; the bound itself passes.
bool inRange(double v)
{
    return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate;
}

} // namespace

RectLTRB PointHandleRect(QPointF centre, int size)
{
    return vertex::HandleSquare(centre, size);
}

RectLTRB EdgeHandleRect(const PenNode& node, int code, int size)
{
    // Corners after the matrix: top-left, top-right, bottom-right, bottom-left.
    int a = 0, b = 0;
    // Each edge takes the two frame corners that bound it; for example, the left edge joins
    // bottom-left (3) and top-left (0).
    switch (code) {
    case LeftEdge: a = 3, b = 0; break;
    case TopEdge: a = 0, b = 1; break;
    case RightEdge: a = 1, b = 2; break;
    case BottomEdge: a = 2, b = 3; break;
    default: return RectLTRB();
    }
    QPointF p, q;
    node.GetFramePoint(p, a);
    node.GetFramePoint(q, b);
    // The midpoint is truncated toward zero, so -2.5 becomes -2, not -3.
    const int cx = TruncToInt((p.x() + q.x()) / 2), cy = TruncToInt((p.y() + q.y()) / 2);
    // Half is held in 64 bits, so cx ± half cannot overflow before clamping. A size of 9 gives
    // half 4 and a square from cx-4 to cx+4.
    const int64_t half = size / 2;
    // The top edge's square comes from the vertex helpers rather than from the plain centred
    // square below.
    if (code == TopEdge)
        return vertex::TopEdgeHandleSquare(node, QPoint(cx, cy), size);
    return RectLTRB(ClampToInt(cx - half), ClampToInt(cy - half), ClampToInt(cx + half), ClampToInt(cy + half));
}

int HitEdgeHandle(const PenNode& node, int x, int y)
{
    // The codes are tried in a fixed order, so where squares overlap the earlier code wins.
    for (int code : {LeftEdge, TopEdge, RightEdge, BottomEdge})
        if (EdgeHandleRect(node, code, PenNode::kHandleSize).PtInRect(PointI(x, y)))
            return code;
    return 0;
}

bool DragEdge(RectXYWH& bounds, int code, int dx, int dy)
{
    const int64_t X = bounds.X, Y = bounds.Y, W = bounds.Width, H = bounds.Height;
    switch (code) {
    case LeftEdge:
        // The left side moves only while the width left, W - dx, stays above kMinFigureSize. A
        // drag to exactly that width is refused and the bounds stay as they were.
        if (X + dx < X + W - kMinFigureSize) {
            bounds.X = ClampToInt(X + dx);
            bounds.Width = ClampToInt(W - dx);
            return true;
        }
        return false;
    case TopEdge:
        if (Y + dy < Y + H - kMinFigureSize) {
            bounds.Y = ClampToInt(Y + dy);
            bounds.Height = ClampToInt(H - dy);
            return true;
        }
        return false;
    case RightEdge:
        // Right and bottom drags change only the size: the new width or height must exceed
        // kMinFigureSize, otherwise nothing changes and false is returned.
        if (W + dx > kMinFigureSize) {
            bounds.Width = ClampToInt(W + dx);
            return true;
        }
        return false;
    case BottomEdge:
        if (H + dy > kMinFigureSize) {
            bounds.Height = ClampToInt(H + dy);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void DrawMenuCircle(QPainter& dc, const PenNode& node, RectLTRB& menu)
{
    // Fills menu for the caller, which draws its mark inside the same rectangle.
    node.GetMenuHandleRect(menu, PenNode::kHandleSize);
    dc.setPen(QPen(QColor(0, 0, 255), 1.0));
    dc.setBrush(QColor(255, 255, 255));
    dc.drawEllipse(menu.toQRectF());
}

void DrawUnlockedHandles(QPainter& dc, const PenNode& node, const std::vector<RectLTRB>& extra)
{
    QPointF f0, f1;
    node.GetFramePoint(f0, 0);
    node.GetFramePoint(f1, 1);
    RectLTRB rot, scale, link;
    node.GetRotateHandleRect(rot, PenNode::kRotateDistance, PenNode::kHandleSize);
    node.GetScaleHandleRect(scale, PenNode::kHandleSize);
    node.GetLinkHandleRect(link, PenNode::kHandleSize);
    dc.setPen(QPen(QColor(0, 0, 255), 1.0));
    // Connector from the midpoint of corners 0 and 1 to the rotate handle's centre, both truncated
    // toward zero.
    dc.drawLine(QPointF(std::trunc((f0.x() + f1.x()) / 2), std::trunc((f0.y() + f1.y()) / 2)),
                QPointF(std::trunc((double(rot.left) + rot.right) / 2), std::trunc((double(rot.top) + rot.bottom) / 2)));
    // The white fill is set once, after the line, and serves every circle below; the blue pen set
    // above outlines them.
    dc.setBrush(QColor(255, 255, 255));
    for (const RectLTRB& r : {rot, scale, link})
        dc.drawEllipse(r.toQRectF());
    for (int code : {LeftEdge, TopEdge, RightEdge, BottomEdge})
        dc.drawEllipse(EdgeHandleRect(node, code, PenNode::kHandleSize).toQRectF());
    for (const RectLTRB& r : extra)
        dc.drawEllipse(r.toQRectF());
}

void AddLabel(PathBuilder& path, const QString& text, float size, int64_t l, int64_t t, int64_t r, int64_t b)
{
    for (int64_t v : {l, t, r, b})
        if (!inRange(double(v)))
            return;
    QPainterPath glyphs;
    // The coordinates were checked against kMaxCoordinate above, so narrowing them to int keeps
    // their values.
    AddTextToPath(glyphs, text, size, RectLTRB(int(l), int(t), int(r), int(b)), true);
    AddClosedFigures(path, glyphs);
}

void AddSegment(PathBuilder& path, double x1, double y1, double x2, double y2)
{
    for (double v : {x1, y1, x2, y2})
        if (!inRange(v))
            return;
    // Each segment is a figure of its own, so separate segments are never joined to one another.
    path.StartFigure();
    path.AddLine(QPointF(x1, y1), QPointF(x2, y2));
    path.CloseFigure();
}

} // namespace mathsfig
