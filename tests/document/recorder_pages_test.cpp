// The writing recorder follows every change of the page shown: page turns, Clear page,
// undo and redo, erasing, moves, deletes, pastes and colours replay as they looked then.
#include "DocHost.h"
#include "RichDocument.h"

#include "Erasers.h"
#include "PenNodeType.h"
#include "PixelRatio.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The page as the window shows it, without the page number and the handles of a selection.
QImage PageAsShown(TestDoc& doc)
{
    // The picture matches the window's client size at its pixel ratio and starts fully
    // transparent, so a transparent page compares by alpha as well as by colour.
    QImage picture = pixels::CreatePicture(doc.GetClientSize(), doc.PixelRatio());
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The guard is built before Draw and lives until the return, so the page is drawn with its
    // selection handles hidden.
    SelectionHidden hidden(doc.GetCurrentPage());
    doc.GetCurrentPage()->Draw(p);
    return picture;
}

// A straight line, drawn whole by a replay.
std::unique_ptr<PenNode> Line(int x1, int y1, int x2, int y2, Color c)
{
    // Both points carry pressure 1 and tick 0; a line node is planned as a single frame, so a
    // replay draws it whole and the picture stays pixel-exact.
    std::unique_ptr<PenNode> n = CreatePenNode(PenNodeType::Line);
    n->AddPointXY(x1, y1, 1, 0);
    n->AddPointXY(x2, y2, 1, 0);
    n->SetColor(c);
    n->SetPenWidth(6.0f);
    // Bounds are recalculated after the points and pen width are set, so the rectangle selection
    // later in the lesson can find the line.
    n->RecalcBounds();
    return n;
}

const Color kRed(255, 220, 0, 0);
const Color kGreen(255, 0, 160, 0);
const Color kBlue(255, 0, 0, 220);

// The label names the action in failure messages, and the first test also matches it to pick out
// the actions that leave the page unchanged.
struct Action {
    const char* what;
    std::function<void(TestDoc&)> run;
    // A stroke a replay grows point by point leaves its edges drawn more than once: the
    // picture then differs from the page by antialiasing until the next page step.
    bool exact = true;
};

// What a teacher does while recording: after each action the window saves an undo state,
// as it does at every pointer-up and command.
std::vector<Action> Lesson(bool transparent)
{
    // Each call returns a closure that holds its coordinates and colour by value and saves an undo
    // state after adding the line, so undo and redo can later step over single lines.
    auto draw = [](int x1, int y1, int x2, int y2, Color c) {
        return [=](TestDoc& d) {
            d.AddObjectToPage(Line(x1, y1, x2, y2, c));
            d.SaveUndoState();
        };
    };
    // Order matters: the two undos go back past line D and then past the clear, showing lines A
    // and C again, and the two redos bring back the cleared page and then D.
    return {
        {"line A on page 1", draw(20, 20, 120, 20, kRed)},
        {"new page", [=](TestDoc& d) { transparent ? d.NewTransparentPage() : d.NewPage(Color(255, 250, 250, 210)); }},
        {"line B on page 2", draw(20, 100, 200, 100, kGreen)},
        {"back to page 1", [](TestDoc& d) { d.GotoPage(0); }},
        {"line C on page 1", draw(20, 60, 120, 60, kBlue)},
        {"clear page", [](TestDoc& d) { d.ClearPage(); d.SaveUndoState(); }},
        {"line D", draw(40, 150, 250, 150, kRed)},
        {"undo", [](TestDoc& d) { d.Undo(); }},
        {"undo again", [](TestDoc& d) { d.Undo(); }},
        {"redo", [](TestDoc& d) { d.Redo(); }},
        {"redo again", [](TestDoc& d) { d.Redo(); }},
        {"select D",
         [](TestDoc& d) {
             // The band spans the full width at y 120..180, so it holds only line D at y 150,
             // since A and C were cleared.
             EXPECT_EQ(d.SelectInRect(RectLTRB(0, 120, 319, 180)), 1);
             d.SaveUndoState();
         }},
        {"move D",
         [](TestDoc& d) {
             // Ten identical transform reports give two recorder steps, at calls 1 and 9, because
             // a step is taken at the first report and every eighth after it.
             for (int i = 0; i < 10; ++i)
                 d.OnNodeTransformed(2, 0.0f, 5.0f, 1.0f, 1.0f, 0.0f);
             d.ResetDragOffset();
             d.SaveUndoState();
         }},
        {"copy and paste D", [](TestDoc& d) { d.Copy(); d.Paste(); d.SaveUndoState(); }},
        {"delete the copy", [](TestDoc& d) { d.DeleteSelected(); d.SaveUndoState(); }},
        {"deselect", [](TestDoc& d) { d.DeselectAll(); d.Redraw(); d.SaveUndoState(); }},
        {"colour of nothing selected", [](TestDoc& d) { d.SetFillColor(Color(255, 200, 230, 255)); d.SaveUndoState(); }},
        {"freehand stroke E",
         [](TestDoc& d) {
             // Seven points 16 ms apart form a curve, which a replay grows three points at a time;
             // this is why the action is marked inexact.
             d.AddObjectToPage(Stroke(PenNodeType::Curve, {{30, 200, 0}, {60, 205, 16}, {90, 200, 32}, {120, 205, 48},
                                                           {150, 200, 64}, {180, 205, 80}, {210, 200, 96}}));
             d.SaveUndoState();
         },
         false},
        {"erase half of E",
         [](TestDoc& d) {
             EraserRect eraser(&d);
             eraser.SetSize(40);
             // The eraser is centred at eleven positions, x = 20, 30, …, 120, along the stroke's
             // band at y 202; the stroke's points further right are past the sweep.
             for (int x = 20; x <= 120; x += 10) {
                 eraser.CenterOn(x, 202);
                 eraser.ErasePoints(d.GetCurrentPage());
             }
             d.SaveUndoState();
         }},
        {"delete page 1", [](TestDoc& d) { d.DeleteCurrentPage(); }},
        {"line F on page 2", draw(200, 30, 300, 200, kBlue)},
    };
}

// The parameter chooses the page kind: true gives a transparent page and false a white board.
class RecorderPages : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // A fixed 320×240 screen keeps every picture the same size. TearDown resets it so later
        // tests are not affected.
        SetScreenSizeForTests(QSize(320, 240));
        // The manual timer drives the replay's waits, so a replay advances only when the test runs
        // the timer.
        doc.Recorder().SetScheduler(timer.Scheduler());
        if (GetParam())
            doc.NewTransparentPage();
        else
            doc.NewPage(Color(255, 255, 255, 255));
        // This undo state is the base that the lesson's later undos return to.
        doc.SaveUndoState();
    }
    void TearDown() override { SetScreenSizeForTests(QSize()); }

    // Records the lesson, one action a second from 2 s on, keeping the page after each.
    void Record(const std::vector<Action>& lesson)
    {
        // The first page step is taken at 1000. Action k runs at 2000 + 1000·k, so with 21 actions
        // the last one runs at 22000 and recording stops at 23000; expected[0] is the start and
        // expected[k+1] is the page after action k.
        clock.now = 1000;
        doc.StartRecording();
        expected.push_back(PageAsShown(doc));
        for (size_t k = 0; k < lesson.size(); ++k) {
            clock.now = ActionTime(k);
            lesson[k].run(doc);
            expected.push_back(PageAsShown(doc));
        }
        clock.now = ActionTime(lesson.size());
        doc.StopRecorder();
    }
    static uint32_t ActionTime(size_t k) { return uint32_t(2000 + 1000 * k); }

    // Replays the recording of d and returns every frame shown, in order.
    std::vector<QImage> Replay(TestDoc& d)
    {
        // Clearing shown makes index 0 the replay's first frame.
        d.keepPictures = true;
        d.shown.clear();
        d.PlayRecording();
        timer.RunAll();
        // After the planned frames the document appends its own redraw; taking only the plan's
        // number of frames drops that redraw.
        const size_t frames = CStepRecorder::PlanReplay(d.Recorder().Steps()).size();
        std::vector<QImage> out;
        for (size_t i = 0; i < frames && i < d.shown.size(); ++i)
            out.push_back(d.shown[i].picture);
        return out;
    }

    // For the start and each action: the picture a replay shows once it reached that time.
    void ExpectReplayShowsEachPageAsItWas(TestDoc& d, const std::vector<Action>& lesson)
    {
        const std::vector<QImage> frames = Replay(d);
        const std::vector<CStepRecorder::Frame> plan = CStepRecorder::PlanReplay(d.Recorder().Steps());
        ASSERT_EQ(frames.size(), plan.size());
        bool exact = true;
        for (size_t k = 0; k <= lesson.size(); ++k) {
            // Steps taken during an action carry that action's time, so the last frame whose step
            // time is at most `until` shows the page right after the action. For example, k = 1
            // selects the frame of line A's step at 2000.
            const uint32_t until = k == 0 ? 1000 : ActionTime(k - 1);
            const char* what = k == 0 ? "the start" : lesson[k - 1].what;
            int last = -1;
            for (size_t f = 0; f < plan.size(); ++f)
                if (d.Recorder().Steps()[size_t(plan[f].step)]->time <= until)
                    last = int(f);
            ASSERT_GE(last, 0) << what;
            // Kind 0 is a page step, which draws the whole page again.
            const bool pageStep = d.Recorder().Steps()[size_t(plan[size_t(last)].step)]->kind == 0;
            // After an inexact action the comparison stays off until the next page step redraws
            // the page and clears the doubly drawn edges.
            exact = pageStep || (exact && (k == 0 || lesson[k - 1].exact));
            if (exact) {
                EXPECT_TRUE(frames[size_t(last)] == expected[k]) << "after " << what;
            }
        }
    }

    // The clock and timer are declared before doc, so they are constructed first and outlive it.
    FakeClock clock;
    ManualTimer timer;
    TestDoc doc;
    std::vector<QImage> expected;
};

TEST_P(RecorderPages, TheReplayShowsEveryPageAsItWasAtItsTime)
{
    const std::vector<Action> lesson = Lesson(GetParam());
    Record(lesson);
    // Every action but the selection's own changed what the page shows (a transparent
    // page has no colour of its own).
    for (size_t k = 0; k < lesson.size(); ++k) {
        // Consecutive pictures may match only for the listed actions; any other unchanged pair
        // means the action had no visible effect.
        const bool same = expected[k + 1] == expected[k];
        const std::string what = lesson[k].what;
        EXPECT_EQ(same, what == "select D" || what == "deselect" ||
                            (GetParam() && what == "colour of nothing selected"))
            << what;
    }
    ExpectReplayShowsEachPageAsItWas(doc, lesson);
}

TEST_P(RecorderPages, TheNewStepsSurviveSaveAndReopen)
{
    const std::vector<Action> lesson = Lesson(GetParam());
    Record(lesson);
    // These frames come from the recording before saving, so they are the reference for the
    // reopened document.
    const std::vector<QImage> before = Replay(doc);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("recorded.inkd"));
    ASSERT_TRUE(doc.SaveFile(path));
    TestDoc reopened;
    // The reopened document needs the same manual scheduler; without it, timer.RunAll would not
    // drive its replay.
    reopened.Recorder().SetScheduler(timer.Scheduler());
    ASSERT_TRUE(reopened.LoadFile(path));
    // Each step must keep its kind and time through the file. After that, the frames must also
    // match pixel for pixel.
    ASSERT_EQ(reopened.Recorder().Steps().size(), doc.Recorder().Steps().size());
    for (size_t i = 0; i < doc.Recorder().Steps().size(); ++i) {
        EXPECT_EQ(reopened.Recorder().Steps()[i]->kind, doc.Recorder().Steps()[i]->kind) << i;
        EXPECT_EQ(reopened.Recorder().Steps()[i]->time, doc.Recorder().Steps()[i]->time) << i;
    }
    const std::vector<QImage> after = Replay(reopened);
    ASSERT_EQ(after.size(), before.size());
    for (size_t f = 0; f < before.size(); ++f)
        EXPECT_TRUE(after[f] == before[f]) << "frame " << f;
    ExpectReplayShowsEachPageAsItWas(reopened, lesson);
}

// The name function labels the two instances Board and Transparent in the test names.
INSTANTIATE_TEST_SUITE_P(PageKinds, RecorderPages, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Transparent" : "Board");
                         });

TEST(RecorderSteps, WritingAloneAddsNoPageSteps)
{
    SetScreenSizeForTests(QSize(320, 240));
    FakeClock clock;
    TestDoc doc;
    doc.NewPage(Color(255, 255, 255, 255));
    doc.StartRecording();
    for (int i = 0; i < 4; ++i) {
        // The four lines lie at y 10, 30, 50 and 70. Each adds one stroke step, so with the first
        // page step there are five.
        doc.AddObjectToPage(Line(10, 10 + 20 * i, 200, 10 + 20 * i, kRed));
        doc.SaveUndoState();
    }
    // A selection and a redraw change nothing a replay shows.
    doc.SelectInRect(RectLTRB(0, 0, 300, 30));
    doc.SaveUndoState();
    doc.DeselectAll();
    doc.SaveUndoState();
    // While recording, PauseReplay pauses the recording itself; no further step is expected after
    // it.
    doc.PauseReplay();
    doc.StopRecorder();
    ASSERT_EQ(doc.Recorder().Steps().size(), 5u);
    EXPECT_EQ(doc.Recorder().Steps()[0]->kind, 0);
    for (size_t i = 1; i < 5; ++i)
        EXPECT_EQ(doc.Recorder().Steps()[i]->kind, 1) << i;
    SetScreenSizeForTests(QSize());
}

TEST(RecorderSteps, APageTurnAndAClearArePageStepsOfTheirTime)
{
    SetScreenSizeForTests(QSize(320, 240));
    FakeClock clock;
    TestDoc doc;
    doc.NewPage(Color(255, 255, 255, 255));
    // Each clock value becomes the time of the steps taken at that moment.
    clock.now = 100;
    doc.StartRecording();
    doc.AddObjectToPage(Line(10, 10, 200, 10, kRed));
    clock.now = 200;
    doc.NewPage(Color(255, 255, 255, 255));
    clock.now = 300;
    doc.PrevPage();
    clock.now = 400;
    doc.ClearPage();
    clock.now = 500;
    doc.NextPage();
    doc.StopRecorder();
    struct Seen {
        int kind;
        uint32_t time;
        size_t objects;
    };
    // The sequence traced: the start records the empty page at 100. The line, added at that same
    // time, is a stroke step at 100. The new page at 200 is an empty page step. Returning at 300
    // records page 1 with its line, the clear at 400 records it empty, and going forward at 500
    // records the empty page 2.
    const std::vector<Seen> expected = {{0, 100, 0}, {1, 100, 0}, {0, 200, 0}, {0, 300, 1}, {0, 400, 0}, {0, 500, 0}};
    const StepList& steps = doc.Recorder().Steps();
    ASSERT_EQ(steps.size(), expected.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i]->kind, expected[i].kind) << i;
        EXPECT_EQ(steps[i]->time, expected[i].time) << i;
        // Only page steps hold a page copy; a stroke step holds its object instead.
        if (steps[i]->kind == 0) {
            EXPECT_EQ(steps[i]->page->Objects().size(), expected[i].objects) << i;
        }
    }
    SetScreenSizeForTests(QSize());
}

} // namespace
