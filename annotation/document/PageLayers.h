#pragma once
// Pictures of pages' committed objects kept between redraws, and drawing a page afresh in
// horizontal bands on a thread pool.
//
// A page's picture holds its background and its objects from the bottom up to the first
// object that is drawn live on every redraw: a selected one, or one of a kind whose look
// may change without the page hearing of it. Every object in the picture leaves a
// signature (identity, revision, matrix, colour, state, points); a redraw that finds them
// all unchanged copies the picture and draws only what was added above it, anything else
// draws the picture again. A picture is as large as the back buffer, device pixels.

#include <QImage>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

class PageNode;
class PenNode;

namespace pagelayers {

// Objects whose look follows from what their signature covers: those of the basic kinds
// (drawn on worker threads where no font is used) and those that say so themselves (drawn
// on the calling thread). They are kept in pictures.
bool IsStableKind(const PenNode& node);
uint64_t Signature(const PenNode& node);
// Whether every object of the page is of a kind drawn on any thread (no text, no kinds of
// other libraries): such pages may be drawn at once on several threads.
bool OnlyThreadSafeKinds(const PageNode& page);
// Draws objects [from, to) of the page onto target, after the page's background when
// asked, in horizontal bands on worker threads (bands 0: one per core no other thread is
// running on, and one thread for a few objects or for objects so tall that most bands would
// each draw them whole). The pixels are those of one painter
// drawing the same in order. scale: target pixels per page pixel (a picture smaller or
// larger than the page).
void DrawObjects(PageNode& page, QImage& target, int from, int to, bool background, int bands = 0,
                 double scale = 1.0);
// As bands 0, on a worker whose caller only waits for it: the caller's core counts as free.
constexpr int kBandsBesideAWaitingThread = -1;

} // namespace pagelayers

class PageLayerCache {
public:
    // How many pages keep a picture (the ones drawn last).
    static constexpr int kPages = 3;

    PageLayerCache() = default;
    PageLayerCache(const PageLayerCache&) = delete;
    PageLayerCache& operator=(const PageLayerCache&) = delete;
    ~PageLayerCache() { FinishDrawingAhead(); }

    // Starts drawing the page's picture for a target like this one on a worker, so that
    // the caller can do other work that only reads the page meanwhile; false (nothing
    // started) where some object could write while drawn or only draws on this thread.
    // Until FinishDrawingAhead the page must not change; every other call waits for it.
    bool DrawAhead(PageNode* page, const QImage& target);
    // Waits for a picture being drawn ahead and keeps it as Compose would have.
    void FinishDrawingAhead();
    bool IsDrawingAhead() const { return bool(ahead_); }

    // Draws onto target (cleared) the page's background and its objects below the first
    // one drawn live, reusing and extending the page's picture; returns that object's index.
    int Compose(PageNode* page, QImage& target);
    // Forgets the picture of that page.
    void Drop(const PageNode* page);
    // Forgets the pictures of pages not in the list.
    void Keep(const std::vector<const PageNode*>& pages);
    void Clear()
    {
        FinishDrawingAhead();
        entries_.clear();
    }
    bool Has(const PageNode* page) const;
    // Bands used for a fresh picture (0: as DrawObjects chooses).
    void SetBands(int bands) { bands_ = bands; }
    // How many pictures were drawn from the background up.
    int FreshPictures() const { return fresh_; }

private:
    struct Key {
        const PageNode* page = nullptr;
        int pageId = 0;
        int kind = 0;
        uint32_t background = 0;
        float zoom = 0, panX = 0, panY = 0;
        qint64 image = 0;
        int pageW = 0, pageH = 0;
        QSize size;
        qreal ratio = 1;
        QImage::Format format = QImage::Format_Invalid;
        bool operator==(const Key& o) const;
    };
    struct Entry {
        Key key;
        QImage picture;
        std::vector<uint64_t> signatures;
        uint64_t used = 0;
    };
    // A picture being drawn by a worker; all but the thread are the worker's until it ends.
    struct Ahead {
        Key key;
        QImage picture;
        std::vector<uint64_t> signatures;
        int live = 0;
        std::thread worker;
    };
    static Key KeyOf(PageNode* page, const QImage& target);
    // The page's entry, made (the one used longest ago dropped) where there is none.
    Entry& EntryOf(const PageNode* page);

    std::vector<Entry> entries_;
    std::unique_ptr<Ahead> ahead_;
    uint64_t clock_ = 0;
    int bands_ = 0;
    int fresh_ = 0;
};
