/*
 * Polygon figures built from a rectangle and a kind: triangles, rectangle, star, pentagon,
 * hexagon, rhombus, arrows and parallelogram. Property 13 sets the kind and property 15 passes the
 * rectangle, from which BuildPolygon computes the vertices and stores them as points. Draw closes
 * those points into a filled polygon and, for the two triangle kinds, adds the circles chosen in
 * figureFlags_. The selection, handles and the angle and side labels come from the vertex helpers,
 * and the kind and fill follow the base fields in the record.
 */
#include "PenNodeTriFigure.h"

#include "BaseHelpers.h"
#include "Clock.h"
#include "DataStream.h"
#include "DrawingAdapter.h"
#include "FigureFill.h"
#include "Geometry.h"
#include "IntRange.h"
#include "PenNodeType.h"
#include "VertexHandles.h"

#include <QPainterPath>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Vertices of the polygon of a kind in l, t, r, b (64-bit so huge rectangles cannot wrap).
std::vector<PointI> PolygonVertices(int kind, int64_t l, int64_t t, int64_t r, int64_t b)
{
    // W and H are the box's size in 64 bits, and most kinds place vertices at halves, quarters or
    // thirds of them; e.g. l = 0, t = 0, r = 100, b = 60 give the right arrow (0, 15), (75, 15),
    // (75, 0), (100, 30), (75, 60), (75, 45), (0, 45).
    const int64_t W = r - l, H = b - t;
    auto P = [](int64_t x, int64_t y) { return PointI(ClampToInt(x), ClampToInt(y)); };
    switch (kind) {
    // The apex is at the middle of the top edge and the base runs along the bottom.
    case PenNode_TriFigure::IsoscelesTriangle: return {P((l + r) / 2, t), P(r, b), P(l, b)};
    case PenNode_TriFigure::RightTriangle: return {P(l, t), P(r, b), P(l, b)};
    case PenNode_TriFigure::Rectangle: return {P(l, t), P(r, t), P(r, b), P(l, b)};
    case PenNode_TriFigure::Star:
    case PenNode_TriFigure::Pentagon:
    case PenNode_TriFigure::Hexagon: {
        // These three kinds sit on a circle in the square of the longer side, anchored at the
        // top-left corner; for l = 0, t = 0, r = 100, b = 60, s is 100 and the centre is (50, 50),
        // so the figure reaches below b.
        const int64_t s = std::max(W, H);
        const int64_t rho = s / 2;
        const double cx = double(l + rho), cy = double(t + rho);
        auto at = [&](double theta) { return PointI(TruncToInt(cx + std::cos(theta) * double(rho)), TruncToInt(cy + std::sin(theta) * double(rho))); };
        if (kind == PenNode_TriFigure::Hexagon) {
            std::vector<PointI> q;
            // Six points at equal angular steps starting from angle 0.
            for (int k = 0; k < 6; ++k)
                q.push_back(at(k * 1.0473333333333332));
            return q;
        }
        std::vector<PointI> p;
        // Five points at equal angular steps starting from a fixed offset; the star reuses them.
        for (int k = 0; k < 5; ++k)
            p.push_back(at(k * 1.2568 - 1.571));
        if (kind == PenNode_TriFigure::Pentagon)
            return p;
        // The star joins every second pentagon point (3, 0, 2, 4, 1), so its edges cross.
        return {p[3], p[0], p[2], p[4], p[1]};
    }
    case PenNode_TriFigure::Rhombus: return {P(l + W / 2, t), P(r, t + H / 2), P(l + W / 2, b), P(l, t + H / 2)};
    case PenNode_TriFigure::ArrowRight:
        return {P(l, t + H / 4), P(r - W / 4, t + H / 4), P(r - W / 4, t), P(r, t + H / 2), P(r - W / 4, b),
                P(r - W / 4, b - H / 4), P(l, b - H / 4)};
    case PenNode_TriFigure::DoubleArrow:
        return {P(l, t + H / 2), P(l + W / 4, t), P(l + W / 4, t + H / 4), P(r - W / 4, t + H / 4), P(r - W / 4, t),
                P(r, t + H / 2), P(r - W / 4, b), P(r - W / 4, b - H / 4), P(l + W / 4, b - H / 4), P(l + W / 4, b)};
    case PenNode_TriFigure::Parallelogram: return {P(l + W / 3, t), P(r, t), P(r - W / 3, b), P(l, b)};
    // An unknown kind has no vertices.
    default: return {};
    }
}

} // namespace

PenNode_TriFigure::PenNode_TriFigure()
{
    SetTypeTag(PenNodeType::TriFigure);
}

PenNode_TriFigure::PenNode_TriFigure(const PenNode_TriFigure& o)
    : PenNode(o),
      kind_(o.kind_),
      fillColor_(o.fillColor_),
      fillImage_(CopyOf(o.fillImage_))
{
}

std::unique_ptr<PenNode> PenNode_TriFigure::Clone() const
{
    return std::make_unique<PenNode_TriFigure>(*this);
}

void PenNode_TriFigure::RecalcBounds()
{
    if (points_.empty())
        return;
    PenNode::RecalcBounds();
    bounds_ = PadRect(bounds_.X, bounds_.Y, bounds_.Width, bounds_.Height, 5);
}

void PenNode_TriFigure::BuildPolygon(const RectLTRB& rect)
{
    // The bounds are set first; a kind outside the range keeps its old points and gets only these
    // bounds.
    SetBounds(rect);
    if (kind_ < IsoscelesTriangle || kind_ > Parallelogram)
        return;
    if (kind_ == Star || kind_ == Pentagon || kind_ == Hexagon) {
        // Star, pentagon and hexagon occupy the square of the longer side, so the bounds become
        // that side plus 10 in both directions, matching the square PolygonVertices uses.
        const int64_t s = std::max(int64_t(rect.right) - rect.left, int64_t(rect.bottom) - rect.top);
        bounds_.Width = bounds_.Height = ClampToInt(s + 10);
    }
    const std::vector<PointI> v = PolygonVertices(kind_, rect.left, rect.top, rect.right, rect.bottom);
    points_.clear();
    // All vertices share one tick.
    const int tick = int(Tick());
    for (const PointI& p : v)
        points_.emplace_back(p.x, p.y, 1, tick);
}

void PenNode_TriFigure::SetProperty(int id, const std::vector<void*>& args)
{
    if (args.size() != 1 || !args[0])
        return;
    // The kind must arrive before the rectangle, because BuildPolygon reads kind_ when id 15
    // comes. The base SetProperty is not called.
    if (id == 13)
        kind_ = *static_cast<const int*>(args[0]);
    else if (id == 15)
        BuildPolygon(*static_cast<const RectLTRB*>(args[0]));
}

void PenNode_TriFigure::SetFillImage(const QImage* image)
{
    // A null image keeps the current fill. A new image also keeps the fill colour, unlike
    // SetFillColor, which drops the image.
    if (!image)
        return;
    fillImage_ = std::make_unique<QImage>(*image);
}

void PenNode_TriFigure::SetFillColor(Color c)
{
    fillColor_ = c;
    fillImage_.reset();
}

void PenNode_TriFigure::SetAlpha(uint8_t alpha)
{
    PenNode::SetAlpha(alpha);
    // The fill colour and the image get the same alpha as the outline.
    SetFillAlpha(fillColor_, fillImage_.get(), alpha);
}

QRectF PenNode_TriFigure::InscribedCircle() const
{
    // Only the first three points count; with fewer, the rectangle is empty and
    // DrawTriangleCircles skips it.
    if (points_.size() < 3)
        return {};
    QRectF r;
    Incenter(PointI(points_[0].x, points_[0].y), PointI(points_[1].x, points_[1].y),
             PointI(points_[2].x, points_[2].y), r);
    return r.normalized();
}

QRectF PenNode_TriFigure::CircumscribedCircle() const
{
    if (points_.size() < 3)
        return {};
    QRectF r;
    Circumcenter(PointI(points_[0].x, points_[0].y), PointI(points_[1].x, points_[1].y),
                 PointI(points_[2].x, points_[2].y), r);
    return r.normalized();
}

void PenNode_TriFigure::Draw(QPainter& dc)
{
    // Fewer than two points give no polygon to draw.
    if (state_ == StateHidden || points_.size() < 2)
        return;
    DrawWithSelection(dc, SelectionLayer::OnTop, [&] {
        const std::vector<QPointF> pts = TransformedPointsF();
        QPainterPath path;
        path.addPolygon(QPolygonF(QList<QPointF>(pts.begin(), pts.end())));
        path.closeSubpath();
        // The fill is laid out within the bounding box of the transformed frame.
        DrawOutlineAndFill(dc, path, TransformedFrame().boundingRect(), color_, penWidth_, fillColor_,
                           fillImage_.get());
        if (kind_ == IsoscelesTriangle || kind_ == RightTriangle)
            DrawTriangleCircles(dc);
    });
}

void PenNode_TriFigure::DrawTriangleCircles(QPainter& dc)
{
    drawing::PenSpec pen;
    pen.color = color_;
    pen.width = penWidth_;
    pen.dash = drawing::DashStyle::Dash;
    const QTransform m = matrix_->toQTransform();
    for (int bit = 0; bit < 2; ++bit) {
        // Bit 0 of figureFlags_ asks for the inscribed circle and bit 1 for the circumscribed one;
        // both can show at once.
        if (!(figureFlags_ & (1 << bit)))
            continue;
        const QRectF circle = bit == 0 ? InscribedCircle() : CircumscribedCircle();
        // An empty rectangle or a non-finite width from the helpers is skipped rather than drawn.
        if (circle.isEmpty() || !std::isfinite(circle.width()))
            continue;
        QPainterPath c;
        c.addEllipse(circle);
        // The circles are computed from untransformed points, so they are mapped by the matrix
        // like the polygon.
        drawing::DrawPath(dc, m.map(c), pen);
    }
}

std::vector<PenNode_TriFigure::Label> PenNode_TriFigure::Labels() const
{
    std::vector<Label> out;
    const std::vector<QPointF> pts = TransformedPointsF();
    const size_t n = pts.size();
    if (n == 0)
        return out;
    for (size_t i = 0; i < n; ++i) {
        // Neighbours wrap around, so vertex 0 is measured between the last vertex and vertex 1.
        const QPointF prev = pts[(i + n - 1) % n], next = pts[(i + 1) % n];
        double a = std::fabs(double(AngleAtVertexF(prev, pts[i], next)));
        // The angle is folded into 0 to 180; e.g. a signed -270 becomes 270 and then 90.
        if (a > 180.0)
            a = 360.0 - a;
        out.push_back({pts[i], a});
    }
    // Side lengths are appended after all the angles.
    vertex::AddSideLabels(out, pts, 4.0);
    return out;
}

void PenNode_TriFigure::DrawSelection(QPainter& dc)
{
    vertex::DrawSelection(dc, *this, Labels());
}

int PenNode_TriFigure::HitTestHandle(int x, int y)
{
    return vertex::HitTestHandle(*this, x, y);
}

void PenNode_TriFigure::DragHandle(int x1, int y1, int x2, int y2)
{
    vertex::DragHandle(*this, x1, y1, x2, y2);
}

void PenNode_TriFigure::Save(DataStream& ds)
{
    PenNode::Save(ds);
    // LoadKindAndFill reads back the same layout in the same order.
    SaveKindAndFill(ds, kind_, fillColor_, fillImage_.get());
}

void PenNode_TriFigure::Load(DataStream& ds)
{
    PenNode::Load(ds);
    LoadKindAndFill(ds, kind_, fillColor_, fillImage_);
}
