#include "UndoRing.h"

#include "DataStream.h"
#include "PenNodeFactory.h"
#include "RecordLimits.h"

#include <algorithm>
#include <cstring>

namespace {

// Pixels and embedded files are compared by identity: a snapshot beside a photo or a video
// costs what one beside a stroke does. All records go into one stream.
void RecordObjects(const PageNode& page, DataStream& ds, std::vector<int32_t>& ends)
{
    ds.SetIdentityOnly(true);
    ends.reserve(ends.size() + page.Objects().size());
    for (const auto& obj : page.Objects()) {
        record::GrowAhead(ds);
        SavePenNode(ds, obj.get());
        ends.push_back(ds.GetLength());
    }
}

bool SameRecords(const uint8_t* a, const std::vector<int32_t>& aEnds, const QByteArray& b,
                 const std::vector<int32_t>& bEnds)
{
    if (aEnds != bEnds)
        return false;
    const qsizetype n = aEnds.empty() ? 0 : aEnds.back();
    return n == b.size() && (n == 0 || std::memcmp(a, b.constData(), size_t(n)) == 0);
}

} // namespace

PageSnapshot::~PageSnapshot() = default;

void PageSnapshot::captureView(PageNode* page)
{
    hasPage = true;
    pageId = page->GetPageId();
    zoom = page->GetZoom();
    panX = page->GetPanX();
    panY = page->GetPanY();
    background = page->GetBackgroundColor();
}

void PageSnapshot::captureClones(PageNode* page)
{
    animation = page->GetAnimation() ? page->GetAnimation()->Clone() : nullptr;
    objects.reserve(objects.size() + page->Objects().size());
    for (const auto& obj : page->Objects())
        objects.push_back(obj->Clone());
}

void PageSnapshot::CaptureFrom(PageNode* page)
{
    if (!page)
        return;
    captureView(page);
    captureClones(page);
    DataStream ds(4096);
    const int32_t base = int32_t(records_.size());
    std::vector<int32_t> ends;
    RecordObjects(*page, ds, ends);
    records_.append(reinterpret_cast<const char*>(ds.GetBuffer()), ds.GetLength());
    for (int32_t e : ends)
        recordEnds_.push_back(base + e);
}

std::unique_ptr<PageSnapshot> PageSnapshot::CaptureIfChanged(PageNode* page, const PageSnapshot* current)
{
    auto snapshot = std::make_unique<PageSnapshot>();
    if (!page)
        return snapshot->IsEqual(current) ? nullptr : std::move(snapshot);
    DataStream ds(4096);
    std::vector<int32_t> ends;
    RecordObjects(*page, ds, ends);
    if (current && current->holdsPage(page, ds.GetBuffer(), ends))
        return nullptr;
    snapshot->captureView(page);
    snapshot->captureClones(page);
    snapshot->records_ = QByteArray(reinterpret_cast<const char*>(ds.GetBuffer()), ds.GetLength());
    snapshot->recordEnds_ = std::move(ends);
    return snapshot;
}

int PageSnapshot::holdsPage(PageNode* page, const uint8_t* pageRecords, const std::vector<int32_t>& pageEnds) const
{
    // The checks of IsEqual, against the live objects in place of their clones.
    const ObjectList& live = page->Objects();
    if (live.size() != objects.size())
        return 0;
    const PageAnimation* liveAnimation = page->GetAnimation();
    if (bool(liveAnimation) != bool(animation))
        return 0;
    if (liveAnimation && !liveAnimation->Equals(animation.get()))
        return 0;
    if (!hasPage || pageId != page->GetPageId())
        return 0;
    if (!SameRecords(pageRecords, pageEnds, records_, recordEnds_))
        return 0;
    for (size_t i = 0; i < live.size(); ++i)
        if (!live[i]->IsEqual(objects[i].get()))
            return 0;
    return 1;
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
    if (!SameRecords(reinterpret_cast<const uint8_t*>(records_.constData()), recordEnds_, other->records_,
                     other->recordEnds_))
        return 0;
    for (size_t i = 0; i < objects.size(); ++i)
        if (!objects[i]->IsEqual(other->objects[i].get()))
            return 0;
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
