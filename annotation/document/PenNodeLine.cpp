/*
 * A two-point line: the first point stays where the pen went down, and each further point replaces
 * the second, so the line follows the pen. The bounds are the points' box padded by 5, drawing
 * uses the dash and cap kinds, and the selection, handles and labels come from the vertex helpers.
 * The dash and cap kinds follow the base fields in the record.
 */
#include "PenNodeLine.h"

#include "DataStream.h"
#include "DrawingAdapter.h"
#include "IntRange.h"
#include "PenNodeCurve.h"
#include "PenNodeType.h"
#include "VertexHandles.h"

#include <memory>

PenNode_Line::PenNode_Line()
{
    SetTypeTag(PenNodeType::Line);
}

PenNode_Line::PenNode_Line(const PenNode_Line& o) : PenNode(o), dashKind_(o.dashKind_), capKind_(o.capKind_) {}

std::unique_ptr<PenNode> PenNode_Line::Clone() const
{
    return std::make_unique<PenNode_Line>(*this);
}

void PenNode_Line::AddPoint(PointI p, uint8_t flag, int tick)
{
    AddPointXY(p.x, p.y, flag, tick);
}

void PenNode_Line::AddPointXY(int x, int y, uint8_t flag, int tick)
{
    // Only the first two calls append; e.g. points A, B and C leave A and C.
    if (points_.size() < 2)
        points_.emplace_back(x, y, flag, tick);
    else
        points_[1] = PointNode(x, y, flag, tick);
}

void PenNode_Line::RecalcBounds()
{
    // With no points the previous bounds are kept.
    if (points_.empty())
        return;
    PenNode::RecalcBounds();
    bounds_ = PadRect(bounds_.X, bounds_.Y, bounds_.Width, bounds_.Height, 5);
}

void PenNode_Line::Draw(QPainter& dc)
{
    DrawStroke(dc, [&] {
        // Drawn as an open figure so that the chosen caps show at the ends.
        drawing::PenSpec pen = ApplyLineStyle(color_, penWidth_, dashKind_, capKind_);
        // Cap kinds outside 0 to 6 fall back to flat caps at both ends.
        if (capKind_ < 0 || capKind_ > 6)
            pen.SetLineCap(drawing::CapKind::Flat, drawing::CapKind::Flat);
        DrawPolyline(dc, pen);
    });
}

std::vector<PenNode_Line::Label> PenNode_Line::Labels() const
{
    std::vector<Label> out;
    vertex::AddSideLabels(out, TransformedPointsF(), 1.0);
    return out;
}

void PenNode_Line::DrawSelection(QPainter& dc)
{
    vertex::DrawSelection(dc, *this, Labels());
}

int PenNode_Line::HitTestHandle(int x, int y)
{
    return vertex::HitTestHandle(*this, x, y);
}

void PenNode_Line::DragHandle(int x1, int y1, int x2, int y2)
{
    vertex::DragHandle(*this, x1, y1, x2, y2);
}

void PenNode_Line::Save(DataStream& ds)
{
    PenNode::Save(ds);
    // Load reads the two ints back in this same order.
    ds.WriteInt(dashKind_);
    ds.WriteInt(capKind_);
}

void PenNode_Line::Load(DataStream& ds)
{
    PenNode::Load(ds);
    ds.ReadInt(dashKind_);
    ds.ReadInt(capKind_);
}

void PenNode_Line::SetProperty(int id, const std::vector<void*>& args)
{
    // The base SetProperty is not called, so base ids are ignored here.
    if (id == 16 && args.size() == 1 && args[0])
        dashKind_ = *static_cast<const int*>(args[0]);
}
