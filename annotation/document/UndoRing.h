#pragma once
// Page-level undo: snapshots of a page (view, object clones, animation list) kept in a
// bounded ring. Every snapshot remembers the page it was taken from, so a restore never
// writes one page's objects into another.

#include "PageAnimation.h"
#include "PageNode.h"

#include <cstdint>
#include <memory>
#include <vector>

class PageSnapshot {
public:
    PageSnapshot() = default;
    PageSnapshot(const PageSnapshot&) = delete;
    PageSnapshot& operator=(const PageSnapshot&) = delete;
    ~PageSnapshot();

    // Copies view, background, animation list and a clone of every object; a null page
    // leaves the snapshot as it is.
    void CaptureFrom(PageNode* page);
    // What CaptureFrom gives, or null when that would equal current (IsEqual): a page that
    // did not change is compared through its records alone, nothing is cloned.
    static std::unique_ptr<PageSnapshot> CaptureIfChanged(PageNode* page, const PageSnapshot* current);
    // Puts the stored state back into the page (any number of times); null is ignored.
    void RestoreTo(PageNode* page) const;
    // 1 when both hold the same objects and animation list. View and background are not
    // compared. Objects are compared by their own check and by their stored records, so
    // moved points and edited fields count even where the object's check ignores them.
    int IsEqual(const PageSnapshot* other) const;

    float zoom = 1.0f;
    float panX = 0.0f;
    float panY = 0.0f;
    Color background{255, 255, 255, 255};
    int pageId = 0;
    bool hasPage = false;   // false: taken without a page
    ObjectList objects;
    std::unique_ptr<PageAnimation> animation;

private:
    struct Digest {
        uint64_t a = 0, b = 0;
        bool operator==(const Digest&) const = default;
    };
    void captureView(PageNode* page);
    void captureClones(PageNode* page);
    // 1 when this snapshot's objects and animation are those of the page, whose records
    // are in pageRecords/pageEnds.
    int holdsPage(PageNode* page, const Digest& pageRecords, const std::vector<int32_t>& pageEnds) const;

    // The stored records of all objects one after the other, for IsEqual: where object i's
    // record ends (recordEnds_[i]) and a digest of their bytes. The bytes themselves are not
    // kept: a page of many strokes holds megabytes of them, written again at every capture.
    static Digest RecordObjects(const PageNode& page, std::vector<int32_t>& ends);
    Digest records_;
    std::vector<int32_t> recordEnds_;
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
    void Clear();

    int Capacity() const { return capacity_; }
    int First() const { return first_; }
    int End() const { return end_; }
    int Cursor() const { return cursor_; }
    int Count() const { return end_ - first_; }

private:
    std::unique_ptr<PageSnapshot>& Slot(int logical) { return slots_[size_t(logical % capacity_)]; }
    PageSnapshot* At(int logical) const { return slots_[size_t(logical % capacity_)].get(); }

    std::vector<std::unique_ptr<PageSnapshot>> slots_;
    int capacity_;
    int first_ = 0;
    int end_ = 0;
    int cursor_ = 0;
};
