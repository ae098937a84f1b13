/*
 * PenNode_SubjectFigure is a fixed figure whose outline a subclass builds from its kind, its
 * bounds and its own inputs. TransformedPath keeps the last transformed outline and reuses it only
 * while kind, bounds, inputs and matrix are all unchanged. Edge handles 100 to 103 sit on the
 * midpoints of the transformed frame and keep the least side when dragged. Handles from 104 on are
 * left to the subclass through PartHandleRect, DragPart and DrawPartHandles. Draw narrows the
 * build to the visible area, strokes the outline in the figure's pen and lets DrawInside paint
 * over it.
 */
#include "SubjectFigure.h"

#include "IntRange.h"
#include "VertexHandles.h"

#include <QPainter>

#include <algorithm>

using namespace subject;

PenNode_SubjectFigure::PenNode_SubjectFigure(int typeTag, int kind, int leastSide, bool shiftedTop)
    : leastSide_(leastSide), shiftedTop_(shiftedTop)
{
    SetTypeTag(typeTag);
    kind_ = kind;
    penWidth_ = 1.0f;
}

// built_ is left out of the initialiser list, so the copy starts with no stored outline.
PenNode_SubjectFigure::PenNode_SubjectFigure(const PenNode_SubjectFigure& o)
    : PenNode_FixFigure(o), leastSide_(o.leastSide_), shiftedTop_(o.shiftedTop_)
{
}

void PenNode_SubjectFigure::Load(DataStream& ds)
{
    // Dropped before the base reads, since the loaded kind and bounds may differ from those the
    // stored outline was built from.
    built_.valid = false;
    PenNode_FixFigure::Load(ds);
}

void PenNode_SubjectFigure::SetFigureRect(int left, int top, int right, int bottom)
{
    // The figure's own points follow the rectangle, even where the bounds stay.
    Touch();
    PenNode_FixFigure::SetFigureRect(left, top, right, bottom);
    // Only width and height grow: with a least side of 40, a 30-wide rectangle becomes 40 wide
    // with the same left edge.
    bounds_.Width = std::max(bounds_.Width, leastSide_);
    bounds_.Height = std::max(bounds_.Height, leastSide_);
}

QPoint PenNode_SubjectFigure::OnScreen(PointI p) const
{
    return Truncated(matrix_->toQTransform().map(QPointF(p.x, p.y)));
}

RectLTRB PenNode_SubjectFigure::GetHandleRect(int code, int size)
{
    // For the top edge, code - HandleLeft is 1. Codes outside 100 to 103, including those below
    // 100, are left to the subclass.
    if (shiftedTop_ && code == HandleTop)
        return vertex::TopEdgeHandleSquare(*this, EdgeMidpoint(*this, code - HandleLeft), size);
    if (code >= HandleLeft && code <= HandleBottom)
        return HandleSquare(EdgeMidpoint(*this, code - HandleLeft), size);
    return PartHandleRect(code, size);
}

QPainterPath PenNode_SubjectFigure::TransformedPath()
{
    std::vector<int64_t> inputs;
    // keep is false for figures whose build is not repeatable; their outline is never reused.
    const bool keep = BuildInputs(inputs);
    if (keep && built_.valid && built_.kind == kind_ && built_.bounds == bounds_ && built_.inputs == inputs &&
        built_.matrix == *matrix_)
        return built_.path;
    // Kind and bounds are copied before the build, because BuildPath may change them.
    const int kind = kind_;
    const RectXYWH bounds = bounds_;
    PathBuilder builder;
    BuildPath(builder);
    QPainterPath path = matrix_->toQTransform().map(builder.path());
    std::vector<int64_t> after;
    // The outline is stored only if the build left kind, bounds and inputs as it found them;
    // otherwise the next draw would start from other values.
    built_.valid = keep && BuildInputs(after) && after == inputs && kind_ == kind && bounds_ == bounds;
    if (built_.valid) {
        built_.kind = kind;
        built_.bounds = bounds;
        built_.inputs = std::move(inputs);
        built_.matrix = *matrix_;
        built_.path = path;
    } else {
        built_.path = QPainterPath();
    }
    return path;
}

void PenNode_SubjectFigure::Draw(QPainter& dc)
{
    if (state_ == StateHidden)
        return;
    // Scales far wider than the page are built only where they show.
    SetBuildView(ViewOn(dc));
    const QPainterPath path = TransformedPath();
    // Cleared at once, so builds made outside Draw are not narrowed to this painter's view.
    SetBuildView(std::nullopt);
    // The outline is stroked first, and DrawInside then paints over it, both within the selection
    // layering.
    DrawWithSelection(dc, SelectionLayer::Beneath, [&] {
        drawing::PenSpec pen;
        pen.color = color_;
        pen.width = penWidth_;
        drawing::DrawPath(dc, path, pen);
        DrawInside(dc, path);
    });
}

void PenNode_SubjectFigure::DrawEdgeHandles(QPainter& dc)
{
    for (int code = HandleLeft; code <= HandleBottom; ++code)
        DrawHandle(dc, GetHandleRect(code, kHandleSize));
}

void PenNode_SubjectFigure::DrawSelection(QPainter& dc)
{
    PenNode::DrawSelection(dc);
    // A locked figure shows the base frame but offers no handles to drag.
    if (lock_)
        return;
    dc.save();
    drawing::SetHighQuality(dc);
    DrawEdgeHandles(dc);
    DrawPartHandles(dc);
    dc.restore();
}

int PenNode_SubjectFigure::HitTestHandle(int x, int y)
{
    if (state_ != StateHidden) {
        const int last = LastHandle();
        // The first code from 100 up to LastHandle whose square holds the point wins; a hidden
        // figure or a miss falls through to the base.
        for (int code = HandleLeft; code <= last; ++code)
            if (GetHandleRect(code, kHandleSize).PtInRect(PointI(x, y)))
                return code;
    }
    return PenNode_FixFigure::HitTestHandle(x, y);
}

void PenNode_SubjectFigure::DragHandle(int x0, int y0, int x1, int y1)
{
    // Pictures of the page drawn before the drag are not reused after it.
    Touch();
    // The differences are taken in 64 bits: x1 = INT_MAX and x0 = INT_MIN would overflow int.
    const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    const int64_t X = bounds_.X, Y = bounds_.Y, W = bounds_.Width, H = bounds_.Height, least = leastSide_;
    bool moved = false;
    switch (handleCode_) {
    case HandleLeft:
        // The left edge moves only while it stays more than least short of the right edge. With X
        // = 0, W = 100 and least = 20, dx = 70 gives X = 70 and W = 30. dx = 85 fails the test,
        // and nothing moves.
        if ((moved = X + dx < X + W - least)) {
            bounds_.X = ClampToInt(X + dx);
            bounds_.Width = ClampToInt(W - dx);
        }
        break;
    case HandleTop:
        if ((moved = Y + dy < Y + H - least)) {
            bounds_.Y = ClampToInt(Y + dy);
            bounds_.Height = ClampToInt(H - dy);
        }
        break;
    case HandleRight:
        // The right and bottom edges move only their size, and only while it stays above least.
        if ((moved = W + dx > least))
            bounds_.Width = ClampToInt(W + dx);
        break;
    case HandleBottom:
        if ((moved = H + dy > least))
            bounds_.Height = ClampToInt(H + dy);
        break;
    default:
        // Part drags leave moved false, so EdgeMoved runs only for the four edges.
        if (handleCode_ >= HandleAdjust)
            DragPart(handleCode_, dx, dy);
        break;
    }
    if (moved)
        EdgeMoved(handleCode_);
    // The base's drag runs after every case, whichever handle was held.
    PenNode_FixFigure::DragHandle(x0, y0, x1, y1);
}
