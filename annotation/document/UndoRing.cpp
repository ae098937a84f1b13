#include "UndoRing.h"

#include "DataStream.h"
#include "PenNodeFactory.h"
#include "RecordLimits.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint64_t kMulA = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kMulB = 0xC2B2AE3D27D4EB4Full;

uint64_t Rotl(uint64_t v, int r)
{
    return (v << r) | (v >> (64 - r));
}

uint64_t Final(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

// Two independent 64-bit lanes over the bytes of the records, eight at a time.
struct Digester {
    uint64_t a = 0x243F6A8885A308D3ull, b = 0x13198A2E03707344ull;
    uint64_t length = 0;

    void Add(const uint8_t* p, size_t n)
    {
        length += n;
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            a = Rotl(a ^ (w * kMulA), 31) * kMulB;
            b = Rotl(b ^ (w * kMulB), 27) * kMulA + 0x52DCE729;
        }
        if (i < n) {
            uint64_t w = uint64_t(n - i) << 56;
            std::memcpy(&w, p + i, n - i);
            a = Rotl(a ^ (w * kMulA), 31) * kMulB;
            b = Rotl(b ^ (w * kMulB), 27) * kMulA + 0x52DCE729;
        }
    }
};

} // namespace

// Pixels and embedded files are compared by identity: a snapshot beside a photo or a video
// costs what one beside a stroke does. The records go through a small stream, digested and
// emptied as it fills, so that no page makes them all take memory at once.
PageSnapshot::Digest PageSnapshot::RecordObjects(const PageNode& page, std::vector<int32_t>& ends)
{
    constexpr int kChunk = 256 * 1024;
    thread_local DataStream ds(kChunk + 4096);
    ds.Clear();
    ds.SetIdentityOnly(true);
    Digester digest;
    int64_t done = 0;
    ends.reserve(ends.size() + page.Objects().size());
    for (const auto& obj : page.Objects()) {
        record::GrowAhead(ds);
        SavePenNode(ds, obj.get());
        ends.push_back(int32_t(std::min<int64_t>(done + ds.GetLength(), INT32_MAX)));
        if (ds.GetLength() >= kChunk) {
            digest.Add(ds.GetBuffer(), size_t(ds.GetLength()));
            done += ds.GetLength();
            ds.Clear();
        }
    }
    if (ds.GetLength() > 0)
        digest.Add(ds.GetBuffer(), size_t(ds.GetLength()));
    ds.Clear();
    ds.SetIdentityOnly(false);
    return {Final(digest.a ^ digest.length), Final(digest.b + Rotl(digest.a, 17))};
}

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
    // Captured again, the snapshot holds both: the later objects' records follow.
    const int64_t base = recordEnds_.empty() ? 0 : recordEnds_.back();
    std::vector<int32_t> ends;
    const Digest more = RecordObjects(*page, ends);
    for (int32_t e : ends)
        recordEnds_.push_back(int32_t(std::min<int64_t>(base + e, INT32_MAX)));
    records_ = base == 0 && records_ == Digest() ? more : Digest{Final(records_.a ^ more.a), Final(records_.b + more.b)};
}

std::unique_ptr<PageSnapshot> PageSnapshot::CaptureIfChanged(PageNode* page, const PageSnapshot* current)
{
    auto snapshot = std::make_unique<PageSnapshot>();
    if (!page)
        return snapshot->IsEqual(current) ? nullptr : std::move(snapshot);
    std::vector<int32_t> ends;
    const Digest records = RecordObjects(*page, ends);
    if (current && current->holdsPage(page, records, ends))
        return nullptr;
    snapshot->captureView(page);
    snapshot->captureClones(page);
    snapshot->records_ = records;
    snapshot->recordEnds_ = std::move(ends);
    return snapshot;
}

int PageSnapshot::holdsPage(PageNode* page, const Digest& pageRecords, const std::vector<int32_t>& pageEnds) const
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
    if (pageEnds != recordEnds_ || !(pageRecords == records_))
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
    if (recordEnds_ != other->recordEnds_ || !(records_ == other->records_))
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
