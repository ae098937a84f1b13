/*
 * Groups several nodes into one that owns deep copies of them: copying a group clones every child,
 * and AddChild clones what it is given. Transforms, colour and alpha go to the group's own base
 * state first and then to each child. RecalcBounds rebuilds the group's box from the children's
 * transformed bounds. Save writes the child count and then each child, and Load appends the
 * children it reads.
 */
#include "PenNodeCombination.h"

#include "DataStream.h"
#include "DrawingAdapter.h"
#include "IntRange.h"
#include "PenNodeFactory.h"
#include "PenNodeType.h"
#include "RecordLimits.h"

#include <algorithm>
#include <climits>

PenNode_Combination::PenNode_Combination()
{
    SetTypeTag(PenNodeType::Combination);
}

PenNode_Combination::PenNode_Combination(const PenNode_Combination& o) : PenNode(o)
{
    children_.reserve(o.children_.size());
    for (const auto& c : o.children_)
        children_.push_back(c->Clone());
}

PenNode_Combination::~PenNode_Combination() = default;

std::unique_ptr<PenNode> PenNode_Combination::Clone() const
{
    return std::make_unique<PenNode_Combination>(*this);
}

void PenNode_Combination::AddChild(const PenNode* node)
{
    if (node)
        children_.push_back(node->Clone());
}

// Recursive: a group holding a group of plain objects gives 2; children that are not groups add
// nothing.
int PenNode_Combination::NestingDepth() const
{
    int deepest = 0;
    for (const auto& child : children_) {
        if (const auto* group = dynamic_cast<const PenNode_Combination*>(child.get()))
            deepest = std::max(deepest, group->NestingDepth());
    }
    return deepest + 1;
}

std::vector<std::unique_ptr<PenNode>> PenNode_Combination::TakeChildren()
{
    return std::exchange(children_, {});
}

void PenNode_Combination::RecalcBounds()
{
    // An empty group takes no room; the start values below would make an inverted box
    // that hit tests read as covering the whole page.
    if (children_.empty()) {
        bounds_ = RectXYWH();
        matrix_->Reset();
        return;
    }
    // Any child pulls these start values in: children at (10,10,20,20) and (50,0,10,5) give the
    // box (10,0,50,30).
    int64_t minX = 65535, minY = 65535, maxX = -65535, maxY = -65535;
    for (const auto& c : children_) {
        RectXYWH b;
        c->GetTransformedBounds(b);
        minX = std::min<int64_t>(minX, b.X);
        minY = std::min<int64_t>(minY, b.Y);
        maxX = std::max<int64_t>(maxX, int64_t(b.X) + b.Width);
        maxY = std::max<int64_t>(maxY, int64_t(b.Y) + b.Height);
    }
    bounds_ = RectXYWH(ClampToInt(minX), ClampToInt(minY), ClampToInt(maxX - minX), ClampToInt(maxY - minY));
    // Reset so the group adds no transform of its own on top of the ones its children carry.
    matrix_->Reset();
}

void PenNode_Combination::Draw(QPainter& dc)
{
    if (state_ == StateHidden)
        return;
    // The selection is drawn before the children, which are painted over it.
    if (state_ == StateSelected)
        DrawSelection(dc);
    for (const auto& c : children_)
        c->Draw(dc);
}

void PenNode_Combination::DrawSelection(QPainter& dc)
{
    // link_ is emptied only for the base call and put back at once, so the base draws no link
    // icon.
    const QString link = std::exchange(link_, QString());
    PenNode::DrawSelection(dc);
    link_ = link;
}

int PenNode_Combination::HitTestHandle(int x, int y)
{
    // State is forced to normal for the base call only and then restored, which keeps the handles
    // reachable while hidden.
    const int state = std::exchange(state_, int(StateNormal));
    const int code = PenNode::HitTestHandle(x, y);
    state_ = state;
    return code;
}

void PenNode_Combination::Save(DataStream& ds)
{
    PenNode::Save(ds);
    ds.WriteInt(int32_t(children_.size()));
    for (const auto& c : children_)
        SavePenNode(ds, c.get());
}

void PenNode_Combination::Load(DataStream& ds)
{
    PenNode::Load(ds);
    int32_t n = 0;
    ds.ReadInt(n);
    // A failed read or a count that CheckCount rejects stops before any child is read; existing
    // children are kept either way.
    if (ds.Failed() || !record::CheckCount(ds, n, record::kMinObjectBytes))
        return;
    for (int32_t i = 0; i < n; ++i) {
        std::unique_ptr<PenNode> child = LoadPenNode(ds);
        // A child that cannot be read fails the stream; no null child is kept.
        if (!child) {
            record::Fail(ds);
            return;
        }
        children_.push_back(std::move(child));
    }
}

void PenNode_Combination::SetProperty(int id, const std::vector<void*>& args)
{
    PenNode::SetProperty(id, args);
    // The base sees id 18 first; a null pointer is skipped by AddChild.
    if (id == 18 && args.size() == 1)
        AddChild(static_cast<const PenNode*>(args[0]));
}

void PenNode_Combination::SetBounds(const RectLTRB& rect)
{
    (void)rect;
}

void PenNode_Combination::SetAlpha(uint8_t alpha)
{
    PenNode::SetAlpha(alpha);
    for (const auto& c : children_)
        c->SetAlpha(alpha);
}

void PenNode_Combination::SetColor(Color col)
{
    PenNode::SetColor(col);
    for (const auto& c : children_)
        c->SetColor(col);
}

void PenNode_Combination::Translate(float dx, float dy)
{
    // Base first, then each child with the same offsets; scaling and turning below pass one shared
    // centre, so the group changes as a whole.
    PenNode::Translate(dx, dy);
    for (const auto& c : children_)
        c->Translate(dx, dy);
}

void PenNode_Combination::ScaleAt(float sx, float sy, float cx, float cy)
{
    PenNode::ScaleAt(sx, sy, cx, cy);
    for (const auto& c : children_)
        c->ScaleAt(sx, sy, cx, cy);
}

void PenNode_Combination::RotateAt(float degrees, QPointF centre)
{
    PenNode::RotateAt(degrees, centre);
    for (const auto& c : children_)
        c->RotateAt(degrees, centre);
}
