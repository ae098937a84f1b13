// Screen capture on a fake grab of a 1024 x 768 screen: selections, the cut-outs and where
// they go, the shutter, the windows hidden for the grab, and the toolbar's source switch.
#include "CaptureToolBar.h"
#include "Clock.h"
#include "ScreenCapture.h"
#include "WidgetEvents.h"
#include "capture_fixtures.h"
#include "xsupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

using namespace capturetest;
using testsupport::WaitFor;

namespace {

// The logic with its hand-over recorded; the shutter steps are counted as they paint.
class FakeCamera : public CCamera {
public:
    // Fixes the screen at 1024 x 768 and grabs the pattern picture, so any cut can be checked
    // pixel by pixel against a fresh PatternScreen().
    FakeCamera()
    {
        SetScreenRect(RectLTRB(0, 0, 1024, 768));
        SetGrabber([] { return PatternScreen(); });
    }
    // Records each hand-over: how many there were, how many shutter bands had been painted by
    // then, and the cut picture with the rect it goes to.
    void OnSelectionDone() override
    {
        ++done;
        stepsBeforeDone = int(bands.size());
        cut = GetCutImage();
        rect = GetCutRect();
    }
    // A band is recorded only while the shutter runs, so a selection that ends without a shutter
    // leaves bands empty.
    void OnFrameChanged() override
    {
        if (IsShutterRunning())
            bands.emplace_back(ShutterBandX(), ShutterBandY());
    }
    // Writes the capture flag directly, so a test can give it a value other than 0 or 1.
    void SetFlag(int flag) { m_captureFlag = flag; }

    int done = 0;
    // Stays -1 until a hand-over happens.
    int stepsBeforeDone = -1;
    QImage cut;
    RectLTRB rect;
    // The band positions as (ShutterBandX, ShutterBandY), in the order they were painted.
    std::vector<std::pair<int, int>> bands;
};

// The hand-over comes from timers, so a test must let the event loop run; this gives up after 3000
// ms and returns whether anything was handed over.
bool WaitDone(const FakeCamera& c)
{
    return WaitFor([&] { return c.done > 0; }, 3000);
}

struct SelectionCase {
    const char* name;
    int mode;
    // With only two points there is no move: the release follows the press directly.
    std::vector<QPoint> path;   // press at the first, moves, release at the last
    bool inserts;
    QRect cutFrom;              // the part of the screen the cut shows
    RectLTRB rect;              // where it goes
};

class Selections : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(Selections, CutAndPlace)
{
    // A worked case: RectangleDownRight presses at (100, 50) and releases at (300, 200). It cuts
    // QRect(100, 50, 200, 150) and places it at RectLTRB(95, 45, 305, 205), which is 5 pixels
    // wider on every side. RectangleUpLeft drags the other way and expects the same results, so
    // the corners are put in order.
    const SelectionCase& c = GetParam();
    FakeCamera camera;
    camera.SetMode(c.mode);
    camera.Start();
    ASSERT_FALSE(camera.GetDimmedImage().isNull());
    camera.BeginSelection(c.path.front().x(), c.path.front().y());
    // Each point between the first and the last is sent as a move. The first point is the press
    // and the last is the release.
    for (size_t i = 1; i + 1 < c.path.size(); ++i)
        camera.OnMouseMove(c.path[i].x(), c.path[i].y());
    camera.EndSelection(c.path.back().x(), c.path.back().y());
    ASSERT_TRUE(WaitDone(camera));
    EXPECT_EQ(camera.done, 1);
    EXPECT_FALSE(camera.IsPressed());
    if (!c.inserts) {
        EXPECT_TRUE(camera.cut.isNull());
        EXPECT_TRUE(camera.bands.empty()) << "no shutter for nothing";
        return;
    }
    ASSERT_FALSE(camera.cut.isNull());
    EXPECT_EQ(camera.cut.size(), c.cutFrom.size());
    EXPECT_EQ(camera.rect.left, c.rect.left);
    EXPECT_EQ(camera.rect.top, c.rect.top);
    EXPECT_EQ(camera.rect.right, c.rect.right);
    EXPECT_EQ(camera.rect.bottom, c.rect.bottom);
    const QImage screen = PatternScreen();
    // Only rectangle cuts are compared pixel by pixel. Both pictures are converted to RGB32 first,
    // so a difference in format alone cannot fail the check.
    if (c.mode == CCamera::kRectangle)
        EXPECT_EQ(camera.cut.convertToFormat(QImage::Format_RGB32),
                  screen.copy(c.cutFrom).convertToFormat(QImage::Format_RGB32));
    // After the hand-over, no outline is expected to remain.
    EXPECT_TRUE(camera.GetOutline().isEmpty());
}

// The cases that do not insert all select no area: a click, a selection zero pixels tall, and an
// outline whose points lie on one line.
INSTANTIATE_TEST_SUITE_P(
    Capture, Selections,
    ::testing::Values(
        SelectionCase{"RectangleDownRight", 0, {{100, 50}, {200, 120}, {300, 200}}, true, QRect(100, 50, 200, 150),
                      RectLTRB(95, 45, 305, 205)},
        SelectionCase{"RectangleUpLeft", 0, {{300, 200}, {200, 120}, {100, 50}}, true, QRect(100, 50, 200, 150),
                      RectLTRB(95, 45, 305, 205)},
        SelectionCase{"ClickWithoutDrag", 0, {{400, 300}, {400, 300}}, false, QRect(), RectLTRB()},
        SelectionCase{"FlatRectangle", 0, {{100, 300}, {250, 300}, {400, 300}}, false, QRect(), RectLTRB()},
        SelectionCase{"OpenOutline", 2, {{100, 100}, {300, 100}, {100, 300}}, true, QRect(100, 100, 200, 200),
                      RectLTRB(95, 95, 305, 305)},
        SelectionCase{"OutlineWithoutArea", 2, {{100, 100}, {200, 200}, {300, 300}}, false, QRect(), RectLTRB()},
        SelectionCase{"OutlineClick", 2, {{100, 100}, {100, 100}}, false, QRect(), RectLTRB()}),
    [](const ::testing::TestParamInfo<SelectionCase>& info) { return std::string(info.param.name); });

// The triangle (100,100), (300,100), (100,300) gives a 200 x 200 cut from its bounding box. In cut
// coordinates, the closing side runs from (200,0) to (0,200), so points with x + y over 200 lie
// outside it. For example, (150,20) lies inside, while (150,150) and (190,190) lie outside.
TEST(Capture, OpenOutlineIsClosedAndTransparentOutside)
{
    FakeCamera camera;
    camera.SetMode(CCamera::kFreeOutline);
    camera.Start();
    camera.BeginSelection(100, 100);
    camera.OnMouseMove(300, 100);
    camera.EndSelection(100, 300);   // open: the side back to (100, 100) is implied
    ASSERT_TRUE(WaitDone(camera));
    const QImage cut = camera.cut.convertToFormat(QImage::Format_ARGB32);
    const QImage screen = PatternScreen();
    ASSERT_EQ(cut.size(), QSize(200, 200));
    // Cut pixels are offset by the box's corner: (20,20) in the cut is (120,120) on the screen.
    EXPECT_EQ(cut.pixel(20, 20), screen.pixel(120, 120));
    EXPECT_EQ(cut.pixel(150, 20), screen.pixel(250, 120));
    EXPECT_EQ(qAlpha(cut.pixel(190, 190)), 0);   // beyond the closing side
    EXPECT_EQ(qAlpha(cut.pixel(150, 150)), 0);
}

TEST(Capture, WholeScreenAtOnceWithTheShutter)
{
    FakeCamera camera;
    camera.SetMode(CCamera::kWholeScreen);
    QElapsedTimer clock;
    clock.start();
    camera.Start();
    // The shutter waits on timers: nothing is handed over before the event loop runs.
    EXPECT_EQ(camera.done, 0);
    EXPECT_TRUE(camera.IsShutterRunning());
    ASSERT_TRUE(WaitDone(camera));
    // The hand-over comes no sooner than ten shutter steps after Start.
    EXPECT_GE(clock.elapsed(), 10 * CCamera::kShutterStepMs);
    EXPECT_EQ(camera.cut.size(), QSize(1024, 768));
    // The placed rect is the 1024 x 768 screen widened by 5 on each side: 1024 + 10 = 1034 and 768
    // + 10 = 778.
    EXPECT_EQ(camera.rect.left, -5);
    EXPECT_EQ(camera.rect.top, -5);
    EXPECT_EQ(camera.rect.Width(), 1034);
    EXPECT_EQ(camera.rect.Height(), 778);
    // 1024 x 768: steps of 51 and 38, eleven of them (561 passes 512, 418 passes 384).
    ASSERT_EQ(camera.bands.size(), 11u);
    EXPECT_EQ(camera.stepsBeforeDone, 11);
    EXPECT_EQ(camera.bands.front(), std::make_pair(51, 38));
    EXPECT_EQ(camera.bands.back(), std::make_pair(561, 418));
    // Button-ups of the whole-screen mode do nothing.
    camera.BeginSelection(10, 10);
    camera.EndSelection(100, 100);
    // The wait lets any pending timer fire, so a second hand-over would show up in done.
    QTest::qWait(50);
    EXPECT_EQ(camera.done, 1);
}

TEST(Capture, DimmingDotGridAndFeedback)
{
    FakeCamera camera;
    camera.Start();
    const QImage dimmed = camera.GetDimmedImage().convertToFormat(QImage::Format_ARGB32);
    const QImage screen = PatternScreen();
    // The black pixels checked sit where x and y are both multiples of three; the kept pixels
    // checked do not.
    EXPECT_EQ(dimmed.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(dimmed.pixel(3, 6), qRgb(0, 0, 0));
    EXPECT_EQ(dimmed.pixel(1020, 765), qRgb(0, 0, 0));
    EXPECT_EQ(dimmed.pixel(1, 0), screen.pixel(1, 0));
    EXPECT_EQ(dimmed.pixel(4, 5), screen.pixel(4, 5));
    // The last columns and rows stay (x < width - 2).
    EXPECT_EQ(dimmed.pixel(1023, 0), screen.pixel(1023, 0));
    EXPECT_EQ(dimmed.pixel(0, 767), screen.pixel(0, 767));

    // A move without a pressed button only follows the pointer.
    camera.OnMouseMove(500, 500);
    // An equal cache key means no new frame was painted for the move.
    EXPECT_EQ(camera.GetFrame().cacheKey(), camera.GetDimmedImage().cacheKey());
    camera.BeginSelection(100, 100);
    camera.OnMouseMove(200, 200);
    const QImage frame = camera.GetFrame().convertToFormat(QImage::Format_ARGB32);
    // After a drag from (100,100) to (200,200), (150,100) lies on the selection's top edge and is
    // red, while (150,150) inside is not.
    EXPECT_TRUE(testsupport::IsRed(QColor(frame.pixel(150, 100))));
    EXPECT_FALSE(testsupport::IsRed(QColor(frame.pixel(150, 150))));
    // Esc forgets the selection: the release that follows hands nothing over.
    camera.CancelSelection();
    camera.EndSelection(300, 300);
    QTest::qWait(30);
    EXPECT_EQ(camera.done, 0);
}

TEST(Capture, CaptureFlagToggles)
{
    FakeCamera camera;
    // The flag starts at 0, and toggling swaps it between 0 and 1.
    EXPECT_EQ(camera.GetCaptureFlag(), 0);
    EXPECT_EQ(camera.ToggleCaptureFlag(), 1);
    EXPECT_EQ(camera.ToggleCaptureFlag(), 0);
    camera.SetFlag(7);
    EXPECT_EQ(camera.ToggleCaptureFlag(), 7);
}

TEST(Capture, FailedGrabShowsNothing)
{
    FakeCamera camera;
    // A grabber that returns a null picture must end the capture without a hand-over or a dimmed
    // picture.
    camera.SetGrabber([] { return QImage(); });
    camera.SetMode(CCamera::kWholeScreen);
    camera.Start();
    QTest::qWait(30);
    EXPECT_EQ(camera.done, 0);
    EXPECT_TRUE(camera.GetDimmedImage().isNull());
}

// ---- the overlay ----

class Overlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The grabber records the visibility of a, b, hidden and tool, in that order, at the
        // moment of the grab, and the time since Start. The widget named hidden is never shown, so
        // the tests can check that restoring brings back only windows that were visible before.
        SetScreenSizeForTests(QSize(1024, 768));
        overlay = std::make_unique<CCameraDlg>(nullptr, std::make_unique<HostSpy>(&inserted, &mainVisible));
        overlay->SetGrabber([this] {
            for (QWidget* w : {&a, &b, &hidden, static_cast<QWidget*>(&tool)})
                seen.push_back(w->isVisible());
            grabbedAfterMs = clock.elapsed();
            return PatternScreen();
        });
        tool.setProperty(CCameraDlg::kCaptureWindowProperty, true);
        a.show();
        b.show();
        tool.show();
    }
    // An empty size undoes the fixed screen size for the tests that follow.
    void TearDown() override { SetScreenSizeForTests(QSize()); }
    // The clock is started just before the overlay's Start, so grabbedAfterMs measures the delay
    // from Start to the grab.
    void Start(int mode)
    {
        seen.clear();
        overlay->SetMode(mode);
        clock.start();
        overlay->Start();
    }

    QWidget a, b, hidden, tool;
    std::vector<Insertion> inserted;
    bool mainVisible = true;
    std::unique_ptr<CCameraDlg> overlay;
    std::vector<bool> seen;
    QElapsedTimer clock;
    qint64 grabbedAfterMs = -1;
};

TEST_F(Overlay, WholeScreenHidesOurWindowsThenRestoresExactlyThose)
{
    Start(CCamera::kWholeScreen);
    EXPECT_FALSE(a.isVisible());
    EXPECT_TRUE(overlay->IsGrabPending());
    ASSERT_TRUE(WaitFor([&] { return !inserted.empty(); }, 3000));
    // All four windows were hidden at the grab, including tool, which carries the capture-window
    // property.
    EXPECT_EQ(seen, (std::vector<bool>{false, false, false, false}));
    EXPECT_GE(grabbedAfterMs, CCamera::kGrabDelayMs);
    EXPECT_TRUE(a.isVisible());
    EXPECT_TRUE(b.isVisible());
    EXPECT_TRUE(tool.isVisible());
    EXPECT_FALSE(hidden.isVisible());
    EXPECT_FALSE(overlay->isVisible());
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_EQ(inserted[0].image.size(), QSize(1024, 768));
    EXPECT_EQ(inserted[0].rect.left, -5);
    // The bottom is 773 = 768 + 5: the cut is widened as in the camera tests.
    EXPECT_EQ(inserted[0].rect.bottom, 773);
}

TEST_F(Overlay, PageSourceKeepsTheProgramButNotTheCaptureWindows)
{
    EXPECT_EQ(overlay->ToggleCaptureFlag(), 1);
    Start(CCamera::kRectangle);
    ASSERT_TRUE(WaitFor([&] { return overlay->isVisible(); }, 3000));
    // With the flag at 1, the program's own windows a and b are kept in the grab, but tool is
    // hidden for it and shown again afterwards.
    EXPECT_EQ(seen, (std::vector<bool>{true, true, false, false}));
    EXPECT_TRUE(tool.isVisible());
    QTest::mousePress(overlay.get(), Qt::LeftButton, {}, QPoint(300, 200));
    QTest::mouseMove(overlay.get(), QPoint(200, 150));
    QTest::mouseRelease(overlay.get(), Qt::LeftButton, {}, QPoint(100, 50));
    ASSERT_TRUE(WaitFor([&] { return !inserted.empty(); }, 3000));
    EXPECT_FALSE(overlay->isVisible());
    // A drag from (300,200) to (100,50) gives a 200 x 150 picture.
    EXPECT_EQ(inserted[0].image.size(), QSize(200, 150));
}

// A click, a hidden main window, Esc: the overlay always goes and nothing is inserted.
TEST_F(Overlay, EndsWithoutInsertingAndNeverStays)
{
    Start(CCamera::kRectangle);
    ASSERT_TRUE(WaitFor([&] { return overlay->isVisible(); }, 3000));
    // A click without a drag selects nothing, and the overlay must still go away.
    QTest::mouseClick(overlay.get(), Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_TRUE(WaitFor([&] { return !overlay->isVisible(); }, 1000));

    // With the main window hidden, even a complete outline is expected to insert nothing. The wait
    // also requires the shutter to have stopped.
    mainVisible = false;
    Start(CCamera::kFreeOutline);
    ASSERT_TRUE(WaitFor([&] { return overlay->isVisible(); }, 3000));
    QTest::mousePress(overlay.get(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(overlay.get(), QPoint(300, 100));
    QTest::mouseRelease(overlay.get(), Qt::LeftButton, {}, QPoint(100, 300));
    EXPECT_TRUE(WaitFor([&] { return !overlay->isVisible() && !overlay->IsShutterRunning(); }, 3000));

    mainVisible = true;
    Start(CCamera::kRectangle);
    ASSERT_TRUE(WaitFor([&] { return overlay->isVisible(); }, 3000));
    QTest::mousePress(overlay.get(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(overlay.get(), QPoint(200, 200));
    // Esc hides the overlay at once, mid-drag. The later release and the 300 ms wait must still
    // insert nothing.
    QTest::keyClick(overlay.get(), Qt::Key_Escape);
    EXPECT_FALSE(overlay->isVisible());
    QTest::mouseRelease(overlay.get(), Qt::LeftButton, {}, QPoint(300, 300));
    QTest::qWait(300);
    EXPECT_TRUE(inserted.empty());
}

// ---- the toolbar ----

class FunctionReceiver : public QObject {
public:
    QList<int> ids;
    // Collects the id of each function-button event and reports it handled. Every other event goes
    // to QObject.
    bool event(QEvent* e) override
    {
        if (e->type() == FunctionButtonEvent::eventType()) {
            ids << static_cast<FunctionButtonEvent*>(e)->id();
            return true;
        }
        return QObject::event(e);
    }
};

TEST(CaptureToolBar, ButtonsSendTheirIdsAndTheSourceSwaps)
{
    FunctionReceiver receiver;
    CCameraToolBarDlg bar(nullptr, &receiver);
    bar.OnInitDialog();
    bar.show();
    // Clicks 5 pixels inside the button's rect. The events are posted, so they are delivered at
    // once to let the ids be checked right after each click.
    auto click = [&](int id) {
        const RectLTRB r = bar.GetButtonRect(id);
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(r.left + 5, r.top + 5));
        QCoreApplication::sendPostedEvents(&receiver);
    };
    // The source flag starts at 1 with 163 shown. 163 and 164 take turns in one place, and each
    // click swaps the flag and which button is shown while still sending its id.
    EXPECT_EQ(bar.GetSourceFlag(), 1);
    EXPECT_TRUE(bar.FindButton(163)->IsVisible());
    EXPECT_FALSE(bar.FindButton(164)->IsVisible());
    click(160);
    click(163);   // "Screen" becomes "Page"
    EXPECT_EQ(bar.GetSourceFlag(), 0);
    EXPECT_FALSE(bar.FindButton(163)->IsVisible());
    EXPECT_TRUE(bar.FindButton(164)->IsVisible());
    click(164);   // the same place now says "Page" and switches back
    EXPECT_EQ(bar.GetSourceFlag(), 1);
    EXPECT_TRUE(bar.FindButton(163)->IsVisible());
    EXPECT_EQ(receiver.ids, (QList<int>{160, 163, 164}));

    // A press in the close area hides the bar and sends nothing.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(140, 18));
    EXPECT_FALSE(bar.isVisible());
    EXPECT_EQ(receiver.ids.size(), 3);
}

} // namespace
