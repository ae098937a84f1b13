#pragma once
// Page animation: ordered steps that animate the objects selected when each step was
// made (drop in, zoom, spin, move along a path, fade in, fade out). Steps find their page
// and objects by page id and creation ticks, so copies of pages keep their animations.
//
// Steps play on the UI thread, one frame per timer shot with the periods of the effect;
// targets are looked up again on every frame, so an undo or a deleted object between
// frames never leaves a step holding a dead object.

#include "PenNode.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class DataStream;
class PageNode;

// What a step needs of the document beyond the object callbacks. The document
// implements it next to IPenEventHandler; a step reaches it through its owner.
class IAnimationHost {
public:
    virtual ~IAnimationHost() = default;
    virtual PageNode* GetCurrentPage() = 0;
    virtual PageNode* FindPageById(int id) = 0;
    // 1 while at least one step plays (pen input is ignored meanwhile), 0 after the last.
    virtual void SetPlaying(int playing) = 0;
};

// Runs `frame` after `ms` milliseconds unless `context` has been destroyed by then.
using AnimationScheduler = std::function<void(int ms, QObject* context, std::function<void()> frame)>;
// Replaces the timer-driven scheduler (tests step frames by hand); nullptr restores it.
void SetAnimationScheduler(AnimationScheduler scheduler);
// Number of steps playing for a host.
int PlayingStepCount(IAnimationHost* host);

class CAnimationNode {
public:
    enum Effect { DropIn = 1, Zoom = 2, Spin = 3, MovePath = 4, FadeIn = 5, FadeOut = 6 };

    explicit CAnimationNode(IPenEventHandler* owner);
    // A step for the selected objects of the host's current page; entrance effects hide
    // their objects until the step plays.
    CAnimationNode(int effect, IPenEventHandler* owner);
    CAnimationNode(const CAnimationNode& o);
    CAnimationNode& operator=(const CAnimationNode&) = delete;
    ~CAnimationNode();

    std::unique_ptr<CAnimationNode> Clone() const { return std::make_unique<CAnimationNode>(*this); }
    void SetPath(const PointList& points);
    void ClearPath() { path_.clear(); }
    void CollectTargets();
    // Starts the step; frames follow on the scheduler.
    void Play();
    void Save(DataStream& ds) const;
    void Load(DataStream& ds);

    bool IsRunning() const { return running_; }
    // Shows the hidden targets of an entrance step that will no longer play.
    void RevealPending();

    int effect = 0;
    int pageId = 0;
    float zoomTotal = 2.0f;
    float zoomStep = 0.1f;
    float totalAngle = 360.0f;
    float angleStep = 10.0f;
    std::vector<int> objectIds;
    const std::vector<PenNode*>& Targets() const { return targets_; }
    const PointList& Path() const { return path_; }

private:
    IAnimationHost* Host() const;
    void Frame();
    void Schedule(int ms, void (CAnimationNode::*next)());
    void Finish();
    void Repaint();

    std::vector<PenNode*> targets_;
    PointList path_;
    IPenEventHandler* owner_ = nullptr;

    // Run state.
    bool running_ = false;
    IAnimationHost* runHost_ = nullptr;
    std::unique_ptr<QObject> runContext_;
    int frame_ = 0;
    float accum_ = 0.0f;
    float dropStep_ = 0.0f;
};

class PageAnimation {
public:
    explicit PageAnimation(IPenEventHandler* owner);
    PageAnimation(const PageAnimation& o);
    PageAnimation& operator=(const PageAnimation&) = delete;
    ~PageAnimation();

    std::unique_ptr<PageAnimation> Clone() const { return std::make_unique<PageAnimation>(*this); }
    void AddStep(int effect);
    void SetPath(const PointList& points);
    void PlayNext();
    int HasSteps() const;
    int IsAtLastStep() const;
    void NextStep();
    int Equals(const PageAnimation* other) const;
    // Deletes every step (pending entrance steps show their objects again); the current
    // step goes to 0, the finished flag stays.
    void Clear();
    void Save(DataStream& ds) const;
    void Load(DataStream& ds);

    int GetCurrentStep() const { return current_; }
    int GetFinished() const { return finished_; }
    int GetStepCount() const { return int(steps_.size()); }
    CAnimationNode* GetStep(int i) const { return steps_[size_t(i)].get(); }
    void SetOwner(IPenEventHandler* owner) { owner_ = owner; }

private:
    int current_ = 0;
    int finished_ = 0;
    IPenEventHandler* owner_ = nullptr;
    std::vector<std::unique_ptr<CAnimationNode>> steps_;
};
