/*
 * Records timed steps while recording and replays them onto an offscreen picture that is shown on
 * the document window. AddStep, NotePage and AddObjectStep append clones of pages and objects, and
 * shown_ tracks the page a replay would show after the last step, so NotePage adds a page step
 * only on a visible change. Replay turns the steps into frames with PlanReplay; each timer shot
 * runs RunNext, which draws one frame and schedules the next, until FinishReplay ends it.
 */
#include "StepRecorder.h"

#include "Clock.h"
#include "DataStream.h"
#include "DocumentServices.h"
#include "FileNode.h"
#include "PenNodeFactory.h"
#include "PenNodeType.h"
#include "PixelRatio.h"
#include "RecordLimits.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// Smallest stored step: kind, type, the shortest body (a tag-less count) and an empty time.
constexpr int kMinStepBytes = 16;

// Pen steps of these types replay as growing strokes, drawn in partial frames of three more points
// each.
bool Grows(int type)
{
    return type >= PenNodeType::Curve && type <= PenNodeType::Texture;
}

void DefaultSchedule(int ms, QObject* context, std::function<void()> frame)
{
    // The frame is bound to context: Qt does not call it once that object is deleted, which is how
    // FinishReplay and the destructor drop a pending frame.
    QTimer::singleShot(ms, context, std::move(frame));
}

// The picture behind an image or screen page (0: none), by identity.
qint64 PictureKey(const PageNode& page)
{
    const auto* imagePage = dynamic_cast<const PageNode_Image*>(&page);
    // cacheKey identifies the image data, so a page whose picture was replaced reads as changed
    // even with the same page id.
    return imagePage && imagePage->GetImage() ? imagePage->GetImage()->cacheKey() : 0;
}

} // namespace

// ---- RecData ----

RecData::~RecData() = default;

void RecData::Save(DataStream& ds) const
{
    // The layout is kind, the node's type or page kind, the node's own record, then the time as
    // text; Load reads it back in that order.
    ds.WriteInt(kind);
    if (kind == 1 && object) {
        ds.WriteInt(object->GetType());
        object->Save(ds);
    } else if (page) {
        ds.WriteInt(page->GetKind());
        page->Save(ds);
    }
    ds.WriteIntText(int(time));
}

bool RecData::Load(DataStream& ds, IPageEventHandler* host, IPenEventHandler* handler)
{
    int32_t k = 0, type = 0;
    ds.ReadInt(k);
    ds.ReadInt(type);
    if (ds.Failed())
        return false;
    kind = k;
    if (kind == 1) {
        // An unknown type yields no object, and its body cannot be skipped, so the whole read
        // fails.
        object = CreatePenNode(type);
        if (!object) {
            record::Fail(ds);
            return false;
        }
        object->Load(ds);
        if (!ds.Failed() && object->GetType() != type)
            record::Fail(ds);
        if (!ds.Failed())
            object->SetOwner(handler, 1);
    } else if (kind == 0) {
        page = CreatePageNode(type);
        if (!page) {
            record::Fail(ds);
            return false;
        }
        page->SetObjectHandler(handler);
        page->SetHost(host, 1);
        page->Load(ds);
    } else {
        // Nothing says how long the body of another kind is.
        record::Fail(ds);
        return false;
    }
    int t = 0;
    ds.ReadIntText(t);
    time = uint32_t(t);
    return !ds.Failed();
}

// ---- CStepRecorder ----

CStepRecorder::CStepRecorder() : scheduler_(DefaultSchedule) {}

CStepRecorder::~CStepRecorder()
{
    // Dropping context_ first cancels a timer shot whose lambda still points at this recorder.
    context_.reset();
}

void CStepRecorder::Init(FileNode* document)
{
    document_ = document;
}

void CStepRecorder::StartRecording()
{
    state_ = Recording;
    ++recordings_;
    if (soundOn_ && sound_)
        sound_->Record();
}

void CStepRecorder::Pause()
{
    state_ = Paused;
    if (soundOn_ && sound_)
        sound_->Stop();
}

void CStepRecorder::Stop()
{
    state_ = Stopped;
    if (soundOn_ && sound_)
        sound_->Stop();
    if (replayActive_)
        FinishReplay();
}

uint32_t CStepRecorder::StepDelay(uint32_t from, uint32_t to)
{
    // Unsigned subtraction: ticks 5000 to 5300 give 300; a tick that went backwards wraps to a
    // huge value and is cut to kMaxWaitMs.
    return std::min<uint32_t>(to - from, kMaxWaitMs);
}

std::vector<CStepRecorder::Frame> CStepRecorder::PlanReplay(const StepList& steps)
{
    std::vector<Frame> plan;
    for (size_t i = 0; i < steps.size(); ++i) {
        const RecData& s = *steps[i];
        // Each step waits until the next step's tick; the last step waits 0.
        const uint32_t delay = i + 1 < steps.size() ? StepDelay(s.time, steps[i + 1]->time) : 0;
        const int step = int(i);
        if (s.kind == 0 && s.page) {
            plan.push_back({step, -1, delay, true});
        } else if (s.kind == 1 && s.object) {
            const PenNode& obj = *s.object;
            const int count = obj.GetPointCount();
            uint32_t last = delay;
            bool first = true;
            if (Grows(obj.GetType())) {
                const PointList& pts = obj.GetPoints();
                // Partial frames draw 3, 6, 9 points while n stays below count - 1, so strokes of
                // four points or fewer get only the whole-object frame; with 10 points: frames of
                // 3 and 6 points, then the whole stroke.
                for (int n = 3; n < count - 1;) {
                    plan.push_back({step, n, 0, first});
                    first = false;
                    n += 3;
                    if (n < count) {
                        // A partial frame waits as long as the pen took from its last point to the
                        // last point of the next frame, by the points' ticks.
                        last = StepDelay(uint32_t(pts[size_t(n - 3)].tick), uint32_t(pts[size_t(n)].tick));
                        plan.back().wait = last;
                    }
                }
            }
            // The closing frame draws the whole object and waits `last`; it is the step's first
            // frame only when no partial frame came before.
            plan.push_back({step, -1, last, first});
        }
    }
    return plan;
}

void CStepRecorder::Replay()
{
    if (replayActive_) {
        // A paused replay goes on from where it stopped; a running one is left alone.
        if (state_ == Paused) {
            state_ = Replaying;
            if (!pending_)
                Schedule(0);
        }
        return;
    }
    state_ = Replaying;
    if (steps_.empty() || !document_) {
        state_ = Stopped;
        return;
    }
    plan_ = PlanReplay(steps_);
    next_ = 0;
    replayActive_ = true;
    layered_ = false;
    document_->SetPlaying(1);
    // Made at the document's client size and pixel ratio; a page step clears it to transparent
    // before drawing.
    picture_ = pixels::CreatePicture(document_->GetClientSize(), document_->PixelRatio());
    picture_.fill(Qt::black);
    // A fresh context per replay, so FinishReplay can drop its pending shot by deleting it.
    context_ = std::make_unique<QObject>();
    if (soundOn_ && sound_)
        sound_->Play();
    Schedule(0);
}

void CStepRecorder::Schedule(uint32_t ms)
{
    pending_ = true;
    scheduler_(int(std::min(ms, kMaxWaitMs)), context_.get(), [this] {
        pending_ = false;
        RunNext();
    });
}

void CStepRecorder::RunNext()
{
    if (!replayActive_)
        return;
    if (next_ >= plan_.size()) {
        FinishReplay();
        return;
    }
    const Frame frame = plan_[next_];
    // Pause and stop are checked only at a step's first frame, so a growing stroke finishes before
    // the replay halts; any state other than Replaying or Paused ends the replay.
    if (frame.first) {
        if (state_ == Paused)
            return;   // Replay schedules again
        if (state_ != Replaying) {
            FinishReplay();
            return;
        }
    }
    ++next_;
    DrawFrame(frame);
    Schedule(frame.wait);
}

void CStepRecorder::DrawFrame(const Frame& frame)
{
    if (frame.step < 0 || size_t(frame.step) >= steps_.size() || picture_.isNull())
        return;
    RecData& s = *steps_[size_t(frame.step)];
    {
        QPainter p(&picture_);
        p.setRenderHint(QPainter::Antialiasing);
        if (s.kind == 0 && s.page) {
            // layered_ keeps whether the last page drawn is transparent, and goes to ShowOnWindow
            // with this and every later frame.
            layered_ = s.page->GetKind() == PageKind_Transparent;
            // The page as it was then, and nothing of what was drawn before: a transparent
            // page paints no background over it. Handles of the moment are no writing.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(pixels::LogicalRect(picture_), Qt::transparent);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            SelectionHidden hidden(s.page.get());
            s.page->Draw(p);
        } else if (s.object) {
            // The recorded clone itself is deselected, so it is never drawn as selected here or in
            // later replays.
            if (s.object->GetState() == StateSelected)
                s.object->SetState(StateNormal);
            if (frame.points < 0) {
                s.object->Draw(p);
            } else {
                // A clone holding only the first frame.points points draws the stroke as far as
                // the pen had got.
                std::unique_ptr<PenNode> part = s.object->Clone();
                part->ClearPoints();
                const PointList& pts = s.object->GetPoints();
                for (int i = 0; i < frame.points && i < int(pts.size()); ++i)
                    part->Points().push_back(pts[size_t(i)]);
                part->Draw(p);
            }
        }
    }
    if (document_ && document_->HasWindow())
        document_->ShowOnWindow(picture_, pixels::LogicalRect(picture_), layered_);
}

void CStepRecorder::FinishReplay()
{
    replayActive_ = false;
    pending_ = false;
    context_.reset();   // drops a frame still scheduled
    plan_.clear();
    next_ = 0;
    picture_ = QImage();
    state_ = Stopped;
    if (document_) {
        document_->Redraw();
        document_->SetPlaying(0);
    }
}

void CStepRecorder::AddStep(PageNode* page, PenNode* object)
{
    // Steps are kept only while recording; a call with both adds a page step, then a pen step.
    if (state_ != Recording || (!page && !object))
        return;
    if (page) {
        auto step = std::make_unique<RecData>();
        step->kind = 0;
        step->page = page->Clone();
        step->time = Tick();
        steps_.push_back(std::move(step));
        // The recorded page is now what a replay shows, so NotePage skips it until it changes.
        Follow(page, nullptr);
    }
    if (object) {
        auto step = std::make_unique<RecData>();
        step->kind = 1;
        step->object = object->Clone();
        step->time = Tick();
        steps_.push_back(std::move(step));
        // Where it went is not known here: the next page noted is recorded whole.
        shown_.reset();
    }
}

bool CStepRecorder::Shows(PageNode& page, std::unique_ptr<PageSnapshot>& changed) const
{
    changed.reset();
    // A different page, kind, picture or background means a page step at once; the snapshot check
    // below covers objects and animation only.
    if (!shown_ || shown_->pageId != page.GetPageId() || shownKind_ != page.GetKind() ||
        shownPicture_ != PictureKey(page) || !(shown_->background == page.GetBackgroundColor()))
        return false;
    // Which objects are selected is no change; their places, looks and order are.
    changed = PageSnapshot::CaptureIfChanged(&page, shown_.get());
    return !changed;
}

void CStepRecorder::Follow(PageNode* page, std::unique_ptr<PageSnapshot> taken)
{
    if (!taken) {
        // Objects that did not change are shared with the state before; none: nothing changed.
        const bool samePage = shown_ && shown_->pageId == page->GetPageId();
        // With no snapshot to compare against, a capture is always returned, so shown_ is set
        // below; a null result means the page still matches shown_, which is kept.
        taken = PageSnapshot::CaptureIfChanged(page, samePage ? shown_.get() : nullptr);
    }
    if (taken)
        shown_ = std::move(taken);
    // These are set even when the snapshot was kept, since its own comparison does not look at
    // them.
    shown_->background = page->GetBackgroundColor();
    shownKind_ = page->GetKind();
    shownPicture_ = PictureKey(*page);
}

void CStepRecorder::NotePage(PageNode* page)
{
    if (state_ != Recording || !page)
        return;
    std::unique_ptr<PageSnapshot> changed;
    if (Shows(*page, changed))
        return;
    auto step = std::make_unique<RecData>();
    step->kind = 0;
    step->page = page->Clone();
    step->time = Tick();
    steps_.push_back(std::move(step));
    Follow(page, std::move(changed));
}

void CStepRecorder::AddObjectStep(PageNode* page, PenNode* object)
{
    if (state_ != Recording || !object)
        return;
    auto step = std::make_unique<RecData>();
    step->kind = 1;
    step->object = object->Clone();
    step->time = Tick();
    steps_.push_back(std::move(step));
    // The replay showed the page as it was and draws the object over it.
    if (page && shown_ && shown_->pageId == page->GetPageId())
        Follow(page, nullptr);
    else
        shown_.reset();
}

void CStepRecorder::ClearSteps()
{
    if (replayActive_)
        Stop();
    steps_.clear();
    shown_.reset();
}

void CStepRecorder::Save(DataStream& ds) const
{
    ds.WriteInt(int32_t(steps_.size()));
    for (const auto& s : steps_)
        s->Save(ds);
}

bool CStepRecorder::LoadSteps(DataStream& ds, StepList& out, IPageEventHandler* host, IPenEventHandler* handler)
{
    int32_t n = 0;
    ds.ReadInt(n);
    // record::CheckCount vets the count against kMinStepBytes, the smallest stored step, before
    // any step is made.
    if (!record::CheckCount(ds, n, kMinStepBytes)) {
        out.clear();
        return false;
    }
    for (int32_t i = 0; i < n; ++i) {
        auto step = std::make_unique<RecData>();
        if (!step->Load(ds, host, handler)) {
            // One bad step empties out, so a caller gets either every step or none.
            out.clear();
            return false;
        }
        out.push_back(std::move(step));
    }
    return true;
}

void CStepRecorder::Load(DataStream& ds, IPageEventHandler* host, IPenEventHandler* handler)
{
    StepList loaded;
    if (LoadSteps(ds, loaded, host, handler))
        AppendSteps(std::move(loaded));
}

StepList CStepRecorder::TakeSteps()
{
    if (replayActive_)
        Stop();
    shown_.reset();
    return std::exchange(steps_, StepList());
}

void CStepRecorder::AppendSteps(StepList steps)
{
    // The page the appended steps end on is not tracked, so the next page noted is recorded whole.
    if (!steps.empty())
        shown_.reset();
    for (auto& s : steps)
        steps_.push_back(std::move(s));
}
