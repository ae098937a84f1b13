/*
 * Erases under a square that follows the pointer. The rectangle eraser clears the pen-down flag of
 * stroke points whose matrix-mapped positions fall in the square. The cover eraser hands the
 * square to each cover it meets. Both skip hidden or locked top-level objects and use a bounds
 * test (EraserMeetsBounds) before looking into an object. ComposeFrame cuts out the back buffer
 * around the square and draws the square's 2-pixel frame on that cut-out for Draw to show.
 */
#include "Erasers.h"

#include "Geometry.h"
#include "PageNode.h"
#include "PenNodeCombination.h"
#include "PenNodeCover.h"
#include "PenNodeType.h"
#include "PixelRatio.h"

#include <QPainter>

#include <algorithm>

bool EraserMeetsBounds(const RectLTRB& square, const RectXYWH& bounds)
{
    const RectLTRB b = GdiRectToRect(bounds);
    if (!RectCornersOutside(square, b))
        return true;
    // Crossing without a corner in either: the square lies across the box.
    const int64_t l = std::max<int64_t>(square.left, b.left), r = std::min<int64_t>(square.right, b.right);
    // Example: square 10,0 to 40,30 over a thin box 0,10 to 100,15 has no corner inside the other,
    // but the overlap is 10..40 by 10..15, so the stroke is found.
    const int64_t t = std::max<int64_t>(square.top, b.top), btm = std::min<int64_t>(square.bottom, b.bottom);
    // Strict comparisons: boxes that only share an edge do not meet.
    return l < r && t < btm;
}

namespace {

bool MeetsObject(const RectLTRB& square, const PenNode* object)
{
    RectXYWH b;
    object->GetTransformedBounds(b);
    return EraserMeetsBounds(square, b);
}

bool Erasable(const PenNode* object)
{
    return object->GetState() != StateHidden && !object->GetLock();
}

} // namespace

void EraserSquare::CenterOn(int x, int y)
{
    // Example: width 30 centred on (100, 50) gives 85,35 to 115,65.
    const int h = rect_.Width() / 2;
    rect_ = RectLTRB(x - h, y - h, x + h, y + h);
}

void EraserRect::SetSize(int n)
{
    // The top-left corner stays put; a later CenterOn places the resized square.
    rect_.right = rect_.left + n;
    rect_.bottom = rect_.top + n;
}

int EraserRect::EraseObject(PenNode* object)
{
    const int type = object->GetType();
    // Only stroke types from Base to Texture have points to lift; the cheap bounds test spares the
    // point loop for objects the square misses.
    if (type < PenNodeType::Base || type > PenNodeType::Texture || !MeetsObject(rect_, object))
        return 0;
    const Matrix& m = object->GetMatrix();
    const double l = rect_.left, t = rect_.top, r = rect_.right, b = rect_.bottom;
    int changed = 0;
    for (auto& p : object->Points()) {
        const QPointF at = m.Map(QPointF(p.x, p.y));
        // Points are stored before the object's matrix, so they are mapped first. The square is
        // half-open. A point already lifted is not counted again, so a second pass over the same
        // spot returns 0.
        if (at.x() >= l && at.x() < r && at.y() >= t && at.y() < b && p.flag != 0) {
            p.flag = 0;
            ++changed;
        }
    }
    return changed;
}

int EraserRect::ErasePoints(PageNode* page)
{
    if (!page)
        return 0;
    int changed = 0;
    for (const auto& obj : page->Objects()) {
        if (!Erasable(obj.get()))
            continue;
        if (obj->GetType() == PenNodeType::Combination) {
            auto* group = dynamic_cast<PenNode_Combination*>(obj.get());
            // A group is tested by its own bounds; each child then passes EraseObject's type and
            // bounds test.
            if (group && MeetsObject(rect_, group))
                for (const auto& child : group->Children())
                    changed += EraseObject(child.get());
            continue;
        }
        changed += EraseObject(obj.get());
    }
    // At most one redraw per call, and none when no point changed.
    if (changed && owner_)
        owner_->Redraw();
    return changed;
}

int CoverEraser::EraseCovers(PageNode* page)
{
    if (!page)
        return 0;
    int touched = 0;
    for (const auto& obj : page->Objects()) {
        if (!Erasable(obj.get()) || obj->GetType() != PenNodeType::Cover || !MeetsObject(rect_, obj.get()))
            continue;
        if (auto* cover = dynamic_cast<PenNode_Cover*>(obj.get())) {
            // The cover gets the square in the same window pixels used for the bounds test.
            cover->EraseRect(rect_.left, rect_.top, rect_.right, rect_.bottom);
            ++touched;
        }
    }
    return touched;
}

QImage CoverEraser::ComposeFrame(const QImage& backBuffer, bool layered, QPoint& at) const
{
    QRect area = pixels::LogicalRect(backBuffer);
    if (!layered) {
        RectLTRB around = rect_;
        around.InflateRect(kMargin, kMargin);
        // Example: the square 0,0 to 30,30 grown by 70 is -70,-70 to 100,100, clipped to the
        // buffer as 0,0 to 100,100.
        area = around.toQRect().intersected(area);
    }
    // The position is set even when an empty picture is returned.
    at = area.topLeft();
    if (area.isEmpty())
        return QImage();
    QImage picture = pixels::CopyLogical(backBuffer, area);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Window coordinates apply on the cut-out too.
    p.translate(-area.left(), -area.top());
    p.setPen(QPen(color_.toQColor(), 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect_.toQRectF());
    return picture;
}
