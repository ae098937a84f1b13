// The motion game stepped by hand: reset places, the first step, bounces and their
// scores, a miss, deselection, start and stop by the button, copies and loading; and a
// run on the UI timer while the paddle is dragged between steps.

#include "SubjectFigureTesting.h"

#include "PenNodePhyMovement.h"
#include "PenNodeType.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace subjecttest;

namespace {

// Each test starts from a fresh game spanning 100..500 both ways and selected, since leaving the
// selected state stops a run; owner collects the run flags and redraw counts that the tests check.
struct Game : ::testing::Test {
    Owner owner;
    std::unique_ptr<PenNode_PhyMovement> game;

    void SetUp() override
    {
        // The kinds are registered before any game is made, so that CreatePenNode, Clone and
        // Reload further down can find this kind.
        RegisterFigureKinds();
        game = std::make_unique<PenNode_PhyMovement>();
        game->SetOwner(&owner, 1);
        game->SetFigureRect(100, 100, 500, 500);
        game->SetState(StateSelected);
    }
    // Sends a handle code straight to OnHandleClick, as a click on that handle would, without a
    // hit test first.
    void Press(int code)
    {
        game->OnHandleClick(code);
    }
};

TEST_F(Game, DefaultsAndResetPlaces)
{
    auto node = CreatePenNode(PenNodeType::PhyMovement);
    auto* g = dynamic_cast<PenNode_PhyMovement*>(node.get());
    ASSERT_NE(g, nullptr);
    EXPECT_FLOAT_EQ(g->GetPenWidth(), 1.0f);
    EXPECT_EQ(g->GetVelocity(), QPointF(200.0, 600.0));
    EXPECT_FALSE(g->IsRunning());
    // The 40 x 40 rectangle grows to 100 x 100 from its top-left corner, and the reset places
    // follow from that: ball x 10 + 100 / 2 = 60, ball y 20 + 32 = 52, paddle y 20 + 100 - 74 =
    // 46, and the button 32 in from the right and bottom edges.
    g->SetFigureRect(10, 20, 50, 60);   // below 100 x 100
    EXPECT_EQ(g->GetBounds().Width, 100);
    EXPECT_EQ(g->GetBounds().Height, 100);
    EXPECT_EQ(g->GetBall().x, 60);
    EXPECT_EQ(g->GetBall().y, 52);
    EXPECT_EQ(g->GetPaddle().y, 20 + 100 - 74);
    EXPECT_EQ(g->GetButton().x, 10 + 100 - 32);
    EXPECT_EQ(g->GetButton().y, 20 + 100 - 32);
}

TEST_F(Game, FirstStepMovesSixRightAndEighteenDown)
{
    // Pressing 106 starts the run, and the owner is told 1 once.
    Press(106);
    ASSERT_TRUE(game->IsRunning());
    EXPECT_EQ(owner.running, std::vector<int>({1}));
    const PointI before = game->GetBall();
    // At the default velocity (200, 600) a 30 ms step moves the ball 200 * 0.03 = 6 right and 600
    // * 0.03 = 18 down, scores nothing and asks for exactly one redraw.
    game->Step(30);
    EXPECT_EQ(game->GetBall().x, before.x + 6);
    EXPECT_EQ(game->GetBall().y, before.y + 18);
    EXPECT_EQ(game->GetScore(), 0);
    EXPECT_EQ(owner.redraws, 1);
    // Both speeds grow away from zero.
    EXPECT_GT(game->GetVelocity().x(), 200.0);
    EXPECT_GT(game->GetVelocity().y(), 600.0);
}

TEST_F(Game, BouncesScoreAndTurnTheBall)
{
    // Each case sets the ball, paddle and velocity, takes one 30 ms step, and checks the score
    // gained and which way the ball now flies. A wall or the top scores 100 and the paddle 200; a
    // ball already turned away scores nothing and keeps its sign; near both wall and paddle in one
    // step, only the wall counts.
    struct Case {
        const char* what;
        PointI ball;
        PointI paddle;
        QPointF velocity;
        int score;
        bool xNegative, yNegative;
    };
    // Bounds 100..500 both ways; the paddle rests at y 426.
    const Case cases[] = {
        {"right wall", {480, 300}, {300, 426}, {200, 100}, 100, true, false},
        {"left wall", {120, 300}, {300, 426}, {-200, 100}, 100, false, false},
        {"top", {300, 140}, {300, 426}, {100, -600}, 100, false, false},
        {"paddle", {300, 390}, {300, 426}, {0.5, 600}, 200, false, true},
        {"wall before paddle", {482, 390}, {480, 426}, {200, 600}, 100, true, false},
        // Turned already and still within reach: it flies on without scoring again.
        {"right wall, turned", {480, 300}, {300, 426}, {-200, 100}, 0, true, false},
        {"left wall, turned", {120, 300}, {300, 426}, {200, 100}, 0, false, false},
        {"top, turned", {300, 120}, {300, 426}, {100, 600}, 0, false, false},
        {"paddle, turned", {300, 400}, {300, 426}, {0.5, -600}, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Calling SetUp again replaces the game, so each case starts from score 0 with a new owner
        // slot.
        SetUp();
        Press(106);
        game->SetBall(c.ball);
        game->SetPaddle(c.paddle);
        game->SetVelocity(float(c.velocity.x()), float(c.velocity.y()));
        game->Step(30);
        EXPECT_EQ(game->GetScore(), c.score);
        EXPECT_EQ(game->GetVelocity().x() < 0, c.xNegative);
        EXPECT_EQ(game->GetVelocity().y() < 0, c.yNegative);
        // A bounce never ends the run.
        EXPECT_TRUE(game->IsRunning());
    }
}

// Played as a teacher plays it, the paddle dragged under the ball between steps: the run goes
// on, and each bounce scores once.
TEST_F(Game, APaddleKeptUnderTheBallKeepsItInPlay)
{
    // Both the 400 x 400 game and one cut to the least size are played for 400 steps of 30 ms,
    // which is 12 s of play.
    for (bool small : {false, true}) {
        SCOPED_TRACE(small ? "a game of the least size" : "a game of 400 x 400");
        SetUp();
        if (small)
            game->SetFigureRect(100, 100, 200, 240);
        Press(106);
        int bounces = 0;
        for (int step = 0; step < 400; ++step) {
            const PointI paddle = game->GetPaddle();
            // Each time, the paddle handle is selected and dragged to the ball's x at the paddle's
            // own height, as a hand would do between steps.
            Press(105);
            game->DragHandle(paddle.x, paddle.y, game->GetBall().x, paddle.y);
            const int before = game->GetScore();
            game->Step(30);
            ASSERT_TRUE(game->IsRunning()) << "step " << step;
            const int gained = game->GetScore() - before;
            // A step gains 0, 100 or 200, never two bounces at once, and a run kept in play must
            // bounce more than 10 times.
            EXPECT_TRUE(gained == 0 || gained == 100 || gained == 200) << "step " << step << ": " << gained;
            bounces += gained > 0;
        }
        EXPECT_GT(bounces, 10);
    }
}

// With the ball low at x 200 and the paddle at x 400, one step misses. The run and its timer stop,
// the owner sees 0 after the 1, and ball and paddle go back to the reset places of the 400 x 400
// game (300, 132) and x 300.
TEST_F(Game, MissEndsTheRunAtTheResetPlaces)
{
    Press(106);
    game->SetBall(PointI(200, 420));
    game->SetPaddle(PointI(400, 426));
    game->Step(30);
    EXPECT_FALSE(game->IsRunning());
    EXPECT_FALSE(game->IsTimerActive());
    EXPECT_EQ(owner.running, std::vector<int>({1, 0}));
    EXPECT_EQ(game->GetBall().x, 300);
    EXPECT_EQ(game->GetBall().y, 132);
    EXPECT_EQ(game->GetPaddle().x, 300);
}

TEST_F(Game, DeselectionStopsWithBallAndPaddleAtRest)
{
    Press(106);
    game->Step(30);
    game->SetPaddle(PointI(200, 426));
    // Leaving the selected state stops the run and resets the pieces, so the next Step must not
    // move the ball.
    game->SetState(StateNormal);
    game->Step(30);
    EXPECT_FALSE(game->IsRunning());
    EXPECT_FALSE(game->IsTimerActive());
    EXPECT_EQ(game->GetBall().x, 300);   // not moved on after the reset
    EXPECT_EQ(game->GetBall().y, 132);
    EXPECT_EQ(game->GetPaddle().x, 300);
    EXPECT_EQ(owner.running.back(), 0);
}

// Start, stop and start again must leave a single live timer, and the owner must see each change
// in order.
TEST_F(Game, ButtonTogglesAndKeepsOneTimer)
{
    Press(106);
    Press(106);
    EXPECT_FALSE(game->IsRunning());
    EXPECT_FALSE(game->IsTimerActive());
    Press(106);   // again within the first wait
    EXPECT_TRUE(game->IsRunning());
    EXPECT_TRUE(game->IsTimerActive());
    EXPECT_EQ(owner.running, std::vector<int>({1, 0, 1}));
    // Steps come one at a time: run until two have been drawn.
    QElapsedTimer clock;
    clock.start();
    // Events are pumped for up to 5 s until the timer has driven two redraws; each step moves the
    // ball 6 right, so it ends at 300 + 12.
    while (owner.redraws < 2 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(owner.redraws, 2);
    EXPECT_EQ(game->GetBall().x, 300 + 12);
}

TEST_F(Game, PaddleDragsBetweenStepsOnlySideways)
{
    Press(106);
    Press(105);
    // A paddle drag takes only the x change (300 to 340); the y of the pointer is dropped and the
    // paddle stays at 426.
    game->DragHandle(300, 426, 340, 300);
    EXPECT_EQ(game->GetPaddle().x, 340);
    EXPECT_EQ(game->GetPaddle().y, 426);
    game->DragHandle(340, 426, 540, 426);   // past the right edge: stays
    EXPECT_EQ(game->GetPaddle().x, 340);
    game->Step(30);
    EXPECT_TRUE(game->IsRunning());
    EXPECT_EQ(game->GetPaddle().x, 340);
}

// After the right edge moves from 500 to 400 the width is 300, and the ball is placed again at 100
// + 150 = 250. The ball, paddle and button handles are then probed a few pixels inside their
// squares; the button square is at 400 - 32 = 368, 500 - 32 = 468.
TEST_F(Game, EdgeDragsAndHandleSquares)
{
    Press(102);
    game->DragHandle(500, 300, 200, 300);   // would leave 100: ignored
    EXPECT_EQ(game->GetBounds().Width, 400);
    game->DragHandle(500, 300, 400, 300);
    EXPECT_EQ(game->GetBounds().Width, 300);
    EXPECT_EQ(game->GetBall().x, 250);
    EXPECT_EQ(game->HitTestHandle(250, 100 + 9), 101);   // the top square is not shifted
    EXPECT_EQ(game->HitTestHandle(250 + 14, 132 + 14), 104);
    EXPECT_EQ(game->HitTestHandle(250 + 30, 426 + 10), 105);
    EXPECT_EQ(game->HitTestHandle(368 + 10, 468 - 10), 106);
}

// A clone keeps the running flag but gets no timer; toggling it twice starts a timer of its own.
TEST_F(Game, CopiesCarryTheFlagWithoutATimer)
{
    Press(106);
    auto copy = game->Clone();
    auto* g = static_cast<PenNode_PhyMovement*>(copy.get());
    EXPECT_TRUE(g->IsRunning());
    EXPECT_FALSE(g->IsTimerActive());
    g->OnHandleClick(106);
    EXPECT_FALSE(g->IsRunning());
    g->OnHandleClick(106);
    EXPECT_TRUE(g->IsRunning());
    EXPECT_TRUE(g->IsTimerActive());
}

TEST_F(Game, RecordHoldsThreePointsAndLoadsStopped)
{
    Press(106);
    // The ball and paddle are given small, distinct values so that they can be seen in the last 24
    // bytes of the record.
    game->SetBall(PointI(1, 2));
    game->SetPaddle(PointI(3, 4));
    const QByteArray bytes = Record(*game);
    EXPECT_EQ(testsupport::hex(bytes.right(24)),
              testsupport::hex(testsupport::bytes({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0xd4, 1, 0, 0, 0xd4, 1, 0, 0})));
    // A loaded game is always stopped, whatever flag it had when it was saved.
    auto back = Reload(bytes);
    ASSERT_NE(back, nullptr);
    auto* g = static_cast<PenNode_PhyMovement*>(back.get());
    EXPECT_FALSE(g->IsRunning());
    EXPECT_FALSE(g->IsTimerActive());
    EXPECT_EQ(g->GetBall().y, 2);
    // Reloading and cloning both give back the same bytes, and every truncated prefix of the
    // record must fail to load.
    EXPECT_EQ(Record(*back), bytes);
    EXPECT_EQ(Record(*game->Clone()), bytes);
    for (int n = 0; n < bytes.size(); ++n)
        EXPECT_EQ(Reload(bytes.left(n)), nullptr) << n;
}

TEST_F(Game, DeletedGameStopsStepping)
{
    Press(106);
    // The game is destroyed while its timer is running, and no redraw may come in the next 700 ms
    // of events.
    game.reset();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 700)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(owner.redraws, 0);
}

} // namespace
