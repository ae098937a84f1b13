#pragma once
// The writing recorder: while recording, timed steps (copies of pages, clones of committed
// objects); a replay draws them again in order with the recorded pauses, freehand
// strokes growing three points at a time. The replay runs on the UI thread, one frame per
// timer shot; every wait is limited to kMaxWaitMs.

#include "PageAnimation.h"
#include "PageNode.h"
#include "UndoRing.h"

#include <QImage>
#include <QObject>

#include <cstdint>
#include <memory>
#include <vector>

class DataStream;
class FileNode;
class ISoundRecorder;

// One recorded step.
class RecData {
public:
    RecData() = default;
    RecData(const RecData&) = delete;
    RecData& operator=(const RecData&) = delete;
    ~RecData();

    void Save(DataStream& ds) const;
    // False (stream failed) for a damaged step or a kind or type without a class.
    bool Load(DataStream& ds, IPageEventHandler* host, IPenEventHandler* handler);

    std::unique_ptr<PenNode> object;   // pen step
    std::unique_ptr<PageNode> page;    // page step
    int kind = 1;                      // 1 pen step, 0 page step
    uint32_t time = 0;                 // tick when the step was made
};

using StepList = std::vector<std::unique_ptr<RecData>>;

class CStepRecorder {
public:
    enum State { Stopped = 0, Paused = 1, Recording = 2, Replaying = 3 };
    static constexpr uint32_t kMaxWaitMs = 100000;

    // One frame of a replay: after drawing it the replay waits `wait` ms.
    struct Frame {
        int step;       // index into the steps
        int points;     // pen step: points drawn (-1 the whole object); page step: -1
        uint32_t wait;
        bool first;     // first frame of its step: pause and stop are noticed here
    };

    CStepRecorder();
    CStepRecorder(const CStepRecorder&) = delete;
    CStepRecorder& operator=(const CStepRecorder&) = delete;
    ~CStepRecorder();

    void Init(FileNode* document);
    void StartRecording();
    void Pause();
    void Stop();
    void Replay();
    int IsReplaying() const { return state_ == Replaying ? 1 : 0; }
    int GetState() const { return state_; }
    // How many recordings were started: tells one recording from the next.
    int Recordings() const { return recordings_; }
    void SetAudioEnabled(int on) { soundOn_ = on; }
    void SetSoundRecorder(ISoundRecorder* sound) { sound_ = sound; }

    void AddStep(PageNode* page, PenNode* object);
    // The page as it is shown now: a page step when a replay at this point would show
    // anything else (another page, or objects, background or picture changed by something
    // that is no pen step: a page turn, Clear page, undo, erasing, a move or a delete).
    void NotePage(PageNode* page);
    // The object just put on page, which a replay showed as it was before: its pen step.
    void AddObjectStep(PageNode* page, PenNode* object);
    // Ends a running replay first, so no frame ever reads a deleted step.
    void ClearSteps();
    const StepList& Steps() const { return steps_; }

    void Save(DataStream& ds) const;
    // Reads a whole record into out; false (and out emptied) when the stream failed.
    static bool LoadSteps(DataStream& ds, StepList& out, IPageEventHandler* host, IPenEventHandler* handler);
    void Load(DataStream& ds, IPageEventHandler* host, IPenEventHandler* handler);
    void AppendSteps(StepList steps);
    // The steps, taken out (a running replay ends first).
    StepList TakeSteps();

    // Milliseconds from one step tick to the next, unsigned and limited to kMaxWaitMs.
    static uint32_t StepDelay(uint32_t from, uint32_t to);
    // Every frame of a replay of the steps, with its wait.
    static std::vector<Frame> PlanReplay(const StepList& steps);

    // Replaces the timer (tests run frames by hand); nullptr restores it.
    void SetScheduler(AnimationScheduler scheduler) { scheduler_ = std::move(scheduler); }
    // The picture the replay draws into (empty when no replay runs).
    const QImage& ReplayPicture() const { return picture_; }

private:
    void Schedule(uint32_t ms);
    void RunNext();
    void DrawFrame(const Frame& frame);
    void FinishReplay();
    // What a replay shows after the last step: that page's state then.
    bool Shows(PageNode& page, std::unique_ptr<PageSnapshot>& changed) const;
    void Follow(PageNode* page, std::unique_ptr<PageSnapshot> taken);

    FileNode* document_ = nullptr;
    int state_ = Stopped;
    int soundOn_ = 0;
    int recordings_ = 0;
    ISoundRecorder* sound_ = nullptr;
    StepList steps_;
    // The page the last steps leave on a replay's picture (null: not known, so the next
    // page noted is recorded), with what its snapshot does not tell: kind and picture.
    std::unique_ptr<PageSnapshot> shown_;
    int shownKind_ = -1;
    qint64 shownPicture_ = 0;

    // Replay state.
    bool replayActive_ = false;
    bool pending_ = false;
    bool layered_ = false;
    std::vector<Frame> plan_;
    size_t next_ = 0;
    QImage picture_;
    std::unique_ptr<QObject> context_;
    AnimationScheduler scheduler_;
};
