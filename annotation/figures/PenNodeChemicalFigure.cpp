/*
 * Draws a chemistry apparatus figure and keeps a level point for its liquid. BuildPath hands the
 * path, the inner rectangle, a clamped copy of the level, the liquid flag and the anchor to the
 * glassware builder, and to the labware builder when the kind is not glassware. It then takes back
 * the rectangle and any level the builder moved. The anchor a build places drives the adjust
 * handle, the liquid fill and the handle drawing. Load clears the anchor, so these stay off until
 * the next build.
 */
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
    : PenNode_SubjectFigure(PenNodeType::ChemicalFigure, Beaker, 70, true)
{
}

PenNode_ChemicalFigure::PenNode_ChemicalFigure(const PenNode_ChemicalFigure& o)
    : PenNode_SubjectFigure(o), level_(o.level_), liquid_(o.liquid_)
{
}

std::unique_ptr<PenNode> PenNode_ChemicalFigure::Clone() const
{
    return std::make_unique<PenNode_ChemicalFigure>(*this);
}

void PenNode_ChemicalFigure::SetFigureRect(int left, int top, int right, int bottom)
{
    PenNode_SubjectFigure::SetFigureRect(left, top, right, bottom);
    // The level goes to the centre of the new bounds, summed in 64 bits so large coordinates
    // cannot overflow; for example X 100 and Width 60 give x 130.
    level_ = PointI(ClampToInt(int64_t(bounds_.X) + bounds_.Width / 2), ClampToInt(int64_t(bounds_.Y) + bounds_.Height / 2));
}

void PenNode_ChemicalFigure::BuildPath(PathBuilder& path)
{
    path.Reset();
    Inner in;
    // A failed inner rectangle or a kind outside 0 to 36 leaves the path empty.
    if (!InnerRect(bounds_, in) || kind_ < 0 || kind_ >= kKindCount)
        return;
    // A level stored far off the page is built where it can still be drawn; the stored
    // value changes only where the kind's own rule moves it.
    const PointI bounded(std::clamp(level_.x, -4 * kMaxCoordinate, 4 * kMaxCoordinate),
                         std::clamp(level_.y, -4 * kMaxCoordinate, 4 * kMaxCoordinate));
    // This working copy is what the builder may move; `bounded` keeps the value it started from.
    PointI level = bounded;
    ChemicalBuild c{path, in.l, in.t, in.r, in.b, level, liquid_, anchor_};
    if (!BuildGlassware(kind_, c))
        BuildLabware(kind_, c);
    // Only a coordinate the builder changed is written back, so a far-off stored value that was
    // merely clamped for drawing stays as stored.
    if (level.x != bounded.x)
        level_.x = level.x;
    if (level.y != bounded.y)
        level_.y = level.y;
    // The kind's size rule may have changed the working rectangle, so the bounds are rebuilt from
    // it.
    bounds_ = OuterBounds(Inner{c.l, c.t, c.r, c.b});
}

RectLTRB PenNode_ChemicalFigure::PartHandleRect(int code, int size)
{
    // Only the adjust handle has a square, and only after a build placed the anchor; every other
    // code gives an empty rectangle.
    if (code == HandleAdjust && anchor_)
        return HandleSquare(OnScreen(*anchor_), size);
    return RectLTRB();
}

void PenNode_ChemicalFigure::DrawInside(QPainter& dc, const QPainterPath& transformed)
{
    if (!liquid_ || kind_ == IronStand || !anchor_)
        return;
    const QRect box = transformed.boundingRect().toAlignedRect();
    // The bottom row is summed in 64 bits so y plus height cannot overflow.
    const int64_t bottom = int64_t(box.y()) + box.height();
    // A level stored above the figure fills from the figure's top.
    // The surface row is the level's screen row plus one; a turn by a right angle must not
    // move it a row up through rounding.
    const double mapped = matrix_->toQTransform().map(QPointF(anchor_->x, anchor_->y)).y();
    if (!std::isfinite(mapped))
        return;
    const double levelY = std::clamp(mapped, -1e9, 1e9);
    // For example, a mapped 99.9999 becomes floor(100.0009) + 1 = 101, the same row as an exact
    // 100. The max keeps the fill from starting above the box.
    const int64_t ly = std::max<int64_t>(int64_t(std::floor(levelY + 1e-3)) + 1, box.y());
    if (bottom - ly <= 0)
        return;
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    // The clip keeps only the rows from the surface down to the box bottom, on top of any clip
    // already set.
    dc.setClipRect(QRect(box.x(), int(ly), box.width(), int(bottom - ly)), Qt::IntersectClip);
    QPainterPath area = transformed;
    // With odd-even filling, the space inside a nested outline stays unfilled, while the space
    // between two outlines is filled.
    area.setFillRule(Qt::OddEvenFill);
    dc.fillPath(area, LiquidColor());
    dc.restore();
}

void PenNode_ChemicalFigure::DrawPartHandles(QPainter& dc)
{
    // The handle needs the liquid flag to be exactly 1, while DrawInside takes any nonzero flag.
    if (liquid_ == 1 && anchor_)
        DrawHandle(dc, GetHandleRect(HandleAdjust, kHandleSize));
}

void PenNode_ChemicalFigure::EdgeMoved(int code)
{
    const int64_t X = bounds_.X, Y = bounds_.Y, W = bounds_.Width, H = bounds_.Height;
    switch (code) {
    case HandleLeft:
    case HandleRight: level_.x = ClampToInt((X + (X + W)) / 2); break;
    case HandleTop:
        // A level left above the new top moves to the vertical middle; for example Y 50, H 100 and
        // level y 40 give 100.
        if (Y > level_.y)
            level_.y = ClampToInt(((Y + H) + Y) / 2);
        break;
    case HandleBottom:
        if (Y + H < level_.y)
            level_.y = ClampToInt(((Y + H) + Y) / 2);
        break;
    default: break;
    }
}

void PenNode_ChemicalFigure::DragPart(int code, int64_t dx, int64_t dy)
{
    if (code != HandleAdjust)
        return;
    const int64_t X = bounds_.X, Y = bounds_.Y, W = bounds_.Width, H = bounds_.Height;
    const int64_t lx = level_.x, ly = level_.y;
    // For the iron stand, a move that keeps x strictly inside the band from W/8 to W - W/9 moves
    // x. For example, with X 0 and W 90 the band runs from 11 to 80. In every other case y moves,
    // and only while it stays more than 10 pixels inside the top and the bottom.
    if (kind_ == IronStand && lx + dx < X + W - W / 9 && lx + dx > X + W / 8)
        level_.x = int(lx + dx);
    else if (ly + dy < Y + H - 10 && ly + dy > Y + 10)
        level_.y = int(ly + dy);
}

void PenNode_ChemicalFigure::Save(DataStream& ds)
{
    PenNode_SubjectFigure::Save(ds);
    // The level point and then the liquid flag follow the base fields; Load reads them in the same
    // order.
    ds.WritePoint(level_);
    ds.WriteInt(liquid_);
}

void PenNode_ChemicalFigure::Load(DataStream& ds)
{
    PenNode_SubjectFigure::Load(ds);
    ds.ReadPoint(level_);
    ds.ReadInt(liquid_);
    // The anchor belongs to the last build, so after a load the handle and the liquid wait for
    // BuildPath.
    anchor_.reset();
}
