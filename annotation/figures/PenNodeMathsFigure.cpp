/*
 * Builds the ready-made maths figures as paths, redrawn from the rectangle each time: plane or
 * spatial axes with arrows, labels and evenly spaced ticks, or a one-period wave made of two
 * Béziers. Setting the rectangle puts the origin in the centre and the unit mark 40 pixels to its
 * right. Building the axes then forces the unit mark onto the x axis and sets hasHandleLine_,
 * which gates every origin and unit handle query below. Edge moves and drags keep the two points
 * inside the bounds. Save and Load write and read the origin, then the unit, after the base
 * record.
 */
#include "PenNodeMathsFigure.h"

#include "DataStream.h"
#include "IntRange.h"
#include "PathBuilder.h"
#include "PenNodeType.h"
#include "MathsFigureParts.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kLabelSize = 11.0f;
// More ticks on one half-axis than any board shows are not drawn.
constexpr int64_t kMaxTicks = 4096;

// The smallest k with k * step >= distance (step > 0), at least 1: the first tick from the
// origin that lies inside the figure, however far away a stored origin is.
int64_t firstStep(int64_t distance, int64_t step)
{
    // A zero or negative distance means the origin already lies inside the figure on that side, so
    // the first tick is one step away.
    if (distance <= step)
        return 1;
    // Ceiling division: distance 130 and step 40 give (130 + 39) / 40 = 4, and 4 × 40 = 160 ≥ 130
    // while 3 × 40 = 120 falls short.
    return (distance + step - 1) / step;
}

} // namespace

PenNode_MathsFigure::PenNode_MathsFigure() : PenNode_MathsBase(PenNodeType::MathsFigure, PlaneAxes) {}

PenNode_MathsFigure::PenNode_MathsFigure(const PenNode_MathsFigure& o)
    : PenNode_MathsBase(o), origin_(o.origin_), unit_(o.unit_)
{
}

std::unique_ptr<PenNode> PenNode_MathsFigure::Clone() const
{
    return std::make_unique<PenNode_MathsFigure>(*this);
}

void PenNode_MathsFigure::SetFigureRect(int left, int top, int right, int bottom)
{
    PenNode_MathsBase::SetFigureRect(left, top, right, bottom);
    if (IsAxes()) {
        // X + W/2 is computed in 64 bits so doubling X cannot overflow before ClampToInt narrows
        // it; X = 100, W = 200 gives 200. Only x of the unit is set here, because BuildAxes moves
        // its y onto the axis.
        origin_ = PointI(ClampToInt((int64_t(bounds_.X) * 2 + bounds_.Width) / 2),
                         ClampToInt((int64_t(bounds_.Y) * 2 + bounds_.Height) / 2));
        unit_.x = ClampToInt(int64_t(origin_.x) + 40);
    }
    Touch();
}

void PenNode_MathsFigure::EdgeMoved()
{
    const int64_t left = bounds_.X, top = bounds_.Y;
    const int64_t right = left + bounds_.Width, bottom = top + bounds_.Height;
    // A point still at (0, 0) counts as not set and is left alone. Each coordinate is checked
    // against the full bounds, not the 5-pixel inset that DragPart uses.
    for (PointI* p : {&origin_, &unit_}) {
        if (p->x == 0 && p->y == 0)
            continue;
        if (p->x > right || p->x < left)
            p->x = ClampToInt((left + right) / 2);
        if (p->y > bottom || p->y < top)
            p->y = ClampToInt((top + bottom) / 2);
    }
}

void PenNode_MathsFigure::BuildPath(PathBuilder& path)
{
    path.Reset();
    // The working rectangle is inset 5 pixels from the bounds and kept in 64 bits so that the sums
    // cannot overflow.
    const int64_t L = int64_t(bounds_.X) + 5, T = int64_t(bounds_.Y) + 5;
    const int64_t R = int64_t(bounds_.X) + bounds_.Width - 5, B = int64_t(bounds_.Y) + bounds_.Height - 5;
    // Cleared on every build, so only the axes kinds, through BuildAxes, expose origin and unit
    // handles. The waves and unknown kinds leave the path empty of handles.
    hasHandleLine_ = false;
    switch (kind_) {
    case PlaneAxes:
    case SpatialAxes:
        BuildAxes(path, L, T, R, B);
        break;
    case WaveUp:
    case WaveDown: {
        const int64_t W = R - L, cx = (L + R) / 2, cy = (T + B) / 2;
        const double up = double(kind_ == WaveUp ? T : B), down = double(kind_ == WaveUp ? B : T);
        // The control points sit an eighth of the width in from each end of a half, using integer
        // division: L = 0, R = 160 gives w8 = 20 and cx = 80.
        const double w8 = double(W / 8);
        // A coordinate beyond 1e9 leaves the path reset and empty.
        for (double v : {double(L), double(T), double(R), double(B)})
            if (std::fabs(v) > 1.0e9)
                return;
        path.StartFigure();
        path.AddBezier(QPointF(L, cy), QPointF(L + w8, up), QPointF(cx - w8, up), QPointF(cx, cy));
        path.AddBezier(QPointF(cx, cy), QPointF(cx + w8, down), QPointF(R - w8, down), QPointF(R, cy));
        path.StartFigure();
        break;
    }
    default:
        break;
    }
}

void PenNode_MathsFigure::BuildAxes(PathBuilder& path, int64_t L, int64_t T, int64_t R, int64_t B)
{
    using mathsfig::AddLabel;
    using mathsfig::AddSegment;
    const int64_t ox = origin_.x, oy = origin_.y;
    // The unit mark lies on the x axis, at least 20 pixels right of the origin.
    unit_.y = origin_.y;
    if (int64_t(unit_.x) < ox + 20)
        unit_.x = ClampToInt(ox + 20);
    hasHandleLine_ = true;
    const int64_t u = std::max<int64_t>(std::llabs(int64_t(unit_.x) - ox), 20);
    const bool plane = kind_ == PlaneAxes;

    auto arrowRight = [&] {
        AddSegment(path, R - 8, oy - 8, R, oy);
        AddSegment(path, R - 8, oy + 8, R, oy);
    };
    auto arrowUp = [&] {
        AddSegment(path, ox - 8, T + 8, ox, T);
        AddSegment(path, ox + 8, T + 8, ox, T);
    };
    // Plane axes cross the whole rectangle. Spatial axes draw only the positive x and y halves
    // from the origin, leaving room for z.
    AddSegment(path, plane ? L : ox, oy, R, oy);
    arrowRight();
    AddSegment(path, ox, T, ox, plane ? B : oy);
    arrowUp();
    AddLabel(path, QStringLiteral("0"), kLabelSize, ox, oy, ox + 20, oy + 20);
    AddLabel(path, QStringLiteral("x"), kLabelSize, R - 30, oy - 20, R - 10, oy);
    if (plane)
        AddLabel(path, QStringLiteral("y"), kLabelSize, ox - 20, T + 5, ox, T + 15);
    else
        AddLabel(path, QStringLiteral("y"), kLabelSize, ox - 20, T + 10, ox, T + 30);

    // Ticks, each loop starting at its first tick inside the figure.
    for (int64_t k = firstStep(L - ox, u), n = 0; ox + k * u < R && n < kMaxTicks; ++k, ++n)
        AddSegment(path, ox + k * u, oy + 2, ox + k * u, oy + 10);
    if (plane) {
        // Leftward ticks count k from the right edge so that ox − k·u ≤ R. Downward ticks are
        // likewise counted from the top edge.
        for (int64_t k = firstStep(ox - R, u), n = 0; ox - k * u > L && n < kMaxTicks; ++k, ++n)
            AddSegment(path, ox - k * u, oy + 2, ox - k * u, oy + 10);
        for (int64_t k = firstStep(T - oy, u), n = 0; oy + k * u < B && n < kMaxTicks; ++k, ++n)
            AddSegment(path, ox + 2, oy + k * u, ox + 10, oy + k * u);
    }
    // For plane axes the upward ticks stop 10 pixels below the top.
    const int64_t yTop = plane ? T + 10 : T;
    for (int64_t k = firstStep(oy - B, u), n = 0; oy - k * u > yTop && n < kMaxTicks; ++k, ++n)
        AddSegment(path, ox + 2, oy - k * u, ox + 10, oy - k * u);
    if (plane)
        return;

    // The z axis runs at 45 degrees toward the lower left, to the nearer edge.
    const int64_t d = std::min(ox - L, B - oy);
    const int64_t zx = ox - d, zy = oy + d;
    AddSegment(path, ox, oy, zx, zy);
    AddSegment(path, zx, zy, zx, zy - 8);
    AddSegment(path, zx, zy, zx + 8, zy);
    AddLabel(path, QStringLiteral("z"), kLabelSize, zx, zy - 30, zx + 20, zy - 10);
    // A step of u/√2 on both axes spaces the z ticks about u apart along the diagonal. u = 40
    // gives k = 28, and because u is at least 20, k is at least 14 and is never zero.
    const int64_t k = int64_t(double(u) / std::sqrt(2.0));
    // Starts at the first i with x no greater than R and y no less than T. The loop ends at the
    // left or bottom edge, or after kMaxTicks ticks.
    const int64_t first = std::max(firstStep(ox - R, k), firstStep(T - oy, k));
    for (int64_t i = first, n = 0; n < kMaxTicks; ++i, ++n) {
        const int64_t x = ox - i * k, y = oy + i * k;
        if (x < L || y > B)
            break;
        AddSegment(path, x, y, x + 8, y + 8);
    }
}

RectLTRB PenNode_MathsFigure::GetHandleRect(int code, int size) const
{
    if (code >= mathsfig::LeftEdge && code <= mathsfig::BottomEdge)
        return mathsfig::EdgeHandleRect(*this, code, size);
    if ((code == OriginHandle || code == UnitHandle) && hasHandleLine_) {
        const PointI p = code == OriginHandle ? origin_ : unit_;
        // The stored point is mapped through the figure's matrix before the square is built around
        // it.
        return mathsfig::PointHandleRect(matrix_->Map(QPointF(p.x, p.y)), size);
    }
    return RectLTRB();
}

std::vector<RectLTRB> PenNode_MathsFigure::ShownPartHandles() const
{
    // Always exactly two entries, origin then unit. A point at (0, 0), or any point before the
    // axes are built, gets an empty rectangle.
    const RectLTRB none;
    const bool originSet = hasHandleLine_ && (origin_.x != 0 || origin_.y != 0);
    const bool unitSet = hasHandleLine_ && (unit_.x != 0 || unit_.y != 0);
    return {originSet ? GetHandleRect(OriginHandle, kHandleSize) : none,
            unitSet ? GetHandleRect(UnitHandle, kHandleSize) : none};
}

int PenNode_MathsFigure::HitPartHandle(int x, int y)
{
    // The origin is tested first, so it wins where the two squares overlap. A return of 0 means no
    // handle was hit.
    if (hasHandleLine_)
        for (int code : {int(OriginHandle), int(UnitHandle)})
            if (GetHandleRect(code, kHandleSize).PtInRect(PointI(x, y)))
                return code;
    return 0;
}

void PenNode_MathsFigure::DragPart(int code, int64_t dx, int64_t dy)
{
    if (code != OriginHandle && code != UnitHandle)
        return;
    PointI& p = code == OriginHandle ? origin_ : unit_;
    const int64_t nx = p.x + dx, ny = p.y + dy;
    // Each axis is accepted or dropped on its own. With X = 100 and W = 200, only x from 106 to
    // 294 is taken, and Touch runs even when both axes are dropped.
    if (nx > int64_t(bounds_.X) + 5 && nx < int64_t(bounds_.X) + bounds_.Width - 5)
        p.x = int(nx);
    if (ny > int64_t(bounds_.Y) + 5 && ny < int64_t(bounds_.Y) + bounds_.Height - 5)
        p.y = int(ny);
    Touch();
}

void PenNode_MathsFigure::Save(DataStream& ds)
{
    PenNode_MathsBase::Save(ds);
    ds.WritePoint(origin_).WritePoint(unit_);
}

void PenNode_MathsFigure::Load(DataStream& ds)
{
    PenNode_MathsBase::Load(ds);
    // The read order must match Save: the base record, then the origin, then the unit.
    ds.ReadPoint(origin_).ReadPoint(unit_);
}
