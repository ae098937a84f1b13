// Mouse and touch input of the main window, with the tick turned by hand.

#include "MainWindowFixture.h"
#include "VirEdit.h"

#include <QPointingDevice>
#include <QTest>

namespace {

// Counts strongly red pixels, the measure these tests use for ink on the screen image or the back
// buffer.
int RedPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                ++n;
        }
    return n;
}

// The selection's handles are drawn in pure blue.
int HandlePixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The same thresholds as RedPixels, with blue in the place of red.
            if (c.blue() > 200 && c.red() < 80 && c.green() < 80)
                ++n;
        }
    return n;
}

// A press with any tool but Select deselects the page's objects; the frame and handles must
// leave the screen with it, not stay drawn until some later repaint.
TEST_F(MainWindowTest, APressThatDeselectsTakesTheHandlesOffTheScreen)
{
    const struct {
        const char* name;
        int tool;
    } cases[] = {
        {"the pen", ToolId::Curve},
        {"the laser pointer", ToolId::Laser},
        {"the lasso eraser", ToolId::LassoEraser},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTessaroDlg& w = Start();
        Stroke({{100, 100}, {150, 120}, {200, 140}});
        ASSERT_EQ(ObjectCount(), 1u);
        w.GetCurrentPage()->Objects()[0]->SetState(StateSelected);
        // Redraws so the handles are on the front image before the press, making the check after
        // it meaningful.
        w.Redraw();
        ASSERT_GT(HandlePixels(w.FrontImage()), 0);
        w.SetTool(c.tool);
        tick += 600;
        w.OnLButtonDown(600, 500);
        EXPECT_EQ(w.GetCurrentPage()->CountSelected(), 0);
        // Checked between press and release, so the handles must go with the press itself, not
        // with a later release or repaint.
        EXPECT_EQ(HandlePixels(w.FrontImage()), 0);
        tick += 10;
        w.OnLButtonUp(600, 500);
    }
}

TEST_F(MainWindowTest, MouseStrokeIsCommittedShownAndUndoable)
{
    CTessaroDlg& w = Start();
    // A baseline taken because the ring may already hold steps once the window has started.
    const int undoBefore = w.GetUndoRing().Count();
    EXPECT_EQ(RedPixels(w.FrontImage()), 0);
    Stroke({{100, 100}, {150, 120}, {200, 140}, {250, 200}});
    EXPECT_EQ(ObjectCount(), 1u);
    EXPECT_FALSE(w.IsPointerDown());
    EXPECT_TRUE(w.IsModified());
    EXPECT_GT(RedPixels(w.FrontImage()), 50);
    EXPECT_EQ(w.GetUndoRing().Count(), undoBefore + 1);
    w.Undo();
    EXPECT_EQ(ObjectCount(), 0u);
}

TEST_F(MainWindowTest, SegmentsShowWhileThePointerMoves)
{
    CTessaroDlg& w = Start();
    w.OnLButtonDown(100, 100);
    tick += 10;
    w.OnMouseMove(140, 110);
    tick += 10;
    w.OnMouseMove(180, 130);
    EXPECT_GT(RedPixels(w.FrontImage()), 20);
    EXPECT_EQ(ObjectCount(), 0u);   // not on the page before the release
    w.OnLButtonUp(180, 130);
    EXPECT_EQ(ObjectCount(), 1u);
}

// 0 and 100 ms are still suppressed and 101 is handled, so suppression ends only once more than
// 100 ms have passed.
TEST_F(MainWindowTest, MouseAfterTouchIsSuppressedFor100Ms)
{
    struct Case { uint32_t after; bool handled; };
    const Case cases[] = {{0, false}, {100, false}, {101, true}, {5000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        CTessaroDlg& w = Start();
        w.MarkTouchInput();
        tick += c.after;
        w.OnLButtonDown(50, 50);
        EXPECT_EQ(w.IsPointerDown(), c.handled);
        EXPECT_EQ(w.IsMouseSuppressed(), !c.handled);   // cleared once more than 100 ms passed
    }
}

TEST_F(MainWindowTest, ReleaseRightAfterADoubleClickIsDroppedAndEndsTheStroke)
{
    CTessaroDlg& w = Start();
    Stroke({{100, 100}, {200, 200}});
    ASSERT_EQ(ObjectCount(), 1u);
    // The double click presses the pointer again. The release 5 ms later only ends that press and
    // adds no object.
    w.OnLButtonDblClk(200, 200);
    EXPECT_TRUE(w.IsPointerDown());
    tick += 5;
    w.OnLButtonUp(200, 200);
    EXPECT_FALSE(w.IsPointerDown());
    // Hovering afterwards draws nothing.
    tick += 50;
    w.OnMouseMove(300, 300);
    w.OnMouseMove(400, 300);
    EXPECT_EQ(ObjectCount(), 1u);
    EXPECT_FALSE(w.ActiveObject());

    // A double click released later starts a second stroke.
    w.OnLButtonDblClk(300, 100);
    tick += 30;
    w.OnMouseMove(350, 150);
    tick += 30;
    w.OnLButtonUp(400, 200);
    EXPECT_EQ(ObjectCount(), 2u);
}

TEST_F(MainWindowTest, ToolChangeWhileThePointerIsDownEndsTheStroke)
{
    const int tools[] = {ToolId::LassoEraser, ToolId::RectEraser, ToolId::MotionPath, ToolId::CoverEraser,
                         ToolId::Select, ToolId::TriFigure, ToolId::Fill};
    for (int tool : tools) {
        SCOPED_TRACE(tool);
        CTessaroDlg& w = Start();
        w.OnLButtonDown(100, 100);
        tick += 10;
        w.OnMouseMove(200, 150);
        // Switching tools mid-drag commits what was drawn so far as one object. The later move and
        // release then add nothing.
        w.SetTool(tool);
        EXPECT_FALSE(w.IsPointerDown());
        EXPECT_EQ(ObjectCount(), 1u);
        tick += 10;
        w.OnMouseMove(250, 180);
        w.OnLButtonUp(260, 190);
        EXPECT_EQ(ObjectCount(), 1u);
    }
}

TEST_F(MainWindowTest, ZoomKeySelectReturnsAfter500Ms)
{
    CTessaroDlg& w = Start();
    w.SetTool(ToolId::Brush);
    w.SwitchToSelectTool();
    EXPECT_EQ(w.GetTool(), ToolId::Select);
    // Presses within 500 ms of the switch keep Select. The press at 501 ms brings back the brush
    // chosen before.
    tick += 500;
    w.OnLButtonDown(10, 10);
    w.OnLButtonUp(10, 10);
    EXPECT_EQ(w.GetTool(), ToolId::Select);
    tick += 1;
    w.OnLButtonDown(10, 10);
    EXPECT_EQ(w.GetTool(), ToolId::Brush);
    w.OnLButtonUp(10, 10);
}

TEST_F(MainWindowTest, PanPressOnAnObjectSelectsItAndAMissReturns)
{
    CTessaroDlg& w = Start();
    Stroke({{100, 100}, {300, 100}, {300, 300}});
    ASSERT_EQ(ObjectCount(), 1u);
    w.SetTool(ToolId::Pan);
    const RectXYWH before = w.GetCurrentPage()->Objects().front()->GetBounds();
    // The press on the stroke switches to Select, selects it and keeps the pointer down. The move
    // from (250, 150) to (290, 180) therefore shifts it by 40 and 30.
    w.OnLButtonDown(250, 150);
    EXPECT_EQ(w.GetTool(), ToolId::Select);
    EXPECT_EQ(w.GetCurrentPage()->CountSelected(), 1);
    EXPECT_TRUE(w.IsPointerDown());
    // The same press drags the object.
    w.OnMouseMove(290, 180);
    w.OnLButtonUp(290, 180);
    RectXYWH after;
    w.GetCurrentPage()->Objects().front()->GetTransformedBounds(after);
    EXPECT_EQ(after.X - before.X, 40);
    EXPECT_EQ(after.Y - before.Y, 30);
    // A press beside it gives back the pan tool the teacher chose, and pans.
    tick += 1000;
    w.OnLButtonDown(700, 550);
    EXPECT_EQ(w.GetTool(), ToolId::Pan);
    EXPECT_EQ(w.GetCurrentPage()->CountSelected(), 0);
    w.OnMouseMove(680, 540);
    w.OnLButtonUp(660, 530);
    EXPECT_EQ(ObjectCount(), 1u);
    // The pan follows the pointer from 700 to 660 in x, giving -40.
    EXPECT_EQ(w.GetCurrentPage()->GetPanX(), -40.0f);
}

TEST_F(MainWindowTest, FillOnAClosedOutlineInsertsAnImageAndOnThePenColourNothing)
{
    CTessaroDlg& w = Start();
    w.SetLineWidth(4.0f);
    Stroke({{100, 100}, {300, 100}, {300, 300}, {100, 300}, {100, 100}});
    ASSERT_EQ(ObjectCount(), 1u);
    w.SetTool(ToolId::Fill);
    w.OnLButtonDown(200, 200);
    w.OnLButtonUp(200, 200);
    ASSERT_EQ(ObjectCount(), 2u);
    const PenNode* filled = w.GetCurrentPage()->Objects().back().get();
    // A fill inside the closed outline adds one object of type 8, and the fill tool stays active
    // afterwards.
    EXPECT_EQ(filled->GetType(), 8);
    // The inside of the outline, whose corners the curve rounds off.
    EXPECT_LT(filled->GetBounds().Width, 300);
    EXPECT_GT(filled->GetBounds().Width, 150);
    EXPECT_EQ(w.GetTool(), ToolId::Fill);
    // The filled inside now has the pen colour: a second fill there inserts nothing.
    w.OnLButtonDown(200, 200);
    w.OnLButtonUp(200, 200);
    EXPECT_EQ(ObjectCount(), 2u);
}

TEST_F(MainWindowTest, TapOnATransparentPageClicksThroughUntilTheButtonIsUp)
{
    WriteSettings("StartupPage=1\n");
    CTessaroDlg& w = Start();
    ASSERT_EQ(w.GetPageKind(), PageKind_Transparent);
    w.SetTool(ToolId::Select);
    w.OnLButtonDown(50, 50);
    w.OnLButtonUp(53, 54);
    // A tap on a transparent page starts an 800 ms click-through timer. It keeps running while the
    // fixture reports the button down and stops once it is up.
    EXPECT_TRUE(w.Timers().IsActive(kTimerClickThrough));
    EXPECT_EQ(w.Timers().Interval(kTimerClickThrough), 800);
    buttonDown = true;
    w.OnTimer(kTimerClickThrough);
    EXPECT_TRUE(w.Timers().IsActive(kTimerClickThrough));
    buttonDown = false;
    w.OnTimer(kTimerClickThrough);
    EXPECT_FALSE(w.Timers().IsActive(kTimerClickThrough));
}

TEST_F(MainWindowTest, TwoTouchContactsWriteTwoStrokesEachUndoable)
{
    CTessaroDlg& w = Start();
    const int undoBefore = w.GetUndoRing().Count();
    // Touch coordinates are in hundredths of a pixel, so 10000 is pixel 100, as the division by
    // 100 in the text test also shows.
    w.OnTouchInputs({{10000, 10000, 1, TouchDown}, {40000, 10000, 2, TouchDown}});
    for (int i = 1; i <= 5; ++i) {
        tick += 10;
        w.OnTouchInputs({{10000 + i * 2000, 10000 + i * 1500, 1, TouchMove},
                         {40000 + i * 2000, 10000 + i * 1500, 2, TouchMove}});
    }
    // Lifting contact 1 commits its stroke while contact 2 is still moving. Each contact becomes
    // its own undo step.
    w.OnTouchInputs({{20000, 17500, 1, TouchUp}, {50000, 17500, 2, TouchMove}});
    EXPECT_EQ(ObjectCount(), 1u);
    w.OnTouchInputs({{50000, 17500, 2, TouchUp}});
    EXPECT_EQ(ObjectCount(), 2u);
    EXPECT_EQ(w.GetUndoRing().Count(), undoBefore + 2);
    // A mouse message right after the touch is one the system made from it.
    w.OnLButtonDown(100, 100);
    EXPECT_FALSE(w.IsPointerDown());
}

TEST_F(MainWindowTest, QtTouchContactZeroDraws)
{
    QPointingDevice* device = QTest::createTouchDevice();
    CTessaroDlg& w = Start();
    // Enables touch events on the widget. The window is then shown so the Qt test events reach it.
    w.RegisterTouchInput();
    ASSERT_TRUE(w.testAttribute(Qt::WA_AcceptTouchEvents));
    w.show();
    QTest::touchEvent(&w, device).press(0, QPoint(100, 100));
    tick += 10;
    QTest::touchEvent(&w, device).move(0, QPoint(160, 130));
    tick += 10;
    QTest::touchEvent(&w, device).move(0, QPoint(220, 170));
    tick += 10;
    QTest::touchEvent(&w, device).release(0, QPoint(220, 170));
    EXPECT_EQ(ObjectCount(), 1u);
    EXPECT_GT(RedPixels(w.FrontImage()), 30);
    w.hide();
}

TEST_F(MainWindowTest, SingleTouchWithTheSelectToolDrivesThePointerPath)
{
    CTessaroDlg& w = Start();
    Stroke({{100, 100}, {300, 100}});
    w.SetTool(ToolId::Select);
    // With Select, a single contact acts as the pointer. The drag from (50, 50) to (400, 200)
    // covers the stroke from 100 to 300 and leaves one object selected.
    w.OnTouchInputs({{5000, 5000, 1, TouchDown}});
    EXPECT_TRUE(w.IsPointerDown());
    w.OnTouchInputs({{40000, 20000, 1, TouchMove}});
    w.OnTouchInputs({{40000, 20000, 1, TouchUp}});
    EXPECT_FALSE(w.IsPointerDown());
    EXPECT_EQ(w.GetCurrentPage()->CountSelected(), 1);
}

TEST_F(MainWindowTest, ToolZeroStartsNothingAndLeavesNoGhost)
{
    CTessaroDlg& w = Start();
    w.SetTool(ToolId::Polyline);
    Stroke({{100, 100}, {150, 120}, {200, 140}, {250, 200}});
    EXPECT_EQ(ObjectCount(), 0u);
    EXPECT_FALSE(w.ActiveObject());
    // Both the front image and the back buffer are checked, so no drawn segment can stay behind in
    // either.
    EXPECT_EQ(RedPixels(w.FrontImage()), 0);
    EXPECT_EQ(RedPixels(w.GetBackBuffer()), 0);
}

TEST_F(MainWindowTest, SingleTouchOffersTheEditorAndCommitsTheText)
{
    CTessaroDlg& w = Start();
    w.SetTool(ToolId::Text);
    w.OnLButtonDown(100, 100);
    w.OnLButtonUp(100, 100);
    ASSERT_TRUE(w.TextEditor()->IsVisible());
    w.TextEditor()->SetText("abc");
    const RectLTRB box = w.TextEditor()->GetBox();
    // The editor box's centre, converted to touch units by multiplying by 100.
    const int inX = (box.left + box.right) / 2 * 100, inY = (box.top + box.bottom) / 2 * 100;

    // A pen touch on the open editor belongs to the editor: no ink there. (The tool is set
    // directly, as a board key's return does; choosing the pen would end the entry.)
    w.FileNode::SetTool(ToolId::Curve);
    tick += 200;
    w.OnTouchInputs({{inX, inY, 1, TouchDown}});
    w.OnTouchInputs({{inX + 3000, inY, 1, TouchMove}});
    w.OnTouchInputs({{inX + 3000, inY, 1, TouchUp}});
    EXPECT_EQ(ObjectCount(), 0u);
    EXPECT_FALSE(w.IsPointerDown());

    // A touch down elsewhere commits the text, as a press does.
    w.SetTool(ToolId::Text);
    // A touch-down outside the open editor commits the text, making one text object. OnSingleTouch
    // then returns false.
    EXPECT_FALSE(w.OnSingleTouch({50000, 40000, 1, TouchDown}));
    EXPECT_FALSE(w.TextEditor()->IsVisible());
    ASSERT_EQ(ObjectCount(), 1u);
    EXPECT_EQ(w.GetCurrentPage()->Objects()[0]->GetType(), ToolId::Text);
}

} // namespace
