/*
 * Shared behaviour of the maths figures. On each draw the outline is built fresh into a path and
 * mapped through the node's matrix. Selection adds the menu and the handle circles. Handle hits
 * try the edge handles, then the subclass's own handles, then the base figure's, and drags split
 * between edges and parts the same way. Subclasses supply the path and their parts through the
 * virtual hooks.
 */
#include "MathsFigureBase.h"

#include "IntRange.h"
#include "MathsFigureParts.h"

#include <QPainter>

#include <algorithm>

PenNode_MathsBase::PenNode_MathsBase(int typeTag, int kind)
{
    SetTypeTag(typeTag);
    kind_ = kind;
    penWidth_ = 1.0f;
}

void PenNode_MathsBase::SetFigureRect(int left, int top, int right, int bottom)
{
    PenNode_FixFigure::SetFigureRect(left, top, right, bottom);
    // Applied after the base has set the rectangle, so a side asked for below kMinFigureSize is
    // raised to it while the other side is kept.
    bounds_.Width = std::max(bounds_.Width, mathsfig::kMinFigureSize);
    bounds_.Height = std::max(bounds_.Height, mathsfig::kMinFigureSize);
}

void PenNode_MathsBase::Draw(QPainter& dc)
{
    if (state_ == StateHidden)
        return;
    PathBuilder builder;
    BuildPath(builder);
    const QPainterPath outline = matrix_->toQTransform().map(builder.path());
    DrawWithSelection(dc, SelectionLayer::Beneath, [&] {
        drawing::PenSpec pen;
        pen.color = color_;
        pen.width = OutlineWidth();
        drawing::DrawPath(dc, outline, pen);
    });
}

void PenNode_MathsBase::DrawSelection(QPainter& dc)
{
    dc.save();
    DrawDashedFrame(dc);
    RectLTRB menu;
    mathsfig::DrawMenuCircle(dc, *this, menu);
    DrawMenuMark(dc, menu);
    if (!lock_)
        mathsfig::DrawUnlockedHandles(dc, *this, ShownPartHandles());
    dc.restore();
}

int PenNode_MathsBase::HitTestHandle(int x, int y)
{
    if (state_ == StateHidden)
        return HandleNone;
    if (const int edge = mathsfig::HitEdgeHandle(*this, x, y))
        return edge;
    if (const int part = HitPartHandle(x, y))
        return part;
    return PenNode_FixFigure::HitTestHandle(x, y);
}

void PenNode_MathsBase::DragHandle(int x1, int y1, int x2, int y2)
{
    // The differences are taken in 64 bits because two ints far apart would overflow int. They are
    // clamped only when passed to DragEdge.
    const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
    if (handleCode_ >= mathsfig::LeftEdge && handleCode_ <= mathsfig::BottomEdge) {
        if (mathsfig::DragEdge(bounds_, handleCode_, ClampToInt(dx), ClampToInt(dy))) {
            EdgeMoved();
            Touch();
        }
    } else {
        DragPart(handleCode_, dx, dy);
    }
    // Runs for edge and part drags alike, after the bounds or the parts have changed.
    PenNode_FixFigure::DragHandle(x1, y1, x2, y2);
}
