/*
 * Tests CTitleTip, a balloon tip shown over an owner widget. The placement helpers come first:
 * PlaceTip picks one of four positions and a screen rectangle from a point, the text size, the
 * pointer length and the screen width, and BalloonPath outlines the balloon with its pointer. The
 * fixture then shows a real owner window with a fixed screen size and a scripted cursor. The
 * remaining tests cover padding, the cases where Show is ignored, and the three ways the tip
 * hides: a move off the rectangle, a key press and a call to OnCheckTimer.
 */
#include "BaseHelpers.h"
#include "Clock.h"
#include "TitleTip.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

namespace {

struct PlaceCase {
    const char* name;
    int X, Y;
    int position;
    RectLTRB expected;
};

// Each rect is 80 wide and 60 tall, with bottom at Y when above and top at Y when below; a
// rightward tip starts 10 left of X and a leftward one ends 10 right of X. At Y 30 an above tip
// would start at 30 - 60 = -30, so it goes below; at X 1000 a rightward one would end at 1070,
// past 1024, so it goes left.
TEST(TitleTipPlacement, FourPositionsKeepTheTipOnScreen)
{
    // Text 60 x 20, pointer length 20, screen 1024 wide.
    const PlaceCase cases[] = {
        {"above right", 500, 300, CTitleTip::AboveRight, {490, 240, 570, 300}},
        {"below right near the top", 500, 30, CTitleTip::BelowRight, {490, 30, 570, 90}},
        {"above left near the right edge", 1000, 300, CTitleTip::AboveLeft, {930, 240, 1010, 300}},
        {"below left at the top-right corner", 1000, 30, CTitleTip::BelowLeft, {930, 30, 1010, 90}},
    };
    for (const PlaceCase& c : cases) {
        int position = -1;
        EXPECT_EQ(CTitleTip::PlaceTip(c.X, c.Y, 60, 20, 20, 1024, &position), c.expected) << c.name;
        EXPECT_EQ(position, c.position) << c.name;
    }
}

TEST(TitleTipPlacement, BalloonPointerTouchesThePoint)
{
    struct Case { int position; QPointF tip; };
    // Positions 0 and 2 point down to y 58 and 1 and 3 point up to y 2; 0 and 1 point at x 12 and
    // 2 and 3 at x 88, each 12 in from a side of the 100 x 60 box.
    for (Case c : {Case{0, {12, 58}}, Case{1, {12, 2}}, Case{2, {88, 58}}, Case{3, {88, 2}}}) {
        const QPainterPath path = CTitleTip::BalloonPath(100, 60, c.position, 10, 20);
        bool found = false;
        for (int i = 0; i < path.elementCount(); ++i)
            found |= QPointF(path.elementAt(i)) == c.tip;
        EXPECT_TRUE(found) << c.position;
        // The whole path, pointer included, stays at least one pixel inside the 100 x 60 box.
        EXPECT_TRUE(QRectF(1, 1, 98, 58).contains(path.boundingRect())) << c.position;
    }
}

class TitleTipShown : public ::testing::Test {
protected:
    QWidget owner;
    CTitleTip tip;
    // Read through SetCursorSource, so a test sets the pointer position that OnCheckTimer sees by
    // assigning to it.
    QPoint cursor{0, 0};

    void SetUp() override
    {
        // A fixed 1024 x 768 screen makes placement the same on every machine; TearDown passes an
        // empty size to undo it.
        SetScreenSizeForTests(QSize(1024, 768));
        owner.setGeometry(100, 100, 400, 200);
        owner.show();
        owner.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
        tip.Create(&owner);
        tip.SetCursorSource([this] { return cursor; });
    }
    void TearDown() override { SetScreenSizeForTests(QSize()); }
    // The owner's client origin on the screen.
    QPoint Origin() const { return owner.mapToGlobal(QPoint(0, 0)); }
};

TEST_F(TitleTipShown, ShortTextsArePaddedAndTheTipSitsAboveThePoint)
{
    // The point (30, 120) is inside the rect, so the tip shows; its bottom is at that point and
    // its left 10 to the left of it, both in screen coordinates through Origin.
    tip.Show(RectLTRB(10, 100, 50, 140), 30, 120, "A", 10, 20);
    ASSERT_TRUE(tip.isVisible());
    EXPECT_EQ(tip.GetText(), QString(" A "));
    EXPECT_EQ(tip.GetPosition(), CTitleTip::AboveRight);
    EXPECT_EQ(tip.GetWindowRect().bottom, Origin().y() + 120);
    EXPECT_EQ(tip.GetWindowRect().left, Origin().x() + 30 - 10);
    EXPECT_FALSE(tip.lastFrame().isNull());
    EXPECT_EQ(tip.lastFrame().pixel(0, 0), 0u);   // outside the balloon stays transparent
    tip.Hide();
    // Hidden first, because Show on a visible tip changes nothing; the three-letter text is kept
    // as given, while the one-letter "A" came back as " A ".
    tip.Show(RectLTRB(10, 100, 50, 140), 30, 120, "Pen", 10, 20);
    EXPECT_EQ(tip.GetText(), QString("Pen"));
}

TEST_F(TitleTipShown, IgnoredWhenVisiblePointOutsideOrRectEmpty)
{
    // x 60 is past the rect's right edge at 50, so nothing shows.
    tip.Show(RectLTRB(10, 100, 50, 140), 60, 120, "Pen");
    EXPECT_FALSE(tip.isVisible());
    tip.Show(RectLTRB(), 0, 0, "Pen");
    EXPECT_FALSE(tip.isVisible());
    tip.Show(RectLTRB(10, 100, 50, 140), 30, 120, "Pen");
    tip.Show(RectLTRB(10, 100, 50, 140), 30, 120, "Other");
    EXPECT_EQ(tip.GetText(), QString("Pen"));
}

TEST_F(TitleTipShown, MovesInsideKeepItOneOutsideHidesAndStillArrives)
{
    struct Recorder : QWidget {
        int moves = 0;
        void mouseMoveEvent(QMouseEvent*) override { ++moves; }
    };
    // The owner is swapped for a recording widget with mouse tracking, and moves are sent straight
    // to it, so its count shows whether each move still arrives.
    owner.hide();
    Recorder below;
    below.setMouseTracking(true);
    below.setGeometry(100, 100, 400, 200);
    below.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below));
    tip.Create(&below);
    tip.Show(RectLTRB(10, 100, 50, 140), 30, 120, "Pen");
    ASSERT_TRUE(tip.isVisible());
    auto move = [&](QPoint local) {
        QMouseEvent e(QEvent::MouseMove, QPointF(local), QPointF(below.mapToGlobal(local)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&below, &e);
    };
    move(QPoint(20, 110));
    EXPECT_TRUE(tip.isVisible());
    move(QPoint(200, 20));
    EXPECT_FALSE(tip.isVisible());
    // Both moves reached the owner, including the one that hid the tip.
    EXPECT_GE(below.moves, 2);
}

TEST_F(TitleTipShown, AKeyHidesItAndReachesTheOwner)
{
    struct KeyOwner : QWidget {
        int keys = 0;
        void keyPressEvent(QKeyEvent*) override { ++keys; }
    };
    KeyOwner keyOwner;
    keyOwner.setGeometry(100, 100, 400, 200);
    keyOwner.show();
    keyOwner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&keyOwner));
    tip.Create(&keyOwner);
    tip.Show(RectLTRB(10, 100, 50, 140), 30, 120, "Pen");
    ASSERT_TRUE(tip.isVisible());
    // The key both hides the tip and is delivered to the owner exactly once.
    QTest::keyClick(&keyOwner, Qt::Key_M);
    EXPECT_FALSE(tip.isVisible());
    EXPECT_EQ(keyOwner.keys, 1);
}

TEST_F(TitleTipShown, TheTwoSecondCheckHidesItOnceThePointerHasLeft)
{
    tip.Show(RectLTRB(10, 100, 50, 140), 30, 120, "Pen");
    cursor = Origin() + QPoint(30, 120);
    // Called directly; it hides the tip only once the scripted cursor, in screen coordinates, has
    // left the rect.
    tip.OnCheckTimer();
    EXPECT_TRUE(tip.isVisible());
    cursor = Origin() + QPoint(300, 20);
    tip.OnCheckTimer();
    EXPECT_FALSE(tip.isVisible());
}

} // namespace
