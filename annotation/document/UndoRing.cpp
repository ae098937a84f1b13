#include "UndoRing.h"

#include "DataStream.h"
#include "PenNodeFactory.h"

#include <algorithm>

namespace {

QByteArray RecordOf(PenNode* node)
{
    // Pixels and embedded files are compared by identity: a snapshot beside a photo or a
    // video costs what one beside a stroke does.
    DataStream ds(4096);
    ds.SetIdentityOnly(true);
    SavePenNode(ds, node);
    return ds.ToByteArray();
}

} // namespace

PageSnapshot::~PageSnapshot() = default;

void PageSnapshot::CaptureFrom(PageNode* page)
{
    if (!page)
        return;
    hasPage = true;
    pageId = page->GetPageId();
    zoom = page->GetZoom();
    panX = page->GetPanX();
    panY = page->GetPanY();
    background = page->GetBackgroundColor();
    animation = page->GetAnimation() ? page->GetAnimation()->Clone() : nullptr;
    objects.reserve(objects.size() + page->Objects().size());
    records_.reserve(records_.size() + page->Objects().size());
    for (const auto& obj : page->Objects()) {
        objects.push_back(obj->Clone());
        records_.push_back(RecordOf(obj.get()));
    }
}

void PageSnapshot::RestoreTo(PageNode* page) const
{
    if (!page)
        return;
    page->SetView(zoom, panX, panY);
    page->SetBackgroundColor(background);
    page->SetAnimation(animation ? animation->Clone() : nullptr);
    page->ClearObjects();
    for (const auto& obj : objects)
        page->AddObject(obj->Clone());
}

int PageSnapshot::IsEqual(const PageSnapshot* other) const
{
    if (!other || objects.size() != other->objects.size())
        return 0;
    if (bool(animation) != bool(other->animation))
        return 0;
    if (animation && !animation->Equals(other->animation.get()))
        return 0;
    // Snapshots of two pages are never the same state.
    if (hasPage != other->hasPage || pageId != other->pageId)
        return 0;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i]->IsEqual(other->objects[i].get()))
            return 0;
        if (records_[i] != other->records_[i])
            return 0;
    }
    return 1;
}

UndoRing::UndoRing(int capacity) : capacity_(std::max(1, capacity))
{
    slots_.resize(size_t(capacity_));
}

UndoRing::~UndoRing() = default;

void UndoRing::Push(std::unique_ptr<PageSnapshot> snapshot)
{
    if (!snapshot)
        return;
    if (cursor_ >= end_) {
        Slot(cursor_) = std::move(snapshot);
        ++end_;
        ++cursor_;
    } else {
        Slot(cursor_ + 1) = std::move(snapshot);
        cursor_ += 2;
        end_ = cursor_;
    }
    // Only states that no longer fit fall out: all capacity levels stay reachable.
    first_ = std::max(first_, end_ - capacity_);
}

PageSnapshot* UndoRing::GetCurrent() const
{
    if (end_ == 0)
        return nullptr;
    return cursor_ >= end_ ? At(end_ - 1) : At(cursor_);
}

int UndoRing::Undo(PageSnapshot*& out)
{
    if (end_ == 0)
        return 0;
    if (cursor_ >= end_) {
        if (end_ - 2 < first_)
            return 0;
        cursor_ = end_ - 2;
    } else {
        if (cursor_ <= first_)
            return 0;
        --cursor_;
    }
    out = At(cursor_);
    return 1;
}

int UndoRing::Redo(PageSnapshot*& out)
{
    if (cursor_ >= end_ - 1)
        return 0;
    ++cursor_;
    out = At(cursor_);
    return 1;
}

void UndoRing::Clear()
{
    for (auto& s : slots_)
        s.reset();
    first_ = end_ = cursor_ = 0;
}
