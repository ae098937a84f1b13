/*
 * Turns a finished pen stroke into a simple figure. RecogniseShape, reached through property 7,
 * classifies the stroke's points with the shape-recognition helpers, replaces them with the
 * figure's defining points and records the kind. ShapePath reads the points back according to that
 * kind, and Draw strokes the result with a plain pen. The kind follows the curve's own fields in
 * the record and is read back in the same order.
 */
#include "PenNodeIntelligence.h"

#include "Clock.h"
#include "DataStream.h"
#include "PenNodeType.h"
#include "ShapeRecognition.h"

PenNode_Intelligence::PenNode_Intelligence()
{
    SetTypeTag(PenNodeType::Intelligence);
}

PenNode_Intelligence::PenNode_Intelligence(const PenNode_Intelligence& o) : PenNode_Curve(o), shapeKind_(o.shapeKind_) {}

std::unique_ptr<PenNode> PenNode_Intelligence::Clone() const
{
    return std::make_unique<PenNode_Intelligence>(*this);
}

void PenNode_Intelligence::Save(DataStream& ds)
{
    PenNode_Curve::Save(ds);
    ds.WriteInt(shapeKind_);
}

void PenNode_Intelligence::Load(DataStream& ds)
{
    PenNode_Curve::Load(ds);
    ds.ReadInt(shapeKind_);
}

void PenNode_Intelligence::SetProperty(int id, const std::vector<void*>& args)
{
    (void)args;
    // The base SetProperty is not called, so the base ids have no effect on this object.
    if (id == 7)
        RecogniseShape();
}

void PenNode_Intelligence::RecogniseShape()
{
    // Runs once only: after the first recognition the points are already the figure's defining
    // points, and classifying them again would treat them as a new stroke.
    if (shapeKind_ != ShapeNone)
        return;
    std::vector<PointI> p;
    p.reserve(points_.size());
    for (const auto& q : points_)
        p.emplace_back(q.x, q.y);

    std::vector<PointI> result;
    int kind = ShapeNone;
    // A closed stroke is tried as a polygon first and falls back to a simplified polyline; an open
    // one is tried as a straight line, then as a polyline. If every test fails, the stroke keeps
    // its points and its kind.
    if (shape::IsClosedStroke(p)) {
        const shape::CornerCode code = shape::FindPolygonCorners(p, result);
        if (code != shape::NoCorners && !result.empty()) {
            // Indexed by the corner code, so code 0 maps to no shape.
            static constexpr int kFromCode[] = {ShapeNone, ShapeTriangle, ShapeRectangle, ShapeCircle, ShapeEllipse};
            kind = kFromCode[code];
        } else if (shape::SimplifyPolyline(p, result)) {
            kind = ShapePolyline;
        }
    } else if (shape::FitLine(p, result)) {
        kind = ShapeLine;
    } else if (shape::SimplifyPolyline(p, result)) {
        kind = ShapePolyline;
    }
    if (kind == ShapeNone)
        return;
    points_.clear();
    shapeKind_ = kind;
    // The base AddPointXY adds each defining point with flag 1 and a fresh tick.
    for (const PointI& q : result)
        PenNode::AddPointXY(q.x, q.y, 1, int(Tick()));
}

QPainterPath PenNode_Intelligence::ShapePath() const
{
    QPainterPath path;
    const size_t n = points_.size();
    // With fewer than two points no kind has enough to draw, so the path stays empty.
    if (n < 2)
        return path;
    auto pt = [this](size_t i) { return QPointF(points_[i].x, points_[i].y); };
    switch (shapeKind_) {
    case ShapeNone:
    case ShapePolyline:
    case ShapeTriangle:
    case ShapePolygon:
        path.moveTo(pt(0));
        for (size_t i = 1; i < n; ++i)
            path.lineTo(pt(i));
        if (shapeKind_ == ShapeTriangle || shapeKind_ == ShapePolygon)
            path.closeSubpath();
        break;
    case ShapeRectangle:
    case ShapeCircle:
    case ShapeEllipse: {
        // The two stored points are opposite corners and the size may be negative, so the ellipse
        // uses the normalized box; e.g. points (100, 80) and (20, 40) give a box at (20, 40), 80
        // by 40.
        const QRectF r(pt(0), QSizeF(double(points_[1].x) - points_[0].x, double(points_[1].y) - points_[0].y));
        if (shapeKind_ == ShapeRectangle)
            path.addRect(r);
        else
            path.addEllipse(r.normalized());
        break;
    }
    case ShapeLine:
        path.moveTo(pt(0));
        path.lineTo(pt(1));
        break;
    default:
        return path;
    }
    // Points are stored untransformed; the matrix takes the figure to page coordinates.
    return matrix_->toQTransform().map(path);
}

void PenNode_Intelligence::Draw(QPainter& dc)
{
    DrawStroke(dc, [&] {
        // A plain pen: the stroke's line style does not apply to the recognised figure.
        drawing::PenSpec pen;
        pen.color = color_;
        pen.width = penWidth_;
        drawing::DrawPath(dc, ShapePath(), pen);
    });
}
