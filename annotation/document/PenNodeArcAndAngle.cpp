/*
 * Draws an arc, a sector or an angle in the square taken from the figure's inset bounds, with two
 * handles that turn its ends. ComputeGeometry turns the bounds and angles into that square, its
 * centre and the two end points. BuildPath, handle lookup, hit testing and dragging all start from
 * it, and handle positions are then mapped by the matrix onto the page. Sweep keeps every use of
 * the angles within one turn. A selected angle also shows a red mark and its value, placed by
 * AngleLabelBox.
 */
#include "PenNodeArcAndAngle.h"

#include "DataStream.h"
#include "DrawingAdapter.h"
#include "Geometry.h"
#include "IntRange.h"
#include "PenNodeType.h"
#include "VertexHandles.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr double kDegToRad = 0.01745328;

// Turns NaN and infinities into 0 so an angle read from a file still gives a drawable figure.
float Finite(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

} // namespace

PenNode_ArcAndAngle::PenNode_ArcAndAngle()
{
    SetTypeTag(PenNodeType::ArcAndAngle);
}

PenNode_ArcAndAngle::PenNode_ArcAndAngle(const PenNode_ArcAndAngle& o)
    : PenNode_FixFigure(o), startAngle_(o.startAngle_), endAngle_(o.endAngle_)
{
}

std::unique_ptr<PenNode> PenNode_ArcAndAngle::Clone() const
{
    return std::make_unique<PenNode_ArcAndAngle>(*this);
}

void PenNode_ArcAndAngle::SetAngles(float start, float end)
{
    startAngle_ = start;
    endAngle_ = end;
}

float PenNode_ArcAndAngle::Sweep() const
{
    // fmod instead of repeated subtraction: angles from a file may be huge.
    float sweep = Finite(Finite(endAngle_) - Finite(startAngle_));
    // Only sweeps beyond a full turn are reduced: 400 becomes 40, and 720 gives 360 rather than 0
    // so the figure stays a full circle; -360 to 360 is kept as is.
    if (sweep > 360.0f) {
        sweep = std::fmod(sweep, 360.0f);
        if (sweep == 0.0f)
            sweep = 360.0f;
    } else if (sweep < -360.0f) {
        sweep = std::fmod(sweep, 360.0f);
        if (sweep == 0.0f)
            sweep = -360.0f;
    }
    return sweep;
}

bool PenNode_ArcAndAngle::ComputeGeometry(Geometry& g)
{
    const std::optional<OutlineBox> box = SquaredInsetBounds();
    if (!box)
        return false;
    const int64_t left = box->left, top = box->top, s = box->Width();
    g.square = QRectF(double(left), double(top), double(s), double(s));
    // Integer centre: left 10 and side 101 give (20 + 101) / 2 = 60, and the radius below is 101 /
    // 2 = 50.
    g.centre = PointI(ClampToInt((2 * left + s) / 2), ClampToInt((2 * top + s) / 2));
    const double r = double(s / 2);
    const double start = Finite(startAngle_);
    // Uses the reduced sweep, not the stored end: start 0 and end 400 put the end point at 40
    // degrees.
    const double end = start + Sweep();
    // y grows downwards, so positive angles turn from the right towards the bottom; 0 degrees
    // gives (centre.x + r, centre.y).
    auto at = [&](double deg) {
        return PointI(ClampToInt(int64_t(g.centre.x) + TruncToInt(std::cos(deg * kDegToRad) * r)),
                      ClampToInt(int64_t(g.centre.y) + TruncToInt(std::sin(deg * kDegToRad) * r)));
    };
    g.startPoint = at(start);
    g.endPoint = at(end);
    return true;
}

void PenNode_ArcAndAngle::BuildPath(PathBuilder& path)
{
    // Cleared first so a node without a square, or of an unknown kind, ends with an empty path
    // rather than an old one.
    path.Reset();
    Geometry g;
    if (!ComputeGeometry(g))
        return;
    const double start = Finite(startAngle_);
    const double sweep = Sweep();
    const QPointF c = g.centre.toQPointF();
    switch (kind_) {
    case Arc:
        path.AddArc(g.square, start, sweep);
        break;
    case Sector:
        path.AddLine(c, g.startPoint.toQPointF());
        path.AddArc(g.square, start, sweep);
        path.AddLine(g.endPoint.toQPointF(), c);
        path.CloseFigure();
        break;
    case Angle:
        path.AddLine(c, g.startPoint.toQPointF());
        path.AddLine(c, g.endPoint.toQPointF());
        break;
    default:
        break;
    }
}

bool PenNode_ArcAndAngle::GetHandlePoints(QPointF& start, QPointF& end, QPointF& vertexPoint)
{
    Geometry g;
    if (kind_ < Arc || kind_ > Angle || !ComputeGeometry(g))
        return false;
    // The geometry is in the node's own coordinates; the matrix puts all three points where page
    // hit tests and drawing use them.
    start = matrix_->Map(g.startPoint.toQPointF());
    end = matrix_->Map(g.endPoint.toQPointF());
    vertexPoint = matrix_->Map(g.centre.toQPointF());
    return true;
}

int PenNode_ArcAndAngle::HitTestHandle(int x, int y)
{
    if (state_ == StateHidden)
        return HandleNone;
    QPointF s, e, v;
    if (GetHandlePoints(s, e, v)) {
        // Start is tested first, so where both handles coincide (a sweep of 0 or 360) the start
        // handle wins.
        if (vertex::HandleSquare(s, kAngleHandleSize).PtInRect(PointI(x, y)))
            return StartHandle;
        if (vertex::HandleSquare(e, kAngleHandleSize).PtInRect(PointI(x, y)))
            return EndHandle;
    }
    return PenNode_FixFigure::HitTestHandle(x, y);
}

void PenNode_ArcAndAngle::DragHandle(int x1, int y1, int x2, int y2)
{
    if (handleCode_ != StartHandle && handleCode_ != EndHandle) {
        PenNode_FixFigure::DragHandle(x1, y1, x2, y2);
        return;
    }
    QPointF s, e, v;
    if (!GetHandlePoints(s, e, v))
        return;
    QPointF centre = v;
    // An arc turns about the point GetFramePoint gives for 4 rather than about the vertex.
    if (kind_ == Arc)
        GetFramePoint(centre, 4);
    const QPointF handle = handleCode_ == StartHandle ? s : e;
    auto round = [](QPointF p) { return PointI(TruncToInt(std::round(p.x())), TruncToInt(std::round(p.y()))); };
    // Only (x2, y2) counts: the turn is the angle at the pivot from the handle's place to the
    // pointer, added to the stored angle; a non-finite angle restarts from 0.
    const float turn = AngleAtVertex(round(handle), round(centre), PointI(x2, y2));
    if (handleCode_ == StartHandle)
        startAngle_ = Finite(startAngle_) + turn;
    else
        endAngle_ = Finite(endAngle_) + turn;
}

void PenNode_ArcAndAngle::DrawSelection(QPainter& dc)
{
    dc.save();
    drawing::SetHighQuality(dc);
    QPointF s, e, v;
    const bool handles = GetHandlePoints(s, e, v);
    if (handles) {
        vertex::DrawRoundHandle(dc, vertex::HandleSquare(s, kAngleHandleSize));
        vertex::DrawRoundHandle(dc, vertex::HandleSquare(e, kAngleHandleSize));
    }
    PenNode_FixFigure::DrawSelection(dc);
    if (handles && kind_ == Angle) {
        // The mark ignores the matrix's scale and turn: it sits on the vertex as drawn.
        PathBuilder mark;
        mark.AddArc(QRectF(v.x() - 25, v.y() - 25, 50, 50), Finite(startAngle_), Sweep());
        dc.setPen(QPen(QColor(255, 0, 0), 1.0));
        dc.setBrush(Qt::NoBrush);
        dc.drawPath(mark.path());
        vertex::DrawLabel(dc, AngleLabelBox(v).topLeft(), std::fabs(double(Sweep())));
    }
    dc.restore();
}

QRectF PenNode_ArcAndAngle::AngleLabelBox(QPointF v) const
{
    // Between the arms, just outside the mark, so that no arm crosses the value.
    const double value = std::fabs(double(Sweep()));
    const QRectF box = vertex::LabelBox(QPointF(), value);
    const double start = double(Finite(startAngle_)) * M_PI / 180.0;
    const double end = start + double(Sweep()) * M_PI / 180.0;
    const double middle = (start + end) / 2;
    const QPointF towards(std::cos(middle), std::sin(middle));
    const QPointF arms[] = {QPointF(std::cos(start), std::sin(start)), QPointF(std::cos(end), std::sin(end))};
    // A little room around the value: the arms are drawn between whole pixels.
    auto crossed = [&](const QRectF& r, double length) {
        const QRectF room = r.adjusted(-3, -3, 3, 3);
        for (const QPointF& arm : arms)
            for (double d = 0; d <= length + 3; d += 1.0)
                if (room.contains(v + arm * d))
                    return true;
        return false;
    };
    // Further out along the middle until the arms no longer cross it (a narrow angle).
    const double half = std::hypot(box.width(), box.height()) / 2;
    // Starts just past the mark: 25 for its radius, half the label's diagonal so no corner reaches
    // back in, and 2 more; a 40 by 20 label gives about 49.4.
    double reach = 25.0 + half + 2;
    QRectF placed = box.translated(v + towards * reach - box.center());
    // Moves 4 pixels further per try, at most 60 tries, so an arm lying on the bisector (a sweep
    // of 0) still ends the loop.
    for (int i = 0; i < 60 && crossed(placed, reach + half); ++i) {
        reach += 4.0;
        placed = box.translated(v + towards * reach - box.center());
    }
    return placed;
}

void PenNode_ArcAndAngle::Save(DataStream& ds)
{
    PenNode_FixFigure::Save(ds);
    ds.WriteFloat(startAngle_);
    ds.WriteFloat(endAngle_);
}

void PenNode_ArcAndAngle::Load(DataStream& ds)
{
    PenNode_FixFigure::Load(ds);
    ds.ReadFloat(startAngle_);
    ds.ReadFloat(endAngle_);
}

void PenNode_ArcAndAngle::SetProperty(int id, const std::vector<void*>& args)
{
    // Both pointers must be non-null; the base is given id 14 too, as it is every id.
    if (id == 14 && args.size() == 2 && args[0] && args[1])
        SetAngles(*static_cast<const float*>(args[0]), *static_cast<const float*>(args[1]));
    PenNode_FixFigure::SetProperty(id, args);
}
