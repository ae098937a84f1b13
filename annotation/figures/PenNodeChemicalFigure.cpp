#include "PenNodeChemicalFigure.h"

#include "DataStream.h"
#include "IntRange.h"
#include "PenNodeType.h"
#include "SubjectFigureParts.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace subject;

PenNode_ChemicalFigure::PenNode_ChemicalFigure()
{
    SetTypeTag(PenNodeType::ChemicalFigure);
    kind_ = Beaker;
    penWidth_ = 1.0f;
}

PenNode_ChemicalFigure::PenNode_ChemicalFigure(const PenNode_ChemicalFigure& o)
    : PenNode_FixFigure(o), level_(o.level_), liquid_(o.liquid_)
{
}

std::unique_ptr<PenNode> PenNode_ChemicalFigure::Clone() const
{
    return std::make_unique<PenNode_ChemicalFigure>(*this);
}

void PenNode_ChemicalFigure::SetFigureRect(int left, int top, int right, int bottom)
{
    PenNode_FixFigure::SetFigureRect(left, top, right, bottom);
    bounds_.Width = std::max(bounds_.Width, 70);
    bounds_.Height = std::max(bounds_.Height, 70);
    level_ = PointI(ClampToInt(int64_t(bounds_.X) + bounds_.Width / 2), ClampToInt(int64_t(bounds_.Y) + bounds_.Height / 2));
}

void PenNode_ChemicalFigure::BuildPath(PathBuilder& path)
{
    path.Reset();
    Inner in;
    if (!InnerRect(bounds_, in) || kind_ < 0 || kind_ >= kKindCount)
        return;
    // A level stored far off the page is built where it can still be drawn; the stored
    // value changes only where the kind's own rule moves it.
    const PointI bounded(std::clamp(level_.x, -4 * kMaxCoordinate, 4 * kMaxCoordinate),
                         std::clamp(level_.y, -4 * kMaxCoordinate, 4 * kMaxCoordinate));
    PointI level = bounded;
    ChemicalBuild c{path, in.l, in.t, in.r, in.b, level, liquid_, anchor_};
    if (!BuildGlassware(kind_, c))
        BuildLabware(kind_, c);
    if (level.x != bounded.x)
        level_.x = level.x;
    if (level.y != bounded.y)
        level_.y = level.y;
    bounds_ = OuterBounds(Inner{c.l, c.t, c.r, c.b});
}

QPoint PenNode_ChemicalFigure::AnchorOnScreen() const
{
    return anchor_ ? Truncated(matrix_->toQTransform().map(QPointF(anchor_->x, anchor_->y))) : QPoint();
}

RectLTRB PenNode_ChemicalFigure::GetHandleRect(int code, int size)
{
    if (code >= HandleLeft && code <= HandleBottom)
        return HandleSquare(EdgeMidpoint(*this, code - HandleLeft), size, code == HandleTop);
    if (code == HandleAdjust && anchor_)
        return HandleSquare(AnchorOnScreen(), size);
    return RectLTRB();
}

void PenNode_ChemicalFigure::DrawLiquid(QPainter& dc, const QPainterPath& transformed)
{
    if (!liquid_ || kind_ == IronStand || !anchor_)
        return;
    const QRect box = transformed.boundingRect().toAlignedRect();
    const int64_t bottom = int64_t(box.y()) + box.height();
    // A level stored above the figure fills from the figure's top.
    // The surface row is the level's screen row plus one; a turn by a right angle must not
    // move it a row up through rounding.
    const double mapped = matrix_->toQTransform().map(QPointF(anchor_->x, anchor_->y)).y();
    if (!std::isfinite(mapped))
        return;
    const double levelY = std::clamp(mapped, -1e9, 1e9);
    const int64_t ly = std::max<int64_t>(int64_t(std::floor(levelY + 1e-3)) + 1, box.y());
    if (bottom - ly <= 0)
        return;
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setClipRect(QRect(box.x(), int(ly), box.width(), int(bottom - ly)), Qt::IntersectClip);
    QPainterPath area = transformed;
    area.setFillRule(Qt::OddEvenFill);
    dc.fillPath(area, LiquidColor());
    dc.restore();
}

void PenNode_ChemicalFigure::Draw(QPainter& dc)
{
    if (state_ == StateHidden)
        return;
    PathBuilder builder;
    BuildPath(builder);
    const QPainterPath path = matrix_->toQTransform().map(builder.path());
    DrawWithSelection(dc, SelectionLayer::Beneath, [&] {
        drawing::PenSpec pen;
        pen.color = color_;
        pen.width = penWidth_;
        drawing::DrawPath(dc, path, pen);
        DrawLiquid(dc, path);
    });
}

void PenNode_ChemicalFigure::DrawSelection(QPainter& dc)
{
    PenNode::DrawSelection(dc);
    if (lock_)
        return;
    dc.save();
    drawing::SetHighQuality(dc);
    for (int code = HandleLeft; code <= HandleBottom; ++code)
        DrawHandle(dc, GetHandleRect(code, kHandleSize));
    if (liquid_ == 1 && anchor_)
        DrawHandle(dc, GetHandleRect(HandleAdjust, kHandleSize));
    dc.restore();
}

int PenNode_ChemicalFigure::HitTestHandle(int x, int y)
{
    if (state_ != StateHidden) {
        const int last = anchor_ ? HandleAdjust : HandleBottom;
        for (int code = HandleLeft; code <= last; ++code)
            if (GetHandleRect(code, kHandleSize).PtInRect(PointI(x, y)))
                return code;
    }
    return PenNode_FixFigure::HitTestHandle(x, y);
}

void PenNode_ChemicalFigure::DragHandle(int x0, int y0, int x1, int y1)
{
    // Pictures of the page drawn before the drag are not reused after it.
    Touch();
    const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    const int64_t X = bounds_.X, Y = bounds_.Y, W = bounds_.Width, H = bounds_.Height;
    const int64_t lx = level_.x, ly = level_.y;
    switch (handleCode_) {
    case HandleLeft:
        if (X + dx < X + W - 70) {
            bounds_.X = ClampToInt(X + dx);
            bounds_.Width = ClampToInt(W - dx);
            level_.x = ClampToInt((int64_t(bounds_.X) + (int64_t(bounds_.X) + bounds_.Width)) / 2);
        }
        break;
    case HandleTop:
        if (Y + dy < Y + H - 70) {
            bounds_.Y = ClampToInt(Y + dy);
            bounds_.Height = ClampToInt(H - dy);
            if (bounds_.Y > ly)
                level_.y = ClampToInt(((int64_t(bounds_.Y) + bounds_.Height) + bounds_.Y) / 2);
        }
        break;
    case HandleRight:
        if (W + dx > 70) {
            bounds_.Width = ClampToInt(W + dx);
            level_.x = ClampToInt((X + (X + bounds_.Width)) / 2);
        }
        break;
    case HandleBottom:
        if (H + dy > 70) {
            bounds_.Height = ClampToInt(H + dy);
            if (int64_t(bounds_.Y) + bounds_.Height < ly)
                level_.y = ClampToInt(((int64_t(bounds_.Y) + bounds_.Height) + bounds_.Y) / 2);
        }
        break;
    case HandleAdjust:
        if (kind_ == IronStand && lx + dx < X + W - W / 9 && lx + dx > X + W / 8) {
            level_.x = int(lx + dx);
        } else if (ly + dy < Y + H - 10 && ly + dy > Y + 10) {
            level_.y = int(ly + dy);
        }
        break;
    default:
        break;
    }
    PenNode_FixFigure::DragHandle(x0, y0, x1, y1);
}

void PenNode_ChemicalFigure::Save(DataStream& ds)
{
    PenNode_FixFigure::Save(ds);
    ds.WritePoint(level_);
    ds.WriteInt(liquid_);
}

void PenNode_ChemicalFigure::Load(DataStream& ds)
{
    PenNode_FixFigure::Load(ds);
    ds.ReadPoint(level_);
    ds.ReadInt(liquid_);
    anchor_.reset();
}
