#pragma once
// Page-level undo: snapshots of a page (view, object clones, animation list) kept in a
// bounded ring. Every snapshot remembers the page it was taken from, so a restore never
// writes one page's objects into another. Snapshots share the clones of objects that did
// not change between them. A snapshot holds nothing selected: a restore shows its page
// deselected, so a selection alone would be a state no undo could show.

#include "PageAnimation.h"
#include "PageNode.h"

#include <cstdint>
#include <memory>
#include <vector>

// An object as a state holds it: never changed once taken, so every state in which the
// object did not change holds the same one. A restore puts clones of them into the page.
using FrozenObject = std::shared_ptr<const PenNode>;
using FrozenObjectList = std::vector<FrozenObject>;

class PageSnapshot {
public:
    PageSnapshot() = default;
    PageSnapshot(const PageSnapshot&) = delete;
    PageSnapshot& operator=(const PageSnapshot&) = delete;
    ~PageSnapshot();

    // Copies view, background, animation list and a clone of every object, deselected
    // (PageNode::Deselect); a null page leaves the snapshot as it is.
    void CaptureFrom(PageNode* page);
    // What CaptureFrom gives, or null when that would equal current (IsEqual), as it does
    // when the page differs only in which objects are selected. Objects that current holds
    // unchanged are shared with it, so a step costs what the objects it changed cost; a page
    // that did not change is compared object by object, nothing cloned but its selection.
    static std::unique_ptr<PageSnapshot> CaptureIfChanged(PageNode* page, const PageSnapshot* current);
    // Puts the stored state back into the page (any number of times); null is ignored.
    void RestoreTo(PageNode* page) const;
    // 1 when both hold the same objects and animation list. View and background are not
    // compared. Objects are compared field by field where their kind can (strokes), else by
    // their own check and their stored records, so moved points and edited fields count
    // even where the object's check ignores them.
    int IsEqual(const PageSnapshot* other) const;

    float zoom = 1.0f;
    float panX = 0.0f;
    float panY = 0.0f;
    Color background{255, 255, 255, 255};
    int pageId = 0;
    bool hasPage = false;   // false: taken without a page
    FrozenObjectList objects;
    std::unique_ptr<PageAnimation> animation;

private:
    struct Digest {
        uint64_t a = 0, b = 0;
        bool operator==(const Digest&) const = default;
    };
    // The page's objects as a snapshot holds them, with their records' digests.
    struct Seen;
    static Seen Look(const PageNode& page);
    void captureView(PageNode* page);
    // Appends the page's objects, each shared with previous where previous holds it with
    // the same record (match[i], -1 for none), else cloned.
    void captureObjects(const PageNode& page, const PageSnapshot* previous, const std::vector<int>& match,
                        Seen&& seen);
    // For every object of the page, the index of previous's object it equals (by its
    // record and its own check), -1 for none; found by the identity of the page object it
    // was taken from, else at the same place.
    static std::vector<int> Match(const PageNode& page, const Seen& seen, const PageSnapshot* previous);
    // 1 when this snapshot's objects and animation are those of the page (match from Match).
    int holdsPage(PageNode* page, const std::vector<int>& match) const;

    // Whether a (with its record's digest) holds what b does.
    static bool Same(const PenNode& a, const Digest& aRecord, const PenNode& b, const Digest& bRecord);
    // A digest of each object's stored record (none for kinds that compare their fields).
    // The bytes themselves are not kept: a page of many objects holds megabytes of them.
    static std::vector<Digest> RecordObjects(const Seen& seen);
    // Empty while every object compares its own fields.
    std::vector<Digest> records_;
    Digest RecordAt(size_t i) const { return records_.empty() ? Digest() : records_[i]; }
    // The identity (serial) of the page object each of objects was taken from.
    // A restore changes them to its clones' (what the state restores stays as it was).
    mutable std::vector<uint64_t> sources_;
};

class UndoRing {
public:
    explicit UndoRing(int capacity);
    UndoRing(const UndoRing&) = delete;
    UndoRing& operator=(const UndoRing&) = delete;
    ~UndoRing();

    void Push(std::unique_ptr<PageSnapshot> snapshot);
    PageSnapshot* GetCurrent() const;
    // 1 and the snapshot to restore, else 0 (out untouched).
    int Undo(PageSnapshot*& out);
    int Redo(PageSnapshot*& out);
    // What Undo and Redo would give, the ring staying where it is; null for nothing.
    PageSnapshot* UndoTarget() const;
    PageSnapshot* RedoTarget() const;
    void Clear();

    int Capacity() const { return capacity_; }
    int First() const { return first_; }
    int End() const { return end_; }
    int Cursor() const { return cursor_; }
    int Count() const { return end_ - first_; }

private:
    std::unique_ptr<PageSnapshot>& Slot(int logical) { return slots_[size_t(logical % capacity_)]; }
    PageSnapshot* At(int logical) const { return slots_[size_t(logical % capacity_)].get(); }
    // Where Undo and Redo would move the cursor, -1 for nowhere.
    int UndoIndex() const;
    int RedoIndex() const;

    std::vector<std::unique_ptr<PageSnapshot>> slots_;
    int capacity_;
    int first_ = 0;
    int end_ = 0;
    int cursor_ = 0;
};
