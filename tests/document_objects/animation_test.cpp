// Page animation steps driven frame by frame through a hand-stepped scheduler.

#include "TestHost.h"

#include "PenNodeFactory.h"
#include "PenNodeType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// The two points sit 5 inside opposite corners, with tick 0. For example, Obj(100, 100, 200, 200)
// holds (105, 105) and (195, 195).
std::unique_ptr<PenNode> Obj(int l, int t, int r, int b)
{
    auto n = CreatePenNode(PenNodeType::Curve);
    n->AddPointXY(l + 5, t + 5, 1, 0);
    n->AddPointXY(r - 5, b - 5, 1, 0);
    return n;
}

struct Scene {
    FakeHost host;
    FakeScheduler frames;
    PageNode* page = nullptr;

    // Each object sits 10 further right than the one before and is left selected, because the
    // first test shows that a step is only added for selected objects.
    explicit Scene(int objects = 1)
    {
        page = host.AddPage(0);
        for (int i = 0; i < objects; ++i) {
            page->AddObject(Obj(100 + 10 * i, 100, 200 + 10 * i, 200));
            page->Objects().back()->SetState(StateSelected);
        }
    }
    // The index is not checked, so callers must stay within the page's object count.
    PenNode* At(int i) { return page->Objects()[size_t(i)].get(); }
};

} // namespace

// With a handler but nothing selected, the page still creates its animation but adds no step, and
// HasAnimation reports 0.
TEST(PageAnimationSteps, NeedASelectionOnTheCurrentPage)
{
    Scene s(1);
    s.At(0)->SetState(StateNormal);
    s.page->AddAnimationStep(CAnimationNode::FadeIn);
    ASSERT_TRUE(s.page->GetAnimation());
    EXPECT_EQ(s.page->GetAnimation()->GetStepCount(), 0);
    EXPECT_EQ(s.page->HasAnimation(), 0);

    auto orphan = CreatePageNode(0);   // no handler: no document to ask
    orphan->AddObject(Obj(0, 0, 10, 10));
    orphan->Objects()[0]->SetState(StateSelected);
    orphan->AddAnimationStep(CAnimationNode::Spin);
    EXPECT_EQ(orphan->GetAnimation()->GetStepCount(), 0);
}

TEST(PageAnimationSteps, FadeInHidesItsObjectsUntilItPlays)
{
    Scene s(2);
    s.page->AddAnimationStep(CAnimationNode::FadeIn);
    // An entrance step hides its targets as soon as it is added, before anything plays.
    EXPECT_EQ(s.At(0)->GetState(), StateHidden);
    EXPECT_EQ(s.At(1)->GetState(), StateHidden);
    EXPECT_EQ(s.page->HasAnimation(), 1);

    s.page->PlayAnimation();
    // Playing saves one undo state first.
    EXPECT_EQ(s.host.undoSaves, 1);
    EXPECT_EQ(s.At(0)->GetState(), StateNormal);
    EXPECT_EQ(s.At(0)->GetColor().GetA(), 0);   // the first frame ran at once
    EXPECT_EQ(s.host.playingHistory, std::vector<int>{1});
    s.frames.RunAll();
    // 128 frames at 20 ms each are expected. The final alpha of 254 is 127 steps of 2 up from the
    // 0 of the first frame.
    EXPECT_EQ(s.host.redraws, 128);
    EXPECT_EQ(s.At(0)->GetColor().GetA(), 254);
    EXPECT_EQ(s.At(1)->GetColor().GetA(), 254);
    // The playing mark is reported as 1 when play starts and as 0 after the last frame.
    EXPECT_EQ(s.host.playingHistory, (std::vector<int>{1, 0}));
    EXPECT_EQ(s.frames.waits, std::vector<int>(128, 20));
}

// Each case starts a fresh scene with one selected object and adds a single step. It can change
// the step's settings before play. It then checks the redraw count, the exact list of frame waits,
// the playing history and the end state.
TEST(PageAnimationSteps, EachEffectEndsWhereItShould)
{
    struct Case {
        const char* name;
        int effect;
        std::function<void(CAnimationNode&)> setup;
        int redraws;
        std::vector<int> waits;
        std::function<void(PenNode&)> check;
    };
    // The tick gaps are 30, 10 and 60 ms. The move case expects waits of only 30 and 10 and ends
    // at the third point, (30, 5).
    PointList path;
    path.emplace_back(0, 0, 1, 1000);
    path.emplace_back(10, 0, 1, 1030);
    path.emplace_back(30, 5, 1, 1040);
    path.emplace_back(60, 5, 1, 1100);
    const Case cases[] = {
        {"drop in", 1, nullptr, 21, std::vector<int>(20, 20),
         [](PenNode& n) {
             EXPECT_EQ(n.GetState(), StateNormal);
             EXPECT_NEAR(n.GetMatrix().OffsetY(), 0.0, 1e-3);
         }},
        {"zoom", 2, nullptr, 9, std::vector<int>(9, 50),
         [](PenNode& n) {
             float m[6];
             n.GetMatrix().GetElements(m);
             EXPECT_NEAR(m[0], 2.0 / 1.1, 1e-3);
             QPointF c;
             n.GetFramePoint(c, 4);
             // The object's points at 105 and 195 put its centre at 150, and the zoom is expected
             // to keep that centre where it was.
             EXPECT_NEAR(c.x(), 150.0, 1e-2);
         }},
        {"zoom total 1 does nothing", 2, [](CAnimationNode& a) { a.zoomTotal = 1.0f; }, 0, {},
         [](PenNode& n) { EXPECT_TRUE(n.GetMatrix().IsIdentity()); }},
        {"spin", 3, nullptr, 36, std::vector<int>(36, 50),
         [](PenNode& n) {
             float m[6];
             n.GetMatrix().GetElements(m);
             EXPECT_NEAR(m[0], 1.0, 1e-3);
             EXPECT_NEAR(m[1], 0.0, 1e-3);
             EXPECT_NEAR(m[4], 0.0, 0.1);
         }},
        {"spin backwards", 3, [](CAnimationNode& a) { a.totalAngle = -90; a.angleStep = -30; }, 3,
         std::vector<int>(3, 50),
         [](PenNode& n) {
             // An angle of -90 taken in steps of -30 needs three frames and ends at cos 90° = 0 in
             // m[0].
             float m[6];
             n.GetMatrix().GetElements(m);
             EXPECT_NEAR(m[0], 0.0, 1e-3);
         }},
        {"spin with mixed signs does nothing", 3, [](CAnimationNode& a) { a.angleStep = -10; }, 0, {},
         [](PenNode& n) { EXPECT_TRUE(n.GetMatrix().IsIdentity()); }},
        {"move along the path", 4, [&path](CAnimationNode& a) { a.SetPath(path); }, 2, {30, 10},
         [](PenNode& n) {
             EXPECT_EQ(n.GetMatrix().OffsetX(), 30.0f);
             EXPECT_EQ(n.GetMatrix().OffsetY(), 5.0f);
         }},
        {"move without a path", 4, nullptr, 0, {}, [](PenNode& n) { EXPECT_TRUE(n.GetMatrix().IsIdentity()); }},
        {"fade out", 6, nullptr, 128, std::vector<int>(128, 20),
         [](PenNode& n) {
             EXPECT_EQ(n.GetColor().GetA(), 1);
             EXPECT_EQ(n.GetState(), StateSelected);
         }},
        {"unknown effect", 7, nullptr, 0, {},
         [](PenNode& n) {
             EXPECT_TRUE(n.GetMatrix().IsIdentity());
             EXPECT_EQ(n.GetColor().GetA(), 255);
         }},
    };
    // Each iteration builds its own Scene, so redraws, waits and the scheduler registration never
    // carry over between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s(1);
        s.page->AddAnimationStep(c.effect);
        ASSERT_EQ(s.page->GetAnimation()->GetStepCount(), 1);
        // The setup edits the step after AddAnimationStep has collected its targets and before
        // PlayAnimation starts it.
        if (c.setup)
            c.setup(*s.page->GetAnimation()->GetStep(0));
        s.page->PlayAnimation();
        s.frames.RunAll();
        EXPECT_EQ(s.host.redraws, c.redraws);
        EXPECT_EQ(s.frames.waits, c.waits);
        EXPECT_EQ(s.host.playingHistory, (std::vector<int>{1, 0}));
        c.check(*s.At(0));
    }
}

// Each PlayAnimation call starts only the next step. After three plays and their frames the
// animation is finished. Adding a new step makes HasAnimation report 1 again.
TEST(PageAnimationSteps, StepsPlayInOrderOncePerPass)
{
    Scene s(1);
    for (int e : {CAnimationNode::Spin, CAnimationNode::Zoom, CAnimationNode::FadeOut})
        s.page->AddAnimationStep(e);
    PageAnimation* anim = s.page->GetAnimation();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.page->HasAnimation(), 1);
        s.page->PlayAnimation();
        EXPECT_TRUE(anim->GetStep(i)->IsRunning()) << i;
        s.frames.RunAll();
    }
    EXPECT_EQ(s.host.undoSaves, 3);
    EXPECT_EQ(s.page->HasAnimation(), 0);
    EXPECT_EQ(anim->GetFinished(), 1);
    s.page->PlayAnimation();   // a fourth call does nothing
    EXPECT_EQ(s.host.undoSaves, 3);
    s.page->AddAnimationStep(CAnimationNode::Spin);
    EXPECT_EQ(s.page->HasAnimation(), 1);
}

TEST(PageAnimationSteps, DeletedOrReplacedObjectsAreFoundAgainByIdentity)
{
    Scene s(2);
    s.page->AddAnimationStep(CAnimationNode::FadeOut);
    // The creation tick identifies the survivor. Clone is expected to keep it, which the final
    // check relies on.
    const int survivorId = s.At(1)->GetCreationTick();
    s.page->Objects().erase(s.page->Objects().begin());   // delete one target
    s.page->PlayAnimation();
    // Stopping after 10 frames leaves the fade mid-way, so the replacement below lands between two
    // frames.
    s.frames.RunAll(10);
    // An undo restore replaces every object by a copy between two frames.
    auto copy = s.page->Objects()[0]->Clone();
    s.page->Objects()[0] = std::move(copy);
    s.frames.RunAll();
    ASSERT_EQ(s.page->Objects().size(), 1u);
    EXPECT_EQ(s.At(0)->GetCreationTick(), survivorId);
    EXPECT_EQ(s.At(0)->GetColor().GetA(), 1);

    // A step whose page left the document plays on nothing.
    Scene gone(1);
    gone.page->AddAnimationStep(CAnimationNode::FadeOut);
    auto step = gone.page->GetAnimation()->GetStep(0)->Clone();
    gone.host.pages.push_back(CreatePageNode(0));
    // The current page becomes an empty one, so neither the step's page id nor the current page
    // leads back to the object, which must keep its full alpha.
    gone.host.current = gone.host.pages.back().get();
    step->pageId = -1;
    step->Play();
    gone.frames.RunAll();
    EXPECT_EQ(gone.At(0)->GetColor().GetA(), 255);
}

// Playing the spin first moves the current step past 0. Clear then has to show the hidden DropIn
// targets and also reset both the step count and the current step index to 0.
TEST(PageAnimationSteps, ClearingAPendingEntranceShowsItsObjects)
{
    Scene s(2);
    s.page->AddAnimationStep(CAnimationNode::Spin);
    s.page->PlayAnimation();
    s.frames.RunAll();
    s.page->AddAnimationStep(CAnimationNode::DropIn);   // hides both, not yet played
    EXPECT_EQ(s.At(0)->GetState(), StateHidden);
    s.page->GetAnimation()->Clear();
    EXPECT_EQ(s.At(0)->GetState(), StateNormal);
    EXPECT_EQ(s.At(1)->GetState(), StateNormal);
    EXPECT_EQ(s.page->GetAnimation()->GetStepCount(), 0);
    EXPECT_EQ(s.page->GetAnimation()->GetCurrentStep(), 0);
}

TEST(PageAnimationSteps, ConcurrentStepsKeepThePlayingMarkUntilTheLastEnds)
{
    // Changing the selection between the two adds makes the spin target object 0 only and the fade
    // target object 1 only. The two PlayAnimation calls then start both steps at once.
    Scene s(2);
    s.At(1)->SetState(StateNormal);
    s.page->AddAnimationStep(CAnimationNode::Spin);   // object 0
    s.At(0)->SetState(StateNormal);
    s.At(1)->SetState(StateSelected);
    s.page->AddAnimationStep(CAnimationNode::FadeOut);   // object 1
    s.page->PlayAnimation();
    s.page->PlayAnimation();
    EXPECT_EQ(PlayingStepCount(&s.host), 2);
    // The spin ends after 36 frames while the fade still runs.
    s.frames.RunAll(80);
    EXPECT_FALSE(s.page->GetAnimation()->GetStep(0)->IsRunning());
    EXPECT_TRUE(s.page->GetAnimation()->GetStep(1)->IsRunning());
    EXPECT_EQ(s.host.playingHistory, std::vector<int>{1});
    s.frames.RunAll();
    EXPECT_EQ(s.host.playingHistory, (std::vector<int>{1, 0}));
    EXPECT_EQ(PlayingStepCount(&s.host), 0);
}

// The tick gaps are -1000, 896000 and 10 ms. The expected waits clamp the backwards gap to 0 and
// the long pause to 2000 ms, and, as in the move case, four points give two waits.
TEST(PageAnimationSteps, PathWaitsAreBounded)
{
    Scene s(1);
    s.page->AddAnimationStep(CAnimationNode::MovePath);
    PointList path;
    path.emplace_back(0, 0, 1, 5000);
    path.emplace_back(1, 0, 1, 4000);      // tick went backwards
    path.emplace_back(2, 0, 1, 900000);    // a long pause
    path.emplace_back(3, 0, 1, 900010);
    s.page->SetAnimationPath(path);
    s.page->PlayAnimation();
    s.frames.RunAll();
    EXPECT_EQ(s.frames.waits, (std::vector<int>{0, 2000}));
}

TEST(PageAnimationSteps, DeletingARunningStepEndsThePlayingMark)
{
    Scene s(1);
    s.page->AddAnimationStep(CAnimationNode::FadeOut);
    s.page->PlayAnimation();
    s.frames.RunAll(5);
    // Destroying the pages takes the running step with them. That reports the playing mark as 0,
    // and the step's queued frames find their context gone.
    s.host.pages.clear();
    s.host.current = nullptr;
    EXPECT_EQ(s.host.playingHistory, (std::vector<int>{1, 0}));
    EXPECT_EQ(s.frames.RunAll(), 0);   // pending frames of the deleted step never run
}

// Clone must copy objectIds, pageId and the path, but not the targets gathered by CollectTargets.
// Only the copy's path is checked after ClearPath.
TEST(PageAnimationSteps, CopiesShareSettingsButNotTargets)
{
    Scene s(1);
    s.page->AddAnimationStep(CAnimationNode::MovePath);
    PointList path;
    path.emplace_back(1, 2, 1, 3);
    s.page->SetAnimationPath(path);
    CAnimationNode* step = s.page->GetAnimation()->GetStep(0);
    step->CollectTargets();
    ASSERT_EQ(step->Targets().size(), 1u);
    auto copy = step->Clone();
    EXPECT_EQ(copy->objectIds, step->objectIds);
    EXPECT_EQ(copy->pageId, step->pageId);
    ASSERT_EQ(copy->Path().size(), 1u);
    EXPECT_EQ(copy->Path()[0].y, 2);
    EXPECT_TRUE(copy->Targets().empty());
    copy->ClearPath();
    EXPECT_TRUE(copy->Path().empty());
}
