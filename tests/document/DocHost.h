/*
 * Gives tests a document whose window, dialog and screen hooks only record their arguments in
 * public fields or answer from fields the test fills in beforehand. ManualTimer queues every
 * scheduled call until the test steps through them. FakeClock hands the program a tick value the
 * test sets. Stroke, DocumentBytes and ReadWhileIdle build strokes, serialise a document and wait
 * for worker reading to finish.
 */
#pragma once
// A document with a stand-in window: it records what is shown, answers dialogs and
// message boxes from scripts, and steps timers by hand.

#include "FileNode.h"
#include "PenNodeFactory.h"

#include "Clock.h"
#include "DataStream.h"
#include "Folders.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>

#include <array>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

// One ShowOnWindow call; picture stays null unless keepPictures was set when the call came.
struct Shown {
    QImage picture;
    QRect rect;
    bool layered;
};

class TestDoc : public FileNode {
public:
    TestDoc()
    {
        Attach(this, this);
        // The back buffer takes its size from pageW and pageH here, so later changes to them reach
        // GetPageSize but not this buffer.
        CreateBackBuffer(QSize(pageW, pageH));
    }

    void GetPageSize(int& w, int& h) override { w = pageW; h = pageH; }
    bool HasWindow() const override { return window; }
    void ShowOnWindow(const QImage& picture, const QRect& rect, bool layered) override
    {
        // copy() keeps the pixels as they were at this call; without keepPictures only the rect
        // and flag are kept.
        shown.push_back({keepPictures ? picture.copy() : QImage(), rect, layered});
    }
    void DrawOnWindow(const QImage& picture, QPoint at) override { drawnOnWindow.push_back({picture.size(), at}); }
    void TransitionWait(int ms) override { waits.push_back(ms); }
    // Answers are taken from the front of the queue in order, so the first message gets the first
    // answer; once the queue is empty every message gets AnswerNone, and lastButtons always holds
    // the latest call's buttons.
    int ShowMessage(const QString& text, int buttons) override
    {
        messages.push_back(text);
        lastButtons = buttons;
        if (answers.empty())
            return AnswerNone;
        int a = answers.front();
        answers.pop_front();
        return a;
    }
    // An empty saveName acts as a cancel: false is returned and chosen is left untouched, while
    // the proposed name is recorded either way.
    bool AskSaveFileName(const QString& proposed, QString& chosen) override
    {
        proposedSave = proposed;
        if (saveName.isEmpty())
            return false;
        chosen = saveName;
        return true;
    }
    bool AskOpenFileName(const QString& proposed, QString& chosen) override
    {
        proposedOpen = proposed;
        if (openName.isEmpty())
            return false;
        chosen = openName;
        return true;
    }
    // An empty defaultFolder falls back to the base class's path.
    QString GetUserDefaultPath() override { return defaultFolder.isEmpty() ? FileNode::GetUserDefaultPath() : defaultFolder; }
    QStringList AskBackgroundFiles(const QString& folder, const QString& filter) override
    {
        backgroundFolder = folder;
        backgroundFilter = filter;
        return backgroundFiles;
    }
    std::unique_ptr<QImage> CaptureScreen() override
    {
        // A null screen yields no capture; otherwise the caller gets its own copy.
        return screen.isNull() ? nullptr : std::make_unique<QImage>(screen);
    }
    void OnPageChanged() override { ++pageChanges; }
    void SetTopmost(int t) override { topmostCalls.push_back(t); }

    int pageW = 320;
    int pageH = 240;
    bool window = true;
    bool keepPictures = false;
    std::vector<Shown> shown;
    std::vector<std::pair<QSize, QPoint>> drawnOnWindow;
    std::vector<int> waits;
    std::vector<QString> messages;
    std::deque<int> answers;
    int lastButtons = -1;
    QString saveName;
    QString openName;
    QString proposedSave;
    QString proposedOpen;
    QString defaultFolder;
    QStringList backgroundFiles;
    QString backgroundFolder;
    QString backgroundFilter;
    QImage screen;
    int pageChanges = 0;
    std::vector<int> topmostCalls;
};

// Timers run by hand: every scheduled call with its delay.
class ManualTimer {
public:
    // The returned callable only queues calls and captures this, so the ManualTimer must outlive
    // anything holding it.
    AnimationScheduler Scheduler()
    {
        return [this](int ms, QObject* ctx, std::function<void()> fn) {
            queue.push_back({ms, QPointer<QObject>(ctx), std::move(fn)});
        };
    }
    // Runs one pending call (advancing the clock by its delay); false when none is left.
    bool Step()
    {
        while (!queue.empty()) {
            Item it = std::move(queue.front());
            queue.pop_front();
            // A QPointer becomes null once its object is destroyed; such calls are dropped without
            // running or recording a wait, and the loop moves to the next one.
            if (!it.ctx)
                continue;
            waits.push_back(it.ms);
            it.fn();
            return true;
        }
        return false;
    }
    // The limit ends runs where each call schedules another; the count of calls actually run is
    // returned.
    int RunAll(int limit = 100000)
    {
        int n = 0;
        while (n < limit && Step())
            ++n;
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

// A settable clock for the duration of a test.
class FakeClock {
public:
    // Only one FakeClock should be alive at a time, since destroying either one clears the source.
    FakeClock() { SetTickSource([this] { return now; }); }
    ~FakeClock() { SetTickSource(nullptr); }
    uint32_t now = 1000;
};

// A freehand stroke through the given points, ticks as given.
inline std::unique_ptr<PenNode> Stroke(int type, std::initializer_list<std::array<int, 3>> pts)
{
    std::unique_ptr<PenNode> n = CreatePenNode(type);
    for (const auto& p : pts)
        n->AddPointXY(p[0], p[1], 1, p[2]);
    // Bounds are recomputed once, after all points are in.
    n->RecalcBounds();
    return n;
}

inline QByteArray DocumentBytes(FileNode& doc)
{
    DataStream ds;
    doc.SaveToStream(ds);
    return ds.ToByteArray();
}

// Reads what remains on a worker, as the program does once the first page shows, and
// serves events until it is taken in.
inline void ReadWhileIdle(FileNode& doc)
{
    doc.ReadRestOnWorker();
    // Events are served in 20 ms waits for at most 60 seconds; the helper returns either way, so a
    // caller must still check IsReadingPages itself.
    for (QDeadlineTimer deadline(std::chrono::seconds(60)); doc.IsReadingPages() && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}
