/*
 * FakeHost answers a page's callbacks by recording each one in public vectors and counters, and it
 * answers page lookups from the pages it owns, so tests can read back what happened. AddPage
 * creates a page, makes this host that page's object handler and page host, and makes the first
 * page added the current one. FakeScheduler registers itself as the animation scheduler when
 * constructed and unregisters when destroyed. It queues each requested frame instead of starting a
 * timer, and RunAll runs the queue on demand. SaveBytes and StreamOf turn a DataStream into a byte
 * array and back for round-trip fixtures.
 */
#pragma once
// A recording document stand-in (object callbacks, page host and animation host) and a
// hand-stepped animation scheduler, so tests run every frame without waiting.

#include "DataStream.h"
#include "PageAnimation.h"
#include "PageNode.h"

#include <QPointer>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

struct TransformReport {
    int kind;
    float dx, dy, sx, sy, angle;
};

class FakeHost : public IPenEventHandler, public IAnimationHost, public IPageEventHandler {
public:
    // Clearing here destroys the pages before the recording members declared after them, which the
    // default order would destroy first. A page torn down can still report to this host, as a
    // running step does through SetPlaying.
    ~FakeHost() override { pages.clear(); }

    void OnNodeTransformed(int kind, float dx, float dy, float sx, float sy, float angle) override
    {
        transforms.push_back({kind, dx, dy, sx, sy, angle});
    }
    void Redraw() override { ++redraws; }
    void ShowNodeMenu(int x, int y) override { menuAt = {x, y}; }
    void OpenLink(const QString& path) override { links.push_back(path); }
    void SaveUndoState() override { ++undoSaves; }

    PageNode* GetCurrentPage() override { return current; }
    // This is a linear search that returns the first page with the id, or nullptr when none
    // matches, for example for the pageId -1 used in the animation tests.
    PageNode* FindPageById(int id) override
    {
        for (auto& p : pages)
            if (p->GetPageId() == id)
                return p.get();
        return nullptr;
    }
    void SetPlaying(int playing) override { playingHistory.push_back(playing); }

    void GetPageSize(int& w, int& h) override { w = pageW; h = pageH; }

    // Only the first page added becomes current. Later pages leave `current` alone, and tests
    // switch it by hand.
    PageNode* AddPage(int kind = 0)
    {
        pages.push_back(CreatePageNode(kind));
        PageNode* p = pages.back().get();
        p->SetObjectHandler(this);
        p->SetHost(this, 1);
        if (!current)
            current = p;
        return p;
    }

    std::vector<std::unique_ptr<PageNode>> pages;
    PageNode* current = nullptr;
    std::vector<TransformReport> transforms;
    std::vector<int> playingHistory;
    std::vector<QString> links;
    // The value {-1, -1} means no menu has been shown yet.
    PointI menuAt{-1, -1};
    int redraws = 0;
    int undoSaves = 0;
    int pageW = 64;
    int pageH = 48;
};

class FakeScheduler {
public:
    FakeScheduler()
    {
        // The lambda captures `this`. The destructor unregisters it, so no frame requested later
        // can reach a destroyed scheduler.
        SetAnimationScheduler([this](int ms, QObject* ctx, std::function<void()> fn) {
            // The context is held through a QPointer. If that object is destroyed before its frame
            // comes up, the pointer reads null and RunAll drops the frame without calling it.
            queue.push_back({ms, QPointer<QObject>(ctx), std::move(fn)});
        });
    }
    ~FakeScheduler() { SetAnimationScheduler(nullptr); }

    // Runs pending frames in order (frames may schedule more); returns how many ran.
    int RunAll(int limit = 100000)
    {
        int n = 0;
        // Frames queued while a frame runs join the back of the queue, so a whole chain runs in
        // one call. `limit` counts only frames that actually ran: RunAll(5) runs five and leaves
        // the rest queued.
        while (!queue.empty() && n < limit) {
            Item it = std::move(queue.front());
            queue.pop_front();
            // The wait is logged for every dequeued item, dropped ones included, so `waits` lists
            // the requested delays in order.
            waits.push_back(it.ms);
            if (it.ctx) {
                it.fn();
                ++n;
            }
        }
        return n;
    }

    struct Item {
        int ms;
        QPointer<QObject> ctx;
        std::function<void()> fn;
    };
    std::deque<Item> queue;
    std::vector<int> waits;
};

inline QByteArray SaveBytes(const std::function<void(DataStream&)>& write)
{
    DataStream ds;
    write(ds);
    return ds.ToByteArray();
}

inline std::unique_ptr<DataStream> StreamOf(const QByteArray& b)
{
    // The byte array's size is narrowed to int, and its characters are viewed as unsigned bytes.
    return std::make_unique<DataStream>(reinterpret_cast<const uint8_t*>(b.constData()), int(b.size()));
}
