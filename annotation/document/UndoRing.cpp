#include "UndoRing.h"

#include "DataStream.h"
#include "PenNodeFactory.h"
#include "RecordLimits.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>
#include <unordered_map>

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

// A restore deselects what it puts back, so the objects are looked at deselected: every
// kind's record and checks then leave the selection out, and a snapshot never holds it.
// Only the selected objects are copied; the others are looked at in place.
struct PageSnapshot::Seen {
    std::vector<PenNode*> objects;                  // the page's object, or its deselected copy
    std::vector<std::unique_ptr<PenNode>> copies;   // the deselected copies, null for the others
    std::vector<Digest> records;
};

PageSnapshot::Seen PageSnapshot::Look(const PageNode& page)
{
    Seen seen;
    const ObjectList& live = page.Objects();
    seen.objects.reserve(live.size());
    seen.copies.resize(live.size());
    for (size_t i = 0; i < live.size(); ++i) {
        if (live[i]->GetState() == StateSelected) {
            seen.copies[i] = live[i]->Clone();
            PageNode::Deselect(*seen.copies[i]);
            seen.objects.push_back(seen.copies[i].get());
        } else {
            seen.objects.push_back(live[i].get());
        }
    }
    seen.records = RecordObjects(seen);
    return seen;
}

// Pixels and embedded files are compared by identity: a snapshot beside a photo or a video
// costs what one beside a stroke does. One object's record at a time goes through a small
// stream, so that no page makes them all take memory at once. Kinds that compare their
// fields themselves get no digest: reading strokes is cheaper than writing them.
std::vector<PageSnapshot::Digest> PageSnapshot::RecordObjects(const Seen& seen)
{
    thread_local DataStream ds(64 * 1024);
    ds.Clear();
    ds.SetIdentityOnly(true);
    std::vector<Digest> out;
    out.reserve(seen.objects.size());
    for (PenNode* obj : seen.objects) {
        if (obj->ComparesRecord()) {
            out.push_back({});
            continue;
        }
        record::GrowAhead(ds);
        SavePenNode(ds, obj);
        Digester digest;
        digest.Add(ds.GetBuffer(), size_t(ds.GetLength()));
        out.push_back({Final(digest.a ^ digest.length), Final(digest.b + Rotl(digest.a, 17))});
        ds.Clear();
    }
    ds.SetIdentityOnly(false);
    return out;
}

PageSnapshot::~PageSnapshot() = default;

bool PageSnapshot::Same(const PenNode& a, const Digest& aRecord, const PenNode& b, const Digest& bRecord)
{
    // What a kind's own check compares, its fields hold too.
    if (typeid(a) != typeid(b))
        return false;
    return a.ComparesRecord() ? a.SameRecord(b) : aRecord == bRecord && a.IsEqual(&b);
}

void PageSnapshot::captureView(PageNode* page)
{
    hasPage = true;
    pageId = page->GetPageId();
    zoom = page->GetZoom();
    panX = page->GetPanX();
    panY = page->GetPanY();
    background = page->GetBackgroundColor();
    animation = page->GetAnimation() ? page->GetAnimation()->Clone() : nullptr;
}

std::vector<int> PageSnapshot::Match(const PageNode& page, const Seen& seen, const PageSnapshot* previous)
{
    const ObjectList& live = page.Objects();
    std::vector<int> match(live.size(), -1);
    if (!previous)
        return match;
    const int count = int(previous->objects.size());
    // Objects keep their order but for those a step inserted or removed: each is looked
    // for where the one before it was found, and only elsewhere through the map.
    std::unordered_map<uint64_t, int> bySource;
    bool mapped = false;
    int offset = 0;
    for (size_t i = 0; i < live.size(); ++i) {
        const uint64_t serial = live[i]->GetSerial();
        int j = int(i) + offset;
        if (j < 0 || j >= count || previous->sources_[size_t(j)] != serial) {
            if (!mapped) {
                bySource.reserve(size_t(count));
                for (int k = count - 1; k >= 0; --k)
                    bySource[previous->sources_[size_t(k)]] = k;
                mapped = true;
            }
            const auto it = bySource.find(serial);
            if (it != bySource.end()) {
                j = it->second;
                offset = j - int(i);
            }
        }
        if (j >= 0 && j < count &&
            Same(*seen.objects[i], seen.records[i], *previous->objects[size_t(j)], previous->RecordAt(size_t(j))))
            match[i] = j;
    }
    return match;
}

void PageSnapshot::captureObjects(const PageNode& page, const PageSnapshot* previous, const std::vector<int>& match,
                                  Seen&& seen)
{
    const ObjectList& live = page.Objects();
    objects.reserve(objects.size() + live.size());
    sources_.reserve(sources_.size() + live.size());
    for (size_t i = 0; i < live.size(); ++i) {
        if (match[i] >= 0)
            objects.push_back(previous->objects[size_t(match[i])]);
        else if (seen.copies[i])
            objects.push_back(FrozenObject(std::move(seen.copies[i])));
        else
            objects.push_back(FrozenObject(live[i]->Clone()));
        sources_.push_back(live[i]->GetSerial());
    }
    const std::vector<Digest>& records = seen.records;
    // Captured again, the snapshot holds both: the later objects' records follow. A page
    // of strokes alone keeps no digests.
    const bool none = std::all_of(records.begin(), records.end(), [](const Digest& d) { return d == Digest(); });
    if (!none || !records_.empty()) {
        records_.resize(objects.size() - records.size());
        records_.insert(records_.end(), records.begin(), records.end());
    }
}

void PageSnapshot::CaptureFrom(PageNode* page)
{
    if (!page)
        return;
    captureView(page);
    Seen seen = Look(*page);
    captureObjects(*page, nullptr, std::vector<int>(seen.objects.size(), -1), std::move(seen));
}

std::unique_ptr<PageSnapshot> PageSnapshot::CaptureIfChanged(PageNode* page, const PageSnapshot* current)
{
    auto snapshot = std::make_unique<PageSnapshot>();
    if (!page)
        return snapshot->IsEqual(current) ? nullptr : std::move(snapshot);
    Seen seen = Look(*page);
    const std::vector<int> match = Match(*page, seen, current);
    if (current && current->holdsPage(page, match))
        return nullptr;
    snapshot->captureView(page);
    snapshot->captureObjects(*page, current, match, std::move(seen));
    return snapshot;
}

int PageSnapshot::holdsPage(PageNode* page, const std::vector<int>& match) const
{
    // The checks of IsEqual, against the live objects in place of their clones.
    if (page->Objects().size() != objects.size())
        return 0;
    const PageAnimation* liveAnimation = page->GetAnimation();
    if (bool(liveAnimation) != bool(animation))
        return 0;
    if (liveAnimation && !liveAnimation->Equals(animation.get()))
        return 0;
    if (!hasPage || pageId != page->GetPageId())
        return 0;
    for (size_t i = 0; i < match.size(); ++i)
        if (match[i] != int(i))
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
    for (size_t i = 0; i < objects.size(); ++i) {
        std::unique_ptr<PenNode> clone = objects[i]->Clone();
        // The next state taken of the page finds its unchanged objects by these.
        sources_[i] = clone->GetSerial();
        page->AddKeptObject(std::move(clone));
    }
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
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i] != other->objects[i] &&
            !Same(*objects[i], RecordAt(i), *other->objects[i], other->RecordAt(i)))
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

int UndoRing::UndoIndex() const
{
    if (end_ == 0)
        return -1;
    if (cursor_ >= end_)
        return end_ - 2 < first_ ? -1 : end_ - 2;
    return cursor_ <= first_ ? -1 : cursor_ - 1;
}

int UndoRing::RedoIndex() const
{
    return cursor_ >= end_ - 1 ? -1 : cursor_ + 1;
}

int UndoRing::Undo(PageSnapshot*& out)
{
    const int index = UndoIndex();
    if (index < 0)
        return 0;
    cursor_ = index;
    out = At(cursor_);
    return 1;
}

int UndoRing::Redo(PageSnapshot*& out)
{
    const int index = RedoIndex();
    if (index < 0)
        return 0;
    cursor_ = index;
    out = At(cursor_);
    return 1;
}

PageSnapshot* UndoRing::UndoTarget() const
{
    const int index = UndoIndex();
    return index < 0 ? nullptr : At(index);
}

PageSnapshot* UndoRing::RedoTarget() const
{
    const int index = RedoIndex();
    return index < 0 ? nullptr : At(index);
}

void UndoRing::Clear()
{
    for (auto& s : slots_)
        s.reset();
    first_ = end_ = cursor_ = 0;
}
