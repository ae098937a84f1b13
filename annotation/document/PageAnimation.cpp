/*
 * Holds the steps of a page's animation and plays them one at a time on timer shots. Each step is
 * made from the objects selected on the current page, keeps their creation ticks as ids, and looks
 * those objects up again on every frame. PageAnimation::PlayNext records an undo state, plays the
 * current step and moves on. A playing step reschedules Frame until its effect is done, then
 * Finish ends it. BeginPlaying and EndPlaying count steps per host, so the host is told it is
 * playing when its first step starts and stopped only when its last step ends.
 */
#include "PageAnimation.h"

#include "DataStream.h"
#include "PageNode.h"
#include "RecordLimits.h"

#include <QTimer>

#include <algorithm>
#include <unordered_map>

namespace {

// Longest wait between two path frames: a wrapped or crafted tick gap must not stall.
constexpr int kMaxPathWaitMs = 2000;
// DropIn runs 20 frames 20 ms apart, so a drop takes about 400 ms.
constexpr int kDropFrames = 20;
constexpr int kDropPeriodMs = 20;
constexpr int kFadePeriodMs = 20;
constexpr int kTurnPeriodMs = 50;
// Smallest stored step: effect, page id, four floats as texts (counts only), id count.
constexpr int kMinStepBytes = 4 + 4 + 4 * 4 + 4;

// An empty scheduler means Schedule falls back to QTimer::singleShot.
AnimationScheduler& Scheduler()
{
    static AnimationScheduler s;
    return s;
}

std::unordered_map<IAnimationHost*, int>& PlayingCounts()
{
    static std::unordered_map<IAnimationHost*, int> m;
    return m;
}

void BeginPlaying(IAnimationHost* host)
{
    // The post-increment yields the old count, so SetPlaying(1) fires only when the first step
    // starts for this host.
    if (host && PlayingCounts()[host]++ == 0)
        host->SetPlaying(1);
}

// Steps run side by side; the host stops playing only when the last one ends.
void EndPlaying(IAnimationHost* host)
{
    if (!host)
        return;
    auto it = PlayingCounts().find(host);
    if (it == PlayingCounts().end())
        return;
    if (--it->second <= 0) {
        PlayingCounts().erase(it);
        host->SetPlaying(0);
    }
}

bool IsEntrance(int effect)
{
    return effect == CAnimationNode::DropIn || effect == CAnimationNode::FadeIn;
}

} // namespace

void SetAnimationScheduler(AnimationScheduler scheduler)
{
    Scheduler() = std::move(scheduler);
}

int PlayingStepCount(IAnimationHost* host)
{
    auto it = PlayingCounts().find(host);
    return it == PlayingCounts().end() ? 0 : it->second;
}

// ---- CAnimationNode ----

CAnimationNode::CAnimationNode(IPenEventHandler* owner) : owner_(owner) {}

CAnimationNode::CAnimationNode(int eff, IPenEventHandler* owner) : effect(eff), owner_(owner)
{
    IAnimationHost* host = Host();
    PageNode* page = host ? host->GetCurrentPage() : nullptr;
    if (!page)
        return;
    pageId = page->GetPageId();
    for (const auto& obj : page->Objects()) {
        if (obj->GetState() != StateSelected)
            continue;
        // Creation ticks serve as ids; CollectTargets finds the objects again with FindObjectById.
        objectIds.push_back(obj->GetCreationTick());
        if (IsEntrance(effect))
            obj->SetState(StateHidden);
    }
}

// Copies the stored settings and the path, but not the targets or run state, so a copy starts
// idle.
CAnimationNode::CAnimationNode(const CAnimationNode& o)
    : effect(o.effect),
      pageId(o.pageId),
      zoomTotal(o.zoomTotal),
      zoomStep(o.zoomStep),
      totalAngle(o.totalAngle),
      angleStep(o.angleStep),
      objectIds(o.objectIds),
      path_(o.path_),
      owner_(o.owner_)
{
}

CAnimationNode::~CAnimationNode()
{
    // A step destroyed mid-run still ends its count, or the host would stay in the playing state.
    if (running_) {
        running_ = false;
        EndPlaying(runHost_);
    }
}

IAnimationHost* CAnimationNode::Host() const
{
    return dynamic_cast<IAnimationHost*>(owner_);
}

void CAnimationNode::SetPath(const PointList& points)
{
    path_ = points;
}

void CAnimationNode::CollectTargets()
{
    targets_.clear();
    IAnimationHost* host = Host();
    PageNode* page = host ? host->FindPageById(pageId) : nullptr;
    // With no page found, targets stay empty; frames still run to their end but move nothing.
    if (!page)
        return;
    for (int id : objectIds)
        if (PenNode* obj = page->FindObjectById(id))
            targets_.push_back(obj);
}

void CAnimationNode::RevealPending()
{
    if (!IsEntrance(effect))
        return;
    CollectTargets();
    for (PenNode* t : targets_)
        if (t->GetState() == StateHidden)
            t->SetState(StateNormal);
}

void CAnimationNode::Repaint()
{
    if (owner_)
        owner_->Redraw();
}

void CAnimationNode::Play()
{
    if (running_)
        Finish();
    // A fresh context per run: pending frames of a previous run were bound to the old context and
    // are dropped along with it.
    runContext_ = std::make_unique<QObject>();
    running_ = true;
    runHost_ = Host();
    BeginPlaying(runHost_);
    frame_ = 0;
    accum_ = 0.0f;
    CollectTargets();
    switch (effect) {
    case DropIn: {
        int64_t d = 0;
        for (PenNode* t : targets_) {
            t->SetState(StateNormal);
            RectXYWH b;
            t->GetTransformedBounds(b);
            // d is the lowest bottom edge among the targets. Example: bottoms at 300 and 400 give
            // d = 400, so all targets move up 400, then 20 frames move them down 20 each.
            d = std::max<int64_t>(d, int64_t(b.Y) + b.Height);
        }
        for (PenNode* t : targets_)
            t->Translate(0.0f, float(-d));
        Repaint();
        dropStep_ = float(d) / float(kDropFrames);
        break;
    }
    case FadeIn:
        for (PenNode* t : targets_)
            t->SetState(StateNormal);
        break;
    case Zoom:
        accum_ = 1.0f;
        break;
    default:
        break;
    }
    Frame();
}

void CAnimationNode::Schedule(int ms, void (CAnimationNode::*next)())
{
    // The lambda captures this; it is safe only because the frame is bound to runContext_, which
    // the step owns and which dies with it.
    auto frame = [this, next] { (this->*next)(); };
    if (Scheduler())
        Scheduler()(ms, runContext_.get(), frame);
    else
        QTimer::singleShot(ms, runContext_.get(), frame);
}

void CAnimationNode::Frame()
{
    if (!running_)
        return;
    CollectTargets();
    switch (effect) {
    case DropIn:
        if (frame_ >= kDropFrames)
            break;
        for (PenNode* t : targets_)
            t->Translate(0.0f, dropStep_);
        ++frame_;
        Repaint();
        Schedule(kDropPeriodMs, &CAnimationNode::Frame);
        return;
    case Zoom:
        accum_ += zoomStep;
        if (zoomTotal < accum_)
            break;
        // The factor is (accum+step)/accum, so the frames telescope. Frames at accum 1.1 and 1.2
        // multiply to 1.3/1.1 of the start size.
        for (PenNode* t : targets_)
            t->Scale(1.0f + zoomStep / accum_, 1.0f + zoomStep / accum_);
        Repaint();
        Schedule(kTurnPeriodMs, &CAnimationNode::Frame);
        return;
    case Spin: {
        // A spin runs only when the total and the step share a sign; a zero or mixed pair ends at
        // once. At 360 and 10, accum goes 10..360, giving 36 turns of 10.
        const bool positive = totalAngle > 0 && angleStep > 0;
        const bool negative = totalAngle < 0 && angleStep < 0;
        if (!positive && !negative)
            break;
        accum_ += angleStep;
        if (positive ? totalAngle < accum_ : totalAngle > accum_)
            break;
        for (PenNode* t : targets_)
            t->Rotate(angleStep);
        Repaint();
        Schedule(kTurnPeriodMs, &CAnimationNode::Frame);
        return;
    }
    case MovePath: {
        const int i = frame_ + 1;
        if (i > int(path_.size()) - 2)
            break;
        const PointNode& a = path_[size_t(i - 1)];
        const PointNode& b = path_[size_t(i)];
        for (PenNode* t : targets_)
            t->Translate(float(b.x - a.x), float(b.y - a.y));
        ++frame_;
        Repaint();
        // The wait before the next frame is the tick gap between the two path points, clamped to
        // 0..2000 ms.
        const int64_t gap = int64_t(b.tick) - int64_t(a.tick);
        Schedule(int(std::clamp<int64_t>(gap, 0, kMaxPathWaitMs)), &CAnimationNode::Frame);
        return;
    }
    case FadeIn:
    case FadeOut: {
        // Alpha moves by 2 each frame. FadeIn goes 0..254 and FadeOut goes 255..1, so each takes
        // 128 frames at 20 ms.
        const int alpha = effect == FadeIn ? frame_ * 2 : 255 - frame_ * 2;
        if (effect == FadeIn ? alpha > 254 : alpha < 1)
            break;
        for (PenNode* t : targets_)
            t->SetAlpha(uint8_t(alpha));
        ++frame_;
        Repaint();
        Schedule(kFadePeriodMs, &CAnimationNode::Frame);
        return;
    }
    default:
        break;
    }
    Finish();
}

void CAnimationNode::Finish()
{
    if (!running_)
        return;
    running_ = false;
    targets_.clear();
    EndPlaying(runHost_);
}

// Load reads these fields in this same order; the path, targets and run state are not stored.
void CAnimationNode::Save(DataStream& ds) const
{
    ds.WriteInt(effect);
    ds.WriteInt(pageId);
    ds.WriteFloat(totalAngle);
    ds.WriteFloat(zoomTotal);
    ds.WriteFloat(angleStep);
    ds.WriteFloat(angleStep);
    ds.WriteIntArray(objectIds);
}

void CAnimationNode::Load(DataStream& ds)
{
    ds.ReadInt(effect);
    ds.ReadInt(pageId);
    ds.ReadFloat(totalAngle);
    ds.ReadFloat(zoomTotal);
    ds.ReadFloat(angleStep);
    ds.ReadFloat(angleStep);
    // zoomStep is not read from the stream, so a loaded step always zooms by 0.1.
    zoomStep = 0.1f;
    ds.ReadIntArray(objectIds);
}

// ---- PageAnimation ----

PageAnimation::PageAnimation(IPenEventHandler* owner) : owner_(owner) {}

PageAnimation::PageAnimation(const PageAnimation& o) : current_(o.current_), finished_(o.finished_), owner_(o.owner_)
{
    // Each step is deep-copied through Clone.
    for (const auto& s : o.steps_)
        steps_.push_back(s->Clone());
}

PageAnimation::~PageAnimation() = default;

void PageAnimation::AddStep(int effect)
{
    IAnimationHost* host = dynamic_cast<IAnimationHost*>(owner_);
    PageNode* page = host ? host->GetCurrentPage() : nullptr;
    if (!page || page->CountSelected() == 0)
        return;
    steps_.push_back(std::make_unique<CAnimationNode>(effect, owner_));
    // A new step clears finished_ so PlayNext can play it; current_ is left where it was.
    finished_ = 0;
}

void PageAnimation::SetPath(const PointList& points)
{
    if (!steps_.empty())
        steps_.back()->SetPath(points);
}

void PageAnimation::PlayNext()
{
    if (steps_.empty())
        return;
    // Nothing plays once finished_ is set or current_ has passed the last step.
    if (finished_ == 0 && current_ >= 0 && current_ < int(steps_.size())) {
        if (owner_)
            owner_->SaveUndoState();
        steps_[size_t(current_)]->Play();
    }
    // With two steps: the first call plays 0 and leaves finished 0 and current 1. The second plays
    // 1 and sets finished 1 and current 2. Further calls only repeat that, since NextStep stops at
    // the step count.
    finished_ = IsAtLastStep();
    NextStep();
}

int PageAnimation::HasSteps() const
{
    return !steps_.empty() && finished_ == 0 ? 1 : 0;
}

int PageAnimation::IsAtLastStep() const
{
    return current_ >= int(steps_.size()) - 1 ? 1 : 0;
}

void PageAnimation::NextStep()
{
    if (current_ < int(steps_.size()))
        ++current_;
}

int PageAnimation::Equals(const PageAnimation* o) const
{
    if (!o)
        return 0;
    // Only position, finished flag and step count are compared, not the steps themselves.
    return current_ == o->current_ && finished_ == o->finished_ && steps_.size() == o->steps_.size() ? 1 : 0;
}

void PageAnimation::Clear()
{
    // Entrance steps that have not played would leave their objects hidden for good.
    for (int i = std::max(current_, 0); i < int(steps_.size()); ++i)
        steps_[size_t(i)]->RevealPending();
    steps_.clear();
    current_ = 0;
}

void PageAnimation::Save(DataStream& ds) const
{
    ds.WriteInt(current_);
    ds.WriteInt(finished_);
    ds.WriteInt(int32_t(steps_.size()));
    for (const auto& s : steps_)
        s->Save(ds);
}

void PageAnimation::Load(DataStream& ds)
{
    steps_.clear();
    current_ = 0;
    ds.ReadInt(current_);
    ds.ReadInt(finished_);
    int32_t n = 0;
    ds.ReadInt(n);
    // The read count is checked against kMinStepBytes per step before any step is made.
    if (!record::CheckCount(ds, n, kMinStepBytes))
        return;
    // Reading stops at the first failed read; the step being read then is still added.
    for (int32_t i = 0; i < n && !ds.Failed(); ++i) {
        auto step = std::make_unique<CAnimationNode>(owner_);
        step->Load(ds);
        steps_.push_back(std::move(step));
    }
    // A stored step index beyond the list is clamped, so it can never index past it.
    current_ = std::clamp(current_, 0, int(steps_.size()));
}
