// Layout and drawing of the node kinds.
#include "MathNode.h"
#include "MathText.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <limits>

namespace {

int nextLevel(int level)
{
    return level < std::numeric_limits<int>::max() ? level + 1 : level;
}

void moveRect(RectLTRB& r, int dx, int dy)
{
    r.OffsetRect(dx, dy);
}

} // namespace

// ---- leaves ------------------------------------------------------------------------------

// A leaf takes the room its glyphs really need at its level's font, so that neighbours
// never overlap, whatever the size.
RectLTRB CMathNode::Layout(const RectLTRB& rect)
{
    const MathLeafMetrics m = MeasureMathLeaf(text_, GetMathFont(level_));
    rect_ = {rect.left, rect.top, rect.left + m.width, rect.top + m.height};
    return rect_;
}

void CMathNode::DrawTo(QPainter& painter) const
{
    DrawMathLeaf(painter, text_, GetMathTextColor(), rect_.left, rect_.top, GetMathFont(level_));
}

// ---- rows --------------------------------------------------------------------------------

// Children are placed edge to edge with their tops aligned. Each child is given a
// zero-width rectangle at its place, so a child that cannot lay itself out takes no room;
// the row covers what its children report.
RectLTRB CRowNode::Layout(const RectLTRB& rect)
{
    if (children_.empty()) {
        rect_ = {rect.left, rect.top, rect.left, rect.top};
        return rect_;
    }
    // The union starts from the first child, so rows far right or above the origin are
    // covered as well as any other.
    RectLTRB u;
    int x = rect.left;
    bool first = true;
    for (const auto& c : children_) {
        const RectLTRB r = c->Layout({x, rect.top, x, rect.top});
        if (first) {
            u = r;
            first = false;
        } else {
            u.left = std::min(u.left, r.left);
            u.top = std::min(u.top, r.top);
            u.right = std::max(u.right, r.right);
            u.bottom = std::max(u.bottom, r.bottom);
        }
        x = r.right;
    }
    rect_ = u;
    return rect_;
}

void CRowNode::DrawTo(QPainter& painter) const
{
    for (const auto& c : children_)
        c->DrawTo(painter);
}

// ---- fraction ----------------------------------------------------------------------------

namespace {

// A fraction, alone or as the only part of a row.
bool isFraction(const CMathNode& node)
{
    const CRowNode* row = node.AsRow();
    if (node.GetKind() == kMathRow && row && row->ChildCount() == 1)
        return isFraction(*row->Child(0));
    return node.GetKind() == kMathFraction;
}

} // namespace

// Numerator on the axis half an A-height below the top, denominator hanging from it, both
// centred over the wider of the two. A fraction of fractions has the longer bar, a quarter
// of an A-height past its parts on either side, so (8/4)/2 and 8/(4/2) read apart.
RectLTRB CFractionNode::Layout(const RectLTRB& rect)
{
    if (!HasRequiredChildren())
        return rect;
    CMathNode* num = children_[0].get();
    CMathNode* den = children_[1].get();
    RectLTRB n = num->Layout(rect);
    RectLTRB d = den->Layout(rect);
    const int overhang = isFraction(*num) || isFraction(*den) ? MathAHeight() / 4 : 0;
    const int right = std::max(n.right, d.right) + 2 * overhang;
    const int width = right - rect.left;
    const int axis = rect.top + MathAHeight() / 2;
    const int ndx = (width - n.Width()) / 2, ndy = axis - n.bottom;
    const int ddx = (width - d.Width()) / 2, ddy = axis - d.top;
    num->Offset(ndx, ndy);
    den->Offset(ddx, ddy);
    moveRect(n, ndx, ndy);
    moveRect(d, ddx, ddy);
    rect_ = {rect.left, n.top, right, d.bottom};
    return rect_;
}

void CFractionNode::DrawTo(QPainter& painter) const
{
    if (!HasRequiredChildren())
        return;
    const CMathNode* num = children_[0].get();
    const CMathNode* den = children_[1].get();
    const int bar = (num->GetRect().bottom + den->GetRect().top) / 2;
    QPen pen(GetMathTextColor().toQColor());
    pen.setWidthF(MathLineWidth());
    pen.setCapStyle(Qt::FlatCap);
    painter.save();
    painter.setPen(pen);
    painter.drawLine(QPointF(rect_.left, bar), QPointF(rect_.right, bar));
    painter.restore();
    num->DrawTo(painter);
    den->DrawTo(painter);
}

// ---- square root and root ----------------------------------------------------------------

constexpr int kRadicalWidth = 15;

RectLTRB CSqrtNode::Layout(const RectLTRB& rect)
{
    if (!HasRequiredChildren())
        return rect;
    RectLTRB r = children_[0]->Layout(rect);
    children_[0]->Offset(kRadicalWidth, 0);
    moveRect(r, kRadicalWidth, 0);
    rect_ = {rect.left, r.top, r.right, r.bottom};
    return rect_;
}

void CSqrtNode::DrawTo(QPainter& painter) const
{
    if (!HasRequiredChildren())
        return;
    DrawMathLine(painter, GetMathTextColor(), rect_.left, rect_.top, rect_.right, rect_.bottom);
    children_[0]->DrawTo(painter);
}

RectLTRB CRootNode::Layout(const RectLTRB& rect)
{
    if (!HasRequiredChildren())
        return rect;
    CMathNode* radicand = children_[0].get();
    CMathNode* index = children_[1].get();
    index->SetLevel(nextLevel(level_));
    RectLTRB r = radicand->Layout(rect);
    RectLTRB i = index->Layout(rect);
    const int radicandHeight = r.Height();
    const int rdx = i.Width() + kRadicalWidth;
    radicand->Offset(rdx, 0);
    moveRect(r, rdx, 0);
    index->Offset(10, -(radicandHeight / 4));
    moveRect(i, 10, -(radicandHeight / 4));
    rect_ = {i.left, i.top, r.right, r.bottom};
    return rect_;
}

void CRootNode::DrawTo(QPainter& painter) const
{
    if (!HasRequiredChildren())
        return;
    const RectLTRB& r = children_[0]->GetRect();
    DrawMathLine(painter, GetMathTextColor(), r.left - kRadicalWidth, r.top, r.right, r.bottom);
    children_[0]->DrawTo(painter);
    children_[1]->DrawTo(painter);
}

// ---- scripts -----------------------------------------------------------------------------

RectLTRB CSubNode::Layout(const RectLTRB& rect)
{
    if (!HasRequiredChildren())
        return rect;
    CMathNode* base = children_[0].get();
    CMathNode* script = children_[1].get();
    script->SetLevel(nextLevel(level_));
    const RectLTRB b = base->Layout(rect);
    RectLTRB s = script->Layout(rect);
    script->Offset(b.Width(), b.Height() / 2);
    moveRect(s, b.Width(), b.Height() / 2);
    rect_ = {b.left, b.top, s.right, s.bottom};
    return rect_;
}

RectLTRB CSupNode::Layout(const RectLTRB& rect)
{
    if (!HasRequiredChildren())
        return rect;
    CMathNode* base = children_[0].get();
    CMathNode* script = children_[1].get();
    script->SetLevel(nextLevel(level_));
    const RectLTRB b = base->Layout(rect);
    RectLTRB e = script->Layout(rect);
    // The smaller exponent shares the base's top. One nearly as tall as the base (a power
    // or a fraction in it) rises until its foot is at the middle of the base, so a power in
    // an exponent stands raised again: 2^(3^2) does not read as 2^32.
    const bool tall = e.Height() * 5 > b.Height() * 4;
    const int rise = tall ? std::max(0, e.bottom - (b.top + b.Height() / 2)) : 0;
    script->Offset(b.Width(), -rise);
    moveRect(e, b.Width(), -rise);
    rect_ = {b.left, std::min(b.top, e.top), e.right, std::max(b.bottom, e.bottom)};
    return rect_;
}

RectLTRB CSubSupNode::Layout(const RectLTRB& rect)
{
    if (!HasRequiredChildren())
        return rect;
    CMathNode* base = children_[0].get();
    CMathNode* sub = children_[1].get();
    CMathNode* sup = children_[2].get();
    sub->SetLevel(nextLevel(level_));
    sup->SetLevel(nextLevel(level_));
    RectLTRB s = sub->Layout(rect);
    RectLTRB p = sup->Layout(rect);
    const RectLTRB b = base->Layout(rect);
    sup->Offset(b.Width(), 0);
    moveRect(p, b.Width(), 0);
    sub->Offset(b.Width(), b.Height() / 2);
    moveRect(s, b.Width(), b.Height() / 2);
    rect_ = {b.left, p.top, std::max(s.right, p.right), s.bottom};
    return rect_;
}

namespace {

void drawChildren(const std::vector<std::unique_ptr<CMathNode>>& children, QPainter& painter)
{
    for (const auto& c : children)
        c->DrawTo(painter);
}

} // namespace

void CSubNode::DrawTo(QPainter& painter) const
{
    if (HasRequiredChildren())
        drawChildren(children_, painter);
}

void CSupNode::DrawTo(QPainter& painter) const
{
    if (HasRequiredChildren())
        drawChildren(children_, painter);
}

void CSubSupNode::DrawTo(QPainter& painter) const
{
    if (HasRequiredChildren())
        drawChildren(children_, painter);
}

// ---- fenced ------------------------------------------------------------------------------

RectLTRB CFencedNode::Layout(const RectLTRB& rect)
{
    if (!HasRequiredChildren())
        return rect;
    const int w = MeasureMathText(text_.left(1), GetMathFont(level_)).width;
    RectLTRB c = children_[0]->Layout(rect);
    children_[0]->Offset(w, 0);
    moveRect(c, w, 0);
    rect_ = {rect.left, c.top, c.right + w, c.bottom};
    return rect_;
}

// Both fences are stretched over the full height of the content.
void CFencedNode::DrawTo(QPainter& painter) const
{
    if (!HasRequiredChildren())
        return;
    const QFont* font = GetMathFont(level_);
    const QString open = text_.left(1);
    const QString close = text_.right(1);
    const int w = MeasureMathText(open, font).width;
    DrawStretchedGlyphTo(painter, open, rect_.left, rect_.top, rect_.left + w, rect_.bottom, font);
    DrawStretchedGlyphTo(painter, close, rect_.right - w, rect_.top, rect_.right, rect_.bottom, font);
    children_[0]->DrawTo(painter);
}
