/*
 * Tests docking on a 1024 x 768 screen: AdjustDock, SlideStep and CMyDialogEx. AdjustDock snaps a
 * proposed window rectangle to an edge (1 left, 2 top, 3 right, 4 bottom, 0 floating) from the
 * cursor. It keeps a DockState between calls and returns true when the window is undocked.
 * SlideStep moves a docked rectangle one step in or out and returns true when it is done. The
 * window tests drive the hover, watch and slide ticks by hand, with the cursor position supplied
 * by the test.
 */
#include "Clock.h"
#include "MyDialogEx.h"

#include <gtest/gtest.h>

namespace {

const QSize kScreen(1024, 768);

struct DockCase {
    const char* name;
    QPoint cursor;
    RectLTRB proposed;
    int edge;
    RectLTRB expected;
};

TEST(Docking, AdjustDockTable)
{
    // Docked at the top, a window keeps 20 of its 88 rows in view (top -20). At the bottom it ends
    // at 768 - 40 = 728. A cursor near a corner docks top or bottom, not left or right. Sides
    // clamp to x 0 or 1024, and a floating window is unchanged.
    const DockCase cases[] = {
        {"top whatever x", {500, 10}, {300, 5, 700, 93}, 2, {300, -20, 700, 68}},
        {"top corner wins over left", {5, 5}, {0, 5, 400, 93}, 2, {0, -20, 400, 68}},
        {"bottom", {500, 708}, {300, 650, 700, 738}, 4, {300, 640, 700, 728}},
        {"bottom corner wins over right", {1020, 760}, {600, 650, 1000, 738}, 4, {600, 640, 1000, 728}},
        {"left", {19, 300}, {-30, 250, 370, 338}, 1, {0, 250, 400, 338}},
        {"right", {1004, 300}, {700, 250, 1100, 338}, 3, {624, 250, 1024, 338}},
        {"floating", {500, 300}, {300, 250, 700, 338}, 0, {300, 250, 700, 338}},
    };
    for (const DockCase& c : cases) {
        DockState st;
        RectLTRB r = c.proposed;
        // The proposed height is passed as the window's current height.
        const bool undocked = AdjustDock(r, c.cursor, kScreen, c.proposed.Height(), st);
        EXPECT_EQ(st.edge, c.edge) << c.name;
        EXPECT_EQ(r, c.expected) << c.name;
        EXPECT_EQ(undocked, c.edge == 0) << c.name;
    }
}

TEST(Docking, UndockingFromASideRestoresTheSavedHeight)
{
    DockState st;
    RectLTRB r(-10, 100, 390, 188);
    // The first side dock saves the height, 88.
    AdjustDock(r, {5, 150}, kScreen, 88, st);
    EXPECT_EQ(st.sideDocked, 1);
    EXPECT_EQ(st.savedHeight, 88);
    // A second side move keeps the first saved height.
    RectLTRB r2(0, 100, 400, 300);
    AdjustDock(r2, {5, 150}, kScreen, 200, st);
    EXPECT_EQ(st.savedHeight, 88);
    RectLTRB away(300, 200, 700, 400);
    AdjustDock(away, {500, 300}, kScreen, 200, st);
    // Undocking restores the saved height: 200 + 88 = 288.
    EXPECT_EQ(away, RectLTRB(300, 200, 700, 288));
    EXPECT_EQ(st.sideDocked, 0);
}

struct SlideCase {
    const char* name;
    int edge;
    bool hide;
    RectLTRB start;
    RectLTRB firstStep;
    RectLTRB end;
    int steps;
};

TEST(Docking, SlideStepsReachTheirTargets)
{
    // Sides move 40 pixels a step and top and bottom 8, with the last step clamped; steps counts
    // calls up to the one that returns true. Top hide: -20 to -68 is 48 / 8 = 6. Left hide: 380 /
    // 40 rounds up to 10.
    const SlideCase cases[] = {
        {"left hide", 1, true, {0, 100, 400, 188}, {-40, 100, 360, 188}, {-380, 100, 20, 188}, 10},
        {"left show", 1, false, {-380, 100, 20, 188}, {-340, 100, 60, 188}, {0, 100, 400, 188}, 10},
        {"top hide", 2, true, {100, -20, 500, 68}, {100, -28, 500, 60}, {100, -68, 500, 20}, 6},
        {"top show", 2, false, {100, -68, 500, 20}, {100, -60, 500, 28}, {100, -20, 500, 68}, 6},
        {"right hide", 3, true, {624, 100, 1024, 188}, {664, 100, 1064, 188}, {1004, 100, 1404, 188}, 10},
        {"right show", 3, false, {1004, 100, 1404, 188}, {964, 100, 1364, 188}, {624, 100, 1024, 188}, 10},
        {"bottom hide", 4, true, {100, 640, 500, 728}, {100, 648, 500, 736}, {100, 748, 500, 836}, 14},
        // Shown from the bottom it ends at the screen's bottom, not above the margin.
        {"bottom show", 4, false, {100, 748, 500, 836}, {100, 740, 500, 828}, {100, 680, 500, 768}, 9},
    };
    for (const SlideCase& c : cases) {
        RectLTRB r = c.start;
        int steps = 0;
        bool done = false;
        // The cap of 100 turns a SlideStep that never reports done into a failure rather than a
        // hang.
        while (!done && steps < 100) {
            done = SlideStep(r, c.edge, c.hide, kScreen);
            if (++steps == 1)
                EXPECT_EQ(r, c.firstStep) << c.name;
        }
        EXPECT_EQ(r, c.end) << c.name;
        EXPECT_EQ(steps, c.steps) << c.name;
    }
}

class DockingWindow : public ::testing::Test {
protected:
    // Each window test runs on the fixed 1024 x 768 screen, and the override is cleared
    // afterwards.
    void SetUp() override { SetScreenSizeForTests(kScreen); }
    void TearDown() override { SetScreenSizeForTests(QSize()); }
};

TEST_F(DockingWindow, HoverSlidesInAndLeavingSlidesOut)
{
    CMyDialogEx dlg;
    dlg.SetAutoHide(1);
    dlg.MoveWindow(RectLTRB(300, 300, 700, 388));
    dlg.show();
    QPoint cursor(500, 300);
    // The lambda reads cursor by reference, so reassigning cursor changes what later ticks see.
    dlg.SetCursorSource([&] { return cursor; });
    dlg.BeginWindowDrag({500, 300});
    dlg.DragWindowTo({10, 300});   // to the left edge
    dlg.EndWindowDrag();
    ASSERT_EQ(dlg.GetEdge(), 1);
    EXPECT_EQ(dlg.GetWindowRect().left, 0);

    dlg.OnHoverDocked();
    EXPECT_EQ(dlg.IsWatching(), 1);
    EXPECT_TRUE(dlg.IsSliding());
    // Fully shown already: the first tick reaches the target, the next stops the slide.
    dlg.OnSlideTick();
    dlg.OnSlideTick();
    EXPECT_FALSE(dlg.IsSliding());

    // 15 pixels outside the window keeps it; 25 pixels hides it.
    cursor = QPoint(415, 320);
    dlg.OnWatchTick();
    EXPECT_EQ(dlg.IsWatching(), 1);
    cursor = QPoint(425, 320);
    dlg.OnWatchTick();
    EXPECT_EQ(dlg.IsWatching(), 0);
    // Twelve ticks cover the ten steps the hide needs.
    for (int i = 0; i < 12; ++i)
        dlg.OnSlideTick();
    EXPECT_EQ(dlg.GetWindowRect(), RectLTRB(-380, 300, 20, 388));

    // Back in: ten steps of 40 pixels.
    dlg.OnHoverDocked();
    dlg.OnSlideTick();
    EXPECT_EQ(dlg.GetWindowRect().left, -340);
    for (int i = 0; i < 12; ++i)
        dlg.OnSlideTick();
    EXPECT_EQ(dlg.GetWindowRect(), RectLTRB(0, 300, 400, 388));
}

TEST_F(DockingWindow, WithoutAutoHideNothingMoves)
{
    CMyDialogEx dlg;
    dlg.MoveWindow(RectLTRB(300, 300, 700, 388));
    QPoint cursor(900, 700);
    dlg.SetCursorSource([&] { return cursor; });
    dlg.BeginWindowDrag({500, 300});
    dlg.DragWindowTo({500, 5});
    ASSERT_EQ(dlg.GetEdge(), 2);
    const RectLTRB docked = dlg.GetWindowRect();
    dlg.OnHoverDocked();
    EXPECT_TRUE(dlg.IsSliding());
    // Without auto-hide, neither tick moves the window, although sliding was reported.
    dlg.OnWatchTick();
    dlg.OnSlideTick();
    EXPECT_EQ(dlg.GetWindowRect(), docked);
}

TEST_F(DockingWindow, DraggingAwayStopsTheWatch)
{
    CMyDialogEx dlg;
    dlg.MoveWindow(RectLTRB(300, 300, 700, 388));
    dlg.BeginWindowDrag({500, 300});
    dlg.DragWindowTo({500, 5});
    dlg.OnHoverDocked();
    EXPECT_EQ(dlg.IsWatching(), 1);
    // Dragging off the top edge undocks the window and ends the watch started by the hover.
    dlg.DragWindowTo({500, 300});
    EXPECT_EQ(dlg.GetEdge(), 0);
    EXPECT_EQ(dlg.IsWatching(), 0);
}

} // namespace
