/*
 * Draws, hit-tests and drags the handles of objects whose shape is a list of vertices, and places
 * their measurement labels. HitTestHandle checks the vertex squares, mapped through the object's
 * matrix, before handing the point to PenNode's own hit test. DragHandle reads the handle state
 * that hit test left, moves that vertex and recomputes the bounds. DrawSelection draws the vertex
 * handles, then PenNode's frame, then the labels, whose boxes PlacedLabels chooses clear of every
 * handle square and of each earlier label. LabelBox measures with the same font and padding
 * DrawLabel uses, so the box that is placed is the box that is drawn.
 */
#include "VertexHandles.h"

#include "DrawingAdapter.h"
#include "Geometry.h"
#include "IntRange.h"
#include "NumberText.h"

#include <QFontMetricsF>

#include <algorithm>
#include <climits>
#include <cmath>

namespace vertex {

RectLTRB HandleSquare(QPointF p, int size)
{
    // Integer half, so an odd size such as 15 gives half 7 and a 14-wide square; size 16 at p =
    // (10.6, 20.2) gives (2, 12, 18, 28).
    const int half = size / 2;
    return RectLTRB(TruncToInt(p.x() - half), TruncToInt(p.y() - half), TruncToInt(p.x() + half), TruncToInt(p.y() + half));
}

RectLTRB TopEdgeHandleSquare(const PenNode& node, QPoint mid, int size)
{
    QPointF f0, f1, centre;
    node.GetFramePoint(f0, 0);
    node.GetFramePoint(f1, 1);
    node.GetFramePoint(centre, 4);
    QPointF inward(0.0, 1.0);
    // Perpendicular to the edge from f0 to f1: f0 (0, 0), f1 (100, 0) gives (0, 100), length 100,
    // inward (0, 1), which already points towards a centre at (50, 50) from mid (50, 0).
    const QPointF normal(f0.y() - f1.y(), f1.x() - f0.x());
    const double length = std::hypot(normal.x(), normal.y());
    // A zero-length or non-finite edge keeps the straight-down (0, 1) default.
    if (length > 0.0 && std::isfinite(length)) {
        inward = normal / length;
        if (QPointF::dotProduct(inward, centre - QPointF(mid)) < 0.0)
            inward = -inward;
    }
    // size / 4 is integer: size 16 moves the centre 4 pixels, so the example above gives a square
    // (42, -4, 58, 12).
    const double cx = std::round(mid.x() + inward.x() * (size / 4)), cy = std::round(mid.y() + inward.y() * (size / 4));
    const int64_t half = size / 2;
    // Sums are taken in 64 bits and clamped, so a centre near the int range cannot overflow.
    return RectLTRB(ClampToInt(int64_t(cx) - half), ClampToInt(int64_t(cy) - half), ClampToInt(int64_t(cx) + half),
                    ClampToInt(int64_t(cy) + half));
}

int HitVertex(const PenNode& node, int x, int y)
{
    const Matrix& m = node.GetMatrix();
    const PointList& pts = node.GetPoints();
    // Where squares overlap, the lowest index wins.
    for (size_t i = 0; i < pts.size(); ++i) {
        const QPointF p = m.Map(QPointF(pts[i].x, pts[i].y));
        if (HandleSquare(p, kHandleSize).PtInRect(PointI(x, y)))
            return int(i);
    }
    return -1;
}

bool DragVertex(PenNode& node, int index, int x1, int y1, int x2, int y2)
{
    PointList& pts = node.Points();
    if (index < 0 || index >= int(pts.size()))
        return false;
    // Only the linear part matters for a difference of two points.
    float e[6];
    node.GetMatrix().GetElements(e);
    // Translation is dropped: with a matrix that scales by 2, a pointer move of (10, 6) becomes a
    // point move of (5, 3).
    Matrix linear(e[0], e[1], e[2], e[3], 0.0f, 0.0f);
    QPointF d(double(x2) - x1, double(y2) - y1);
    // A matrix that cannot be inverted leaves the page move applied unchanged.
    if (linear.Invert())
        d = linear.Map(d);
    PointNode& p = pts[size_t(index)];
    // Rounded to the nearest integer before storing, so moves under half a unit after the inverse
    // leave the point where it was.
    p.x = TruncToInt(std::round(double(p.x) + d.x()));
    p.y = TruncToInt(std::round(double(p.y) + d.y()));
    return true;
}

void DrawRoundHandle(QPainter& dc, const RectLTRB& square)
{
    dc.save();
    dc.setPen(QPen(QColor(0, 0, 255), 1.0));
    dc.setBrush(QColor(255, 255, 255));
    dc.drawEllipse(square.toQRectF());
    dc.restore();
}

QString LabelText(double value)
{
    return FormatFloatText(value, 1);
}

void DrawLabel(QPainter& dc, QPointF p, double value)
{
    FontSpec font{QStringLiteral("Arial"), 10.0f, FontSpec::Regular, FontSpec::UnitPoint};
    dc.save();
    dc.setFont(font.toQFont());
    dc.setPen(QColor(0, 0, 255));
    const QString text = LabelText(value);
    QFontMetricsF fm(dc.font());
    drawing::DrawText(dc, QRectF(p, QSizeF(fm.horizontalAdvance(text) + 4, fm.height() + 2)), Qt::AlignLeft | Qt::AlignTop,
                      text);
    dc.restore();
}

QRectF LabelBox(QPointF p, double value)
{
    const FontSpec font{QStringLiteral("Arial"), 10.0f, FontSpec::Regular, FontSpec::UnitPoint};
    const QFontMetricsF fm(font.toQFont());
    return QRectF(p, QSizeF(fm.horizontalAdvance(LabelText(value)) + 4, fm.height() + 2));
}

QPointF PlaceLabel(QPointF at, double value, const std::vector<QRectF>& taken)
{
    const QRectF box = LabelBox(at, value);
    auto clear = [&](QPointF p) {
        const QRectF r = box.translated(p - at);
        return std::none_of(taken.begin(), taken.end(), [&](const QRectF& t) { return t.intersects(r); });
    };
    if (clear(at))
        return at;
    // Rings of places around the anchor, nearest first: the text beside, above or below it.
    const double w = box.width(), h = box.height();
    // 13 rings (step 0 to 48 by 4) of 8 places each, so at most 104 tries, nearest ring first.
    for (double step = 0; step <= 48; step += 4) {
        const QPointF places[] = {at + QPointF(step, step),      at + QPointF(-w - step, step),
                                  at + QPointF(step, -h - step), at + QPointF(-w - step, -h - step),
                                  at + QPointF(-w / 2, step),    at + QPointF(-w / 2, -h - step),
                                  at + QPointF(step, -h / 2),    at + QPointF(-w - step, -h / 2)};
        for (const QPointF& p : places)
            if (clear(p))
                return p;
    }
    // When no place is clear, the label stays at its anchor and overlaps.
    return at;
}

std::vector<QRectF> FrameHandleSquares(const PenNode& node)
{
    const PenNode& n = node;
    std::vector<QRectF> out;
    RectLTRB r;
    n.GetMenuHandleRect(r, PenNode::kHandleSize);
    out.push_back(r.toQRectF());
    // A locked object shows only its menu handle, so only that square is kept clear.
    if (!node.GetLock()) {
        n.GetScaleHandleRect(r, PenNode::kHandleSize);
        out.push_back(r.toQRectF());
        n.GetLinkHandleRect(r, PenNode::kHandleSize);
        out.push_back(r.toQRectF());
        n.GetRotateHandleRect(r, PenNode::kRotateDistance, PenNode::kHandleSize);
        out.push_back(r.toQRectF());
    }
    return out;
}

std::vector<QRectF> PlacedLabels(const PenNode& node, const std::vector<Label>& labels)
{
    // The labels keep clear of every handle, so none hides a handle or is hidden by one.
    std::vector<QRectF> taken = FrameHandleSquares(node);
    for (const QPointF& p : node.TransformedPointsF())
        taken.push_back(HandleSquare(p, kHandleSize).toQRectF());
    std::vector<QRectF> boxes;
    for (const Label& l : labels) {
        // Each placed box joins taken, so later labels avoid earlier ones; boxes stay in label
        // order, which DrawSelection indexes by position.
        const QRectF box = LabelBox(PlaceLabel(l.at, l.value, taken), l.value);
        boxes.push_back(box);
        taken.push_back(box);
    }
    return boxes;
}

void AddSideLabels(std::vector<Label>& out, const std::vector<QPointF>& pts, double divisor)
{
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        const QPointF a = pts[i], b = pts[(i + 1) % n];
        // The last point pairs with the first; a single point gives one label of length 0, and no
        // points give none.
        out.push_back({(a + b) / 2.0, double(DistanceF(a, b)) / divisor});
    }
}

void DrawSelection(QPainter& dc, PenNode& node, const std::vector<Label>& labels)
{
    dc.save();
    drawing::SetHighQuality(dc);
    for (const QPointF& p : node.TransformedPointsF())
        DrawRoundHandle(dc, HandleSquare(p, kHandleSize));
    // The qualified call runs PenNode's own drawing, not any override of it.
    node.PenNode::DrawSelection(dc);
    const std::vector<QRectF> boxes = PlacedLabels(node, labels);
    for (size_t i = 0; i < labels.size(); ++i)
        DrawLabel(dc, boxes[i].topLeft(), labels[i].value);
    dc.restore();
}

int HitTestHandle(PenNode& node, int x, int y)
{
    if (node.GetState() == StateHidden)
        return HandleNone;
    const int i = HitVertex(node, x, y);
    // Vertex 2 returns 102, checked before the frame's handles, so a vertex under a frame handle
    // takes the press.
    if (i >= 0)
        return kFirstHandle + i;
    return node.PenNode::HitTestHandle(x, y);
}

void DragHandle(PenNode& node, int x1, int y1, int x2, int y2)
{
    // Codes from 100 up are vertex handles; the bounds are recomputed only when the index named a
    // point.
    if (node.GetHandleState() >= kFirstHandle) {
        if (DragVertex(node, node.GetHandleState() - kFirstHandle, x1, y1, x2, y2))
            node.RecalcBounds();
        return;
    }
    node.PenNode::DragHandle(x1, y1, x2, y2);
}

} // namespace vertex
