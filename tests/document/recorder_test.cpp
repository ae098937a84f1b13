// The writing recorder: steps, replay frames and their waits, states.
#include "DocHost.h"
#include "RichDocument.h"

#include "PenNodeType.h"

#include <gtest/gtest.h>

namespace {

class Recorder : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetScreenSizeForTests(QSize(320, 240));
        doc.Recorder().SetScheduler(timer.Scheduler());
        doc.NewPage(Color(255, 255, 255, 255));
    }
    void TearDown() override { SetScreenSizeForTests(QSize()); }

    // A stroke of n points written 16 ms apart from `start`, committed at `at`.
    void Commit(int type, int n, uint32_t start, uint32_t at)
    {
        std::unique_ptr<PenNode> s = CreatePenNode(type);
        for (int i = 0; i < n; ++i)
            s->AddPointXY(10 + 9 * i, 20 + (i % 3) * 5, 1, int(start + 16 * uint32_t(i)));
        clock.now = at;
        doc.AddObjectToPage(std::move(s));
    }

    FakeClock clock;
    ManualTimer timer;
    TestDoc doc;
};

struct FrameView {
    int step, points;
    uint32_t wait;
    bool operator==(const FrameView& o) const { return step == o.step && points == o.points && wait == o.wait; }
};

std::vector<FrameView> View(const std::vector<CStepRecorder::Frame>& plan)
{
    std::vector<FrameView> out;
    for (const auto& f : plan)
        out.push_back({f.step, f.points, f.wait});
    return out;
}

TEST_F(Recorder, ReplayGrowsStrokesThreePointsAtATimeWithTheRecordedGaps)
{
    clock.now = 1000;
    doc.StartRecording();
    Commit(PenNodeType::Curve, 10, 1200, 1500);   // ticks 1200 .. 1344
    Commit(PenNodeType::Line, 2, 1600, 2500);
    ASSERT_EQ(doc.Recorder().Steps().size(), 3u);
    doc.StopRecorder();

    const std::vector<FrameView> expected = {
        {0, -1, 500},   // the page, then the pause before the stroke
        {1, 3, 48},     // points 0..2, then the time from point 3 to point 6
        {1, 6, 48},
        {1, -1, 48},    // the whole stroke, then the last interval again
        {2, -1, 0},     // the line at once; the last step waits nothing
    };
    EXPECT_EQ(View(CStepRecorder::PlanReplay(doc.Recorder().Steps())), expected);

    doc.keepPictures = true;
    doc.shown.clear();
    doc.PlayRecording();
    EXPECT_EQ(doc.IsPlaying(), 1);
    EXPECT_EQ(doc.Recorder().GetState(), CStepRecorder::Replaying);
    timer.RunAll();
    EXPECT_EQ(timer.waits, (std::vector<int>{0, 500, 48, 48, 48, 0}));
    ASSERT_EQ(doc.shown.size(), 6u);   // five frames, then the document's own redraw
    // The drawing accumulates: the stroke appears in the frame that grows it.
    const QImage& pageOnly = doc.shown[0].picture;
    const QImage& withStroke = doc.shown[3].picture;
    EXPECT_EQ(pageOnly.pixel(1, 230), qRgb(255, 255, 255));
    EXPECT_NE(pageOnly, withStroke);
    EXPECT_EQ(doc.Recorder().GetState(), CStepRecorder::Stopped);
    EXPECT_EQ(doc.IsPlaying(), 0);
}

TEST_F(Recorder, ShortStrokesAndOtherKindsAreDrawnWhole)
{
    clock.now = 0;
    doc.StartRecording();
    Commit(PenNodeType::Brush, 4, 10, 100);
    Commit(PenNodeType::Intelligence, 12, 200, 300);   // shape recognising: not grown
    Commit(PenNodeType::Laser, 12, 400, 700);          // the laser is not grown either
    Commit(PenNodeType::Writingbrush, 5, 800, 900);
    const std::vector<FrameView> expected = {
        {0, -1, 100}, {1, -1, 200}, {2, -1, 400}, {3, -1, 200}, {4, 3, 0}, {4, -1, 0},
    };
    EXPECT_EQ(View(CStepRecorder::PlanReplay(doc.Recorder().Steps())), expected);
}

TEST_F(Recorder, EveryWaitIsLimitedTo100Seconds)
{
    struct Case {
        uint32_t from, to, delay;
    };
    for (const Case& c : {Case{1000, 1500, 500}, Case{0, 300000, 100000}, Case{5000, 4000, 100000},
                          Case{0xFFFFFF00u, 0x100u, 0x200u}, Case{7, 7, 0}})
        EXPECT_EQ(CStepRecorder::StepDelay(c.from, c.to), c.delay) << c.from << " -> " << c.to;

    // Two page steps five minutes apart, and a stroke whose point ticks jump wildly.
    clock.now = 0;
    doc.StartRecording();
    clock.now = 300000;
    doc.NewPage(Color(255, 0, 0, 0));
    std::unique_ptr<PenNode> s = CreatePenNode(PenNodeType::Curve);
    for (int i = 0; i < 8; ++i)
        s->AddPointXY(i * 10, 0, 1, i == 3 ? 2000000000 : 0);
    clock.now = 300010;
    doc.AddObjectToPage(std::move(s));
    for (const auto& f : CStepRecorder::PlanReplay(doc.Recorder().Steps()))
        EXPECT_LE(f.wait, CStepRecorder::kMaxWaitMs);
    EXPECT_EQ(CStepRecorder::PlanReplay(doc.Recorder().Steps())[0].wait, 100000u);
}

TEST_F(Recorder, StepsAreTakenOnlyWhileRecording)
{
    clock.now = 5;
    doc.AddObjectToPage(richdoc::Freehand(1, 0, 0, 3));
    EXPECT_TRUE(doc.Recorder().Steps().empty());
    doc.StartRecording();
    EXPECT_EQ(doc.GetRecordingMark(), 1);
    doc.NewPage(Color(255, 0, 0, 0));
    doc.AddObjectToPage(richdoc::Freehand(1, 0, 0, 3));
    doc.PauseReplay();
    doc.AddObjectToPage(richdoc::Freehand(1, 0, 0, 3));
    ASSERT_EQ(doc.Recorder().Steps().size(), 3u);   // first page, new page, one stroke
    EXPECT_EQ(doc.Recorder().Steps()[0]->kind, 0);
    EXPECT_EQ(doc.Recorder().Steps()[1]->kind, 0);
    EXPECT_EQ(doc.Recorder().Steps()[2]->kind, 1);
    // Steps hold copies: later changes to the page leave them as they were.
    doc.GetCurrentPage()->ClearObjects();
    EXPECT_EQ(doc.Recorder().Steps()[1]->page->Objects().size(), 0u);
    EXPECT_EQ(doc.Recorder().Steps()[2]->object->GetPointCount(), 3);
    doc.StopRecorder();
    EXPECT_EQ(doc.GetRecordingMark(), 0);
}

TEST_F(Recorder, TransformReportsRecordThePageFirstAndEveryEighth)
{
    doc.AddObjectToPage(richdoc::Freehand(1, 0, 0, 3))->SetState(StateSelected);
    doc.StartRecording();
    for (int i = 0; i < 17; ++i)
        doc.OnNodeTransformed(2, 1, 1, 1, 1, 0);
    EXPECT_EQ(doc.Recorder().Steps().size(), 1u + 3u);   // the first page step, then calls 1, 9 and 17
}

TEST_F(Recorder, States)
{
    clock.now = 0;
    doc.StartRecording();
    Commit(PenNodeType::Curve, 3, 0, 1000);
    Commit(PenNodeType::Curve, 3, 0, 2000);
    doc.StopRecorder();

    // Playing while a replay runs changes nothing.
    doc.PlayRecording();
    timer.Step();   // the page
    const size_t pending = timer.queue.size();
    doc.PlayRecording();
    EXPECT_EQ(timer.queue.size(), pending);

    // Pause freezes at the next step; play goes on from there.
    doc.PauseReplay();
    EXPECT_EQ(timer.RunAll(), 1);
    EXPECT_EQ(doc.Recorder().GetState(), CStepRecorder::Paused);
    EXPECT_EQ(doc.IsPlaying(), 1);
    const size_t shownWhilePaused = doc.shown.size();
    doc.PlayRecording();
    EXPECT_EQ(doc.Recorder().GetState(), CStepRecorder::Replaying);
    timer.RunAll();
    EXPECT_EQ(doc.shown.size(), shownWhilePaused + 2 + 1);   // two strokes, then the redraw
    EXPECT_EQ(doc.Recorder().GetState(), CStepRecorder::Stopped);

    // Stop during a replay ends it at once and redraws.
    doc.PlayRecording();
    timer.Step();
    doc.StopRecorder();
    EXPECT_EQ(doc.Recorder().GetState(), CStepRecorder::Stopped);
    EXPECT_EQ(doc.IsPlaying(), 0);
    EXPECT_EQ(timer.RunAll(), 0);

    // Starting a new recording during a replay ends the replay before the steps go.
    doc.PlayRecording();
    timer.Step();
    doc.StartRecording();
    EXPECT_EQ(timer.RunAll(), 0);
    EXPECT_EQ(doc.Recorder().Steps().size(), 1u);
    EXPECT_EQ(doc.IsPlaying(), 0);
}

TEST_F(Recorder, PlayAfterAPausedRecordingStartsAReplay)
{
    doc.StartRecording();
    Commit(PenNodeType::Curve, 3, 0, 10);
    doc.PauseReplay();   // pauses the recording
    doc.PlayRecording();
    EXPECT_EQ(doc.Recorder().GetState(), CStepRecorder::Replaying);
    EXPECT_GT(timer.RunAll(), 0);
    EXPECT_EQ(doc.Recorder().GetState(), CStepRecorder::Stopped);
    doc.PlayRecording();   // and again: nothing is stuck
    EXPECT_GT(timer.RunAll(), 0);
}

TEST_F(Recorder, AnEmptyRecordingEndsAtOnce)
{
    doc.PlayRecording();
    EXPECT_EQ(doc.Recorder().GetState(), CStepRecorder::Stopped);
    EXPECT_EQ(timer.RunAll(), 0);
    EXPECT_EQ(doc.IsPlaying(), 0);
}

TEST_F(Recorder, ATransparentPageStepReplaysLayered)
{
    doc.NewTransparentPage();
    doc.StartRecording();
    Commit(PenNodeType::Curve, 3, 0, 10);
    doc.shown.clear();
    doc.PlayRecording();
    timer.RunAll();
    ASSERT_GE(doc.shown.size(), 2u);
    EXPECT_TRUE(doc.shown[0].layered);
    EXPECT_TRUE(doc.shown[1].layered);
}

} // namespace
