/*
 * Tests how raw board points become absolute coordinates from 0 to 65535, and how a calibration
 * run sets that mapping. Pure functions come first: the target positions, the homography from four
 * check points (compared with OpenCV's perspectiveTransform), the on-screen margins,
 * JudgeCheckPoints' verdicts and the flip and size classifiers. CalibrationRig then drives a
 * BoardReader over scripted simulator frames, while EscUi changes linkState or unplugs the board
 * at set repaint counts. The run tests check that cancelled, timed-out and refused runs leave
 * points, matrix, nFlip and nSize unchanged while a complete run commits them, and that a finger
 * left on the board presses nothing.
 */
#include "Calibration.h"
#include "ReaderRig.h"

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(CalibrationTargetsTest, ExactDoubles)
{
    // Targets sit 100 pixels in from each edge, scaled by 65535 over the screen size: 65535 / 1024
    // × 100 = 6399.90234375 and 65535 / 768 × (768 − 100) = 57001.796875. Points 2 and 3 share x,
    // and points 3 and 4 share y.
    const auto t = CalibrationTargets(1024, 768);
    EXPECT_DOUBLE_EQ(t[0].x, 6399.90234375);
    EXPECT_DOUBLE_EQ(t[0].y, 8533.203125);
    EXPECT_DOUBLE_EQ(t[2].x, 59135.09765625);
    EXPECT_DOUBLE_EQ(t[2].y, 57001.796875);
    EXPECT_DOUBLE_EQ(t[1].x, t[2].x);
    EXPECT_DOUBLE_EQ(t[3].y, t[2].y);
    const auto u = CalibrationTargets(1920, 1080);
    EXPECT_DOUBLE_EQ(u[0].x, 65535.0 / 1920 * 100);
    EXPECT_DOUBLE_EQ(u[2].y, 65535.0 / 1080 * 980);
}

TEST(CalibrationTest, HomographyMapsWithinAPixelOfReference)
{
    // A tilted, perspective-distorted board: four check points and their targets.
    CheckPoints cp;
    cp.x = {52.5f, 331.0f, 318.25f, 61.0f};
    cp.y = {41.0f, 36.5f, 214.0f, 221.75f};
    Calibration cal;
    ASSERT_TRUE(cal.ComputeHomography(cp, 1024, 768));
    const auto targets = CalibrationTargets(1024, 768);
    // One pixel in absolute units is the allowed error: about 64 across and 85.3 down on a 1024 ×
    // 768 screen.
    const double pixelX = 65535.0 / 1024, pixelY = 65535.0 / 768;
    for (int i = 0; i < 4; ++i) {
        int X, Y;
        cal.MapRawPoint(cp.x[i], cp.y[i], X, Y);
        EXPECT_NEAR(X, targets[i].x, pixelX) << i;
        EXPECT_NEAR(Y, targets[i].y, pixelY) << i;
    }
    // Points inside agree with OpenCV's own transform of the same matrix.
    const auto m = cal.matrix();
    // matrix() is read row by row into the 3 × 3 matrix that OpenCV applies.
    const cv::Matx33d h(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
    // (0, 0) and (384, 255) are the board's corners, outside the figure the check points make.
    for (auto p : {cv::Point2d(100, 100), cv::Point2d(200, 150), cv::Point2d(0, 0), cv::Point2d(384, 255)}) {
        std::vector<cv::Point2d> in{p}, out;
        cv::perspectiveTransform(in, out, h);
        int X, Y;
        cal.MapRawPoint(p.x, p.y, X, Y);
        EXPECT_NEAR(X, out[0].x, pixelX);
        EXPECT_NEAR(Y, out[0].y, pixelY);
    }
}

TEST(CalibrationTest, NoHomographyAndDegeneratePoints)
{
    Calibration cal;
    int X = 5, Y = 5;
    // With no homography computed, the output is overwritten with (0, 0) rather than left at 5.
    cal.MapRawPoint(100, 100, X, Y);
    EXPECT_EQ(X, 0);
    EXPECT_EQ(Y, 0);
    EXPECT_FALSE(cal.IsOnScreen(100, 100, 384, 255)) << "(0, 0) of no mapping is no place on the screen";
    CheckPoints good;
    good.x = {40, 344, 344, 40};
    good.y = {30, 30, 225, 225};
    ASSERT_TRUE(cal.ComputeHomography(good, 1024, 768));
    const auto before = cal.matrix();
    CheckPoints zero; // a cancelled run's zeros
    // Each refused input leaves the matrix computed from `good` in place: four zero points here,
    // then a NaN, then a zero screen width.
    EXPECT_FALSE(cal.ComputeHomography(zero, 1024, 768));
    EXPECT_EQ(cal.matrix(), before);
    CheckPoints notANumber = good;
    notANumber.x[2] = std::nanf("");
    EXPECT_FALSE(cal.ComputeHomography(notANumber, 1024, 768));
    EXPECT_EQ(cal.matrix(), before);
    EXPECT_FALSE(cal.ComputeHomography(good, 0, 768));
    EXPECT_EQ(cal.matrix(), before);
}

TEST(CalibrationTest, OnScreenMargins)
{
    // Identity-like mapping: raw 0..65535 onto itself.
    CheckPoints cp;
    const auto t = CalibrationTargets(1000, 1000);
    for (int i = 0; i < 4; ++i) {
        cp.x[i] = float(t[i].x);
        cp.y[i] = float(t[i].y);
    }
    Calibration cal;
    ASSERT_TRUE(cal.ComputeHomography(cp, 1000, 1000));
    // LenX 384: margin (65535 / 384) * 2 = 340; LenY 255: (65535 / 255) * 2 = 514.
    struct Case { double x, y; int lenX, lenY; bool on; } cases[] = {
        {30000, 30000, 384, 255, true},  {-339, 0, 384, 255, true},   {-342, 0, 384, 255, false},
        {65535 + 339, 0, 384, 255, true}, {65535 + 342, 0, 384, 255, false}, {0, -513, 384, 255, true},
        {0, -516, 384, 255, false},       {30000, 30000, 0, 255, false}, {30000, 30000, 384, 0, false},
    };
    // A zero lenX or lenY puts even the centre point off the screen.
    for (const auto& c : cases)
        EXPECT_EQ(cal.IsOnScreen(c.x, c.y, c.lenX, c.lenY), c.on) << c.x << "," << c.y << " " << c.lenX << "x" << c.lenY;
}

TEST(CalibrationTest, PointsAreTakenOnlyInTheTargetsFigure)
{
    // Board 384 x 255; the upright board touches (60, 50), (324, 50), (324, 205), (60, 205).
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    // Mirrored, turned and shrunken figures are accepted while the four points keep the targets'
    // convex, non-crossing order. Moving point 1 toward the centre, swapping two points,
    // collapsing them or leaving the 384 × 255 board is refused.
    struct Case {
        const char* name;
        std::array<float, 4> x, y;
        PointsFault fault;
    } cases[] = {
        {"upright", {60, 324, 324, 60}, {50, 50, 205, 205}, PointsFault::None},
        {"tilted, in perspective", {52.5f, 331, 318.25f, 61}, {41, 36.5f, 214, 221.75f}, PointsFault::None},
        {"mirrored left to right", {324, 60, 60, 324}, {50, 50, 205, 205}, PointsFault::None},
        {"mirrored top to bottom", {60, 324, 324, 60}, {205, 205, 50, 50}, PointsFault::None},
        {"turned a quarter", {324, 324, 60, 60}, {50, 205, 205, 50}, PointsFault::None},
        {"turned half way", {324, 60, 60, 324}, {205, 205, 50, 50}, PointsFault::None},
        {"turned three quarters", {60, 60, 324, 324}, {205, 50, 50, 205}, PointsFault::None},
        {"turned a quarter and mirrored", {60, 60, 324, 324}, {50, 205, 205, 50}, PointsFault::None},
        {"a projection on a third of the board", {150, 250, 250, 150}, {90, 90, 160, 160}, PointsFault::None},
        {"target 1 at the centre", {192, 324, 324, 60}, {127.5f, 50, 205, 205}, PointsFault::NotLikeTargets},
        {"target 1 near the centre", {150, 324, 324, 60}, {100, 50, 205, 205}, PointsFault::NotLikeTargets},
        {"targets 3 and 4 swapped: self-crossing", {60, 324, 60, 324}, {50, 50, 205, 205}, PointsFault::NotLikeTargets},
        {"targets 2 and 3 swapped: self-crossing", {60, 324, 324, 60}, {50, 205, 50, 205}, PointsFault::NotLikeTargets},
        {"target 3 pulled in: not convex", {60, 324, 150, 60}, {50, 50, 120, 205}, PointsFault::NotLikeTargets},
        {"on one line along the top", {60, 324, 250, 120}, {50, 50, 50, 50}, PointsFault::OnOneLine},
        {"on one slanted line", {60, 120, 180, 240}, {50, 80, 110, 140}, PointsFault::OnOneLine},
        {"nearly on one line", {60, 324, 250, 120}, {50, 50, 55, 52}, PointsFault::OnOneLine},
        {"tiny", {100, 110, 110, 100}, {100, 100, 108, 108}, PointsFault::TooClose},
        {"all one point", {100, 100, 100, 100}, {100, 100, 100, 100}, PointsFault::TooClose},
        {"a thin strip", {60, 324, 324, 60}, {50, 50, 80, 80}, PointsFault::TooClose},
        {"past the board's right edge", {60, 400, 400, 60}, {50, 50, 205, 205}, PointsFault::OutOfRange},
        {"below the board", {60, 324, 324, 60}, {50, 50, 300, 300}, PointsFault::OutOfRange},
        {"negative", {-1, 324, 324, 60}, {50, 50, 205, 205}, PointsFault::OutOfRange},
        {"infinite", {60, inf, 324, 60}, {50, 50, 205, 205}, PointsFault::OutOfRange},
        {"not a number", {60, 324, 324, 60}, {50, nan, 205, 205}, PointsFault::OutOfRange},
    };
    for (const auto& c : cases) {
        CheckPoints cp;
        cp.x = c.x;
        cp.y = c.y;
        EXPECT_EQ(JudgeCheckPoints(cp, 384, 255), c.fault) << c.name;
        // Only accepted figures are mapped below.
        if (c.fault != PointsFault::None)
            continue;
        // Every figure taken maps each check point onto its target within a pixel.
        Calibration cal;
        ASSERT_TRUE(cal.ComputeHomography(cp, 1920, 1080)) << c.name;
        for (int i = 0; i < 4; ++i) {
            int X, Y, px, py;
            cal.MapRawPoint(cp.x[i], cp.y[i], X, Y);
            TargetPixel(i, 1920, 1080, px, py);
            // Scaling by 1920 / 65536 turns absolute units into pixels, to compare with
            // TargetPixel's pixel target.
            EXPECT_NEAR(X * 1920.0 / 65536, px, 1.0) << c.name << " point " << i + 1;
            EXPECT_NEAR(Y * 1080.0 / 65536, py, 1.0) << c.name << " point " << i + 1;
        }
    }
    CheckPoints upright;
    upright.x = {60, 324, 324, 60};
    upright.y = {50, 50, 205, 205};
    // A board width of 0 makes even the upright points out of range.
    EXPECT_EQ(JudgeCheckPoints(upright, 0, 255), PointsFault::OutOfRange) << "a board of no size";
}

// The first two check points choose the value. Each row places point 1 in a corner of the 400 ×
// 300 board and point 2 beside it. The last row puts point 1 on the centre line x = 200, so the 9
// passed in comes back unchanged.
TEST(ClassifyTest, FlipRows)
{
    // Board 400 x 300: centre (200, 150).
    struct Case { float x1, y1, x2, y2; int flip; } cases[] = {
        {50, 50, 350, 50, 1}, {350, 50, 50, 50, 5},   {350, 50, 350, 250, 4}, {50, 50, 50, 250, 8},
        {350, 250, 50, 250, 3}, {50, 250, 350, 250, 7}, {50, 250, 50, 50, 2},   {350, 250, 350, 50, 6},
        {200, 50, 350, 50, 9}, // on the centre line: no row matches, previous value kept
    };
    for (const auto& c : cases) {
        CheckPoints cp;
        cp.x[0] = c.x1;
        cp.y[0] = c.y1;
        cp.x[1] = c.x2;
        cp.y[1] = c.y2;
        EXPECT_EQ(ClassifyFlip(cp, 400, 300, 9), c.flip) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST(ClassifyTest, SizeCases)
{
    // Points 1 to 4 run top-left, top-right, bottom-right, bottom-left.
    auto make = [](float left, float right, float top, float bottom) {
        CheckPoints cp;
        cp.x = {left, right, right, left};
        cp.y = {top, top, bottom, bottom};
        return cp;
    };
    // Left margin 70, right 384 - 340 = 44: difference 26.
    EXPECT_EQ(ClassifySize(make(70, 340, 30, 225), 384, 255), 1);
    // Left 50, right 44: falls through; top 60 against bottom 255 - 225 = 30.
    EXPECT_EQ(ClassifySize(make(50, 340, 60, 225), 384, 255), 3);
    // Top 20 against bottom 255 − 195 = 60 is the reverse of the case above and gives 2.
    EXPECT_EQ(ClassifySize(make(50, 340, 20, 195), 384, 255), 2);
    // Margins of 50 against 44 and 30 against 30 give 0.
    EXPECT_EQ(ClassifySize(make(50, 340, 30, 225), 384, 255), 0);
    // The same points give 4 on a 288 × 224 board and 0 on an 896 × 448 one, so the result depends
    // on the board's size as well as the points.
    EXPECT_EQ(ClassifySize(make(50, 340, 30, 225), 288, 224), 4);
    EXPECT_EQ(ClassifySize(make(70, 340, 30, 225), 896, 448), 0);
}

namespace {

// Shell double that starts a calibration, presses Esc or pulls the board's plug after a
// given number of repaints.
struct EscUi : FakeUi {
    // Set by CalibrationRig before any repaint, since repaint dereferences all three pointers.
    ServerState* state = nullptr;
    BoardSimulator* sim = nullptr;
    // -1 never fires: FakeUi::repaint runs first, so `repaints` already counts the current call
    // and starts at 1.
    int escAfter = -1;
    int unplugAfter = -1;
    int calibrateAfter = -1;
    int lastRepaintState = -1;
    const RecordingInjector* injector = nullptr;
    std::vector<size_t> injectedAtRepaint;
    void repaint() override
    {
        FakeUi::repaint();
        // The state and the injected count are recorded before any action below, so they show what
        // the reader had done when it asked for this repaint.
        lastRepaintState = state->linkState.load();
        injectedAtRepaint.push_back(injector->events().size());
        if (repaints == calibrateAfter)
            state->linkState = kLinkTarget1;
        if (repaints == escAfter)
            state->linkState = kLinkCalibrationDone;
        if (repaints == unplugAfter)
            sim->setUnplugged(true);
    }
};

// Members are built in the order declared, so the transport, sink and reader find their clock,
// simulator and shell already built.
struct CalibrationRig {
    FakeClock clock;
    BoardSimulator sim;
    SimulatedTransport link{sim, clock};
    RecordingInjector injector;
    RecordingSink sink{clock};
    EscUi ui;
    ServerState state;
    BoardReader reader{BoardReader::Deps{link, clock, injector, sink, ui, state}};
    // The check points in force before a run. Refused and cancelled runs must leave them exactly
    // as they are.
    CheckPoints before;

    CalibrationRig()
    {
        ui.state = &state;
        ui.sim = &sim;
        ui.injector = &injector;
        before.x = {40, 344, 344, 40};
        before.y = {30, 30, 225, 225};
        state.setCheckPoints(before);
        state.calibration.ComputeHomography(before, 1024, 768);
        state.screenX = 1024;
        state.screenY = 768;
        // nFlip 3 and nSize 2 differ from the 1 and 0 that the upright run gives, so a test can
        // see whether a run wrote them.
        state.nFlip = 3;
        state.nSize = 2;
        // Connecting first sends the three queries. linkState is set afterwards, so the next run
        // starts at target 1.
        reader.ConnectBoard();
        state.linkState = kLinkTarget1;
    }
    // `frames` reports around (x, y) then a pause ends the capture.
    void target(int x, int y, int frames = 25)
    {
        for (int i = 0; i < frames; ++i)
            sim.touch(x + (i % 2), y, 3);
        // The 100 ms pause is what ends this target's capture.
        sim.silence(100);
    }
    // A target held on: the capture ends after 51 reports, and the finger stays for
    // `after` more.
    void hold(int x, int y, int after = 20)
    {
        // No pause follows, so the finger is still down when the capture ends.
        for (int i = 0; i < 51 + after; ++i)
            sim.touch(x + (i % 2), y, 3);
    }
    std::string abs(double x, double y) const
    {
        int X, Y;
        state.calibration.MapRawPoint(x, y, X, Y);
        return std::to_string(std::clamp(X, 0, 65535)) + "," + std::to_string(std::clamp(Y, 0, 65535));
    }
};

} // namespace

TEST(CalibrationRunTest, CompleteRunCommits)
{
    CalibrationRig r;
    r.target(60, 50);
    r.target(324, 50);
    r.target(324, 205);
    r.target(60, 205);
    r.reader.run();
    EXPECT_EQ(r.ui.commits, 1);
    const CheckPoints cp = r.state.checkPoints();
    // Samples alternate x and x + 1; the first two are only counted: 23 summed, 11 of them +1.
    EXPECT_NEAR(cp.x[0], 60 + 11.0 / 23, 1e-4);
    EXPECT_FLOAT_EQ(cp.y[0], 50);
    EXPECT_NEAR(cp.x[2], 324 + 11.0 / 23, 1e-4);
    EXPECT_FLOAT_EQ(cp.y[3], 205);
    // The upright figure has equal margins, 60 and 60 across and 50 and 50 down, so nSize becomes
    // 0 and nFlip becomes 1.
    EXPECT_EQ(r.state.nFlip.load(), 1);
    EXPECT_EQ(r.state.nSize.load(), 0);
    int X, Y;
    r.state.calibration.MapRawPoint(60, 50, X, Y);
    // Raw 60 lies 11/23 units left of the averaged check point. Each raw unit spans (59135.1 −
    // 6399.9) / 264 absolute units, where 264 is 324 − 60. The tolerance of 70 is about one pixel.
    EXPECT_NEAR(X, 6399.9 - 11.0 / 23 * ((59135.1 - 6399.9) / 264), 70);
    // After the run the reader goes back to running and reports the connection.
    EXPECT_EQ(r.ui.connectStates, (std::vector<int>{1, 1, 0}));
}

TEST(CalibrationRunTest, CancelledOrShortRunsChangeNothing)
{
    struct Case {
        const char* name;
        int escAfter;
        void (*script)(CalibrationRig&);
    } cases[] = {
        {"Esc after the second target", 2, [](CalibrationRig& r) {
             r.target(60, 50);
             r.target(324, 50);
             r.target(324, 205);
             r.target(60, 205);
         }},
        {"30 s without samples", -1, [](CalibrationRig& r) {
             r.target(60, 50);
             r.sim.silence(31000);
         }},
        {"second target too close to the first gives no samples", -1, [](CalibrationRig& r) {
             r.target(60, 50);
             r.target(70, 60); // within 20 units on both axes: rejected until the timeout
             r.sim.silence(31000);
         }},
        {"15 samples are discarded and the target captured again", -1, [](CalibrationRig& r) {
             r.target(60, 50, 15);
             r.sim.silence(31000);
         }},
    };
    for (const auto& c : cases) {
        CalibrationRig r;
        r.ui.escAfter = c.escAfter;
        c.script(r);
        // The matrix is read before the run, which must leave it, the points, nFlip and nSize as
        // they were.
        const auto matrix = r.state.calibration.matrix();
        r.reader.run();
        EXPECT_EQ(r.ui.commits, 0) << c.name;
        EXPECT_EQ(r.state.checkPoints(), r.before) << c.name;
        EXPECT_EQ(r.state.calibration.matrix(), matrix) << c.name;
        EXPECT_EQ(r.state.nFlip.load(), 3) << c.name;
        EXPECT_EQ(r.state.nSize.load(), 2) << c.name;
    }
}

TEST(CalibrationRunTest, ShortTouchIsCapturedAgain)
{
    CalibrationRig r;
    r.target(60, 50, 15); // discarded
    r.target(62, 50, 25); // taken
    r.target(324, 50);
    r.target(324, 205);
    r.target(60, 205);
    r.reader.run();
    EXPECT_EQ(r.ui.commits, 1);
    // This is the second attempt's own average, 62 + 11/23; the 15 discarded readings play no
    // part.
    EXPECT_NEAR(r.state.checkPoints().x[0], 62 + 11.0 / 23, 1e-4);
    // The short touch showed the target and its prompt afresh; then three new targets
    // and the end of the run.
    EXPECT_EQ(r.ui.repaints, 1 + 3 + 1);
}

TEST(CalibrationRunTest, QuickTapIsDroppedNotAveraged)
{
    CalibrationRig r;
    r.target(90, 80, 3); // a quick tap off the target
    r.target(60, 50);
    r.target(324, 50);
    r.target(324, 205);
    r.target(60, 205);
    r.reader.run();
    EXPECT_EQ(r.ui.commits, 1);
    EXPECT_NEAR(r.state.checkPoints().x[0], 60 + 11.0 / 23, 1e-4) << "the tap's samples are not in the average";
    EXPECT_FLOAT_EQ(r.state.checkPoints().y[0], 50);
    EXPECT_EQ(r.ui.repaints, 1 + 3 + 1) << "the tap showed the target and its prompt afresh";
    EXPECT_EQ(r.ui.timeOuts, 0);
}

TEST(CalibrationRunTest, OnlyATimeOutIsReportedAsOne)
{
    struct Case {
        const char* name;
        int escAfter;
        void (*script)(CalibrationRig&);
        int timeOuts;
    } cases[] = {
        {"30 s without a touch", -1, [](CalibrationRig& r) { r.sim.silence(31000); }, 1},
        {"30 s after the first target", -1, [](CalibrationRig& r) {
             r.target(60, 50);
             r.sim.silence(31000);
         }, 1},
        {"Esc", 1, [](CalibrationRig& r) {
             r.target(60, 50);
             r.target(324, 50);
         }, 0},
        {"complete run", -1, [](CalibrationRig& r) {
             r.target(60, 50);
             r.target(324, 50);
             r.target(324, 205);
             r.target(60, 205);
         }, 0},
    };
    for (const auto& c : cases) {
        CalibrationRig r;
        r.ui.escAfter = c.escAfter;
        c.script(r);
        r.reader.run();
        // Esc and a complete run report no time-out. More than 30 s of silence reports one,
        // whether or not a target was taken.
        EXPECT_EQ(r.ui.timeOuts, c.timeOuts) << c.name;
    }
}

TEST(CalibrationRunTest, PointsUnlikeTheTargetsAreRefusedAndChangeNothing)
{
    struct Case {
        const char* name;
        int x[4], y[4];
        PointsFault fault;
        int nFlip; // after a taken run
    } cases[] = {
        {"upright", {60, 324, 324, 60}, {50, 50, 205, 205}, PointsFault::None, 1},
        {"mirrored", {324, 60, 60, 324}, {50, 50, 205, 205}, PointsFault::None, 5},
        {"turned a quarter", {324, 324, 60, 60}, {50, 205, 205, 50}, PointsFault::None, 4},
        {"turned half way", {324, 60, 60, 324}, {205, 205, 50, 50}, PointsFault::None, 3},
        {"target 1 at the centre", {192, 324, 324, 60}, {127, 50, 205, 205}, PointsFault::NotLikeTargets, 0},
        {"self-crossing", {60, 324, 60, 324}, {50, 50, 205, 205}, PointsFault::NotLikeTargets, 0},
        {"on one line", {60, 324, 250, 120}, {50, 50, 50, 50}, PointsFault::OnOneLine, 0},
        {"tiny", {100, 130, 130, 100}, {100, 100, 125, 125}, PointsFault::TooClose, 0},
    };
    for (const auto& c : cases) {
        CalibrationRig r;
        for (int i = 0; i < 4; ++i)
            r.target(c.x[i], c.y[i]);
        const auto matrix = r.state.calibration.matrix();
        r.reader.run();
        EXPECT_EQ(r.state.linkState.load(), kLinkDisconnected) << c.name << ": the run ended and the script ran out";
        if (c.fault == PointsFault::None) {
            EXPECT_EQ(r.ui.commits, 1) << c.name;
            EXPECT_TRUE(r.ui.refusals.empty()) << c.name;
            EXPECT_EQ(r.state.nFlip.load(), c.nFlip) << c.name;
            EXPECT_NE(r.state.calibration.matrix(), matrix) << c.name;
            continue;
        }
        EXPECT_EQ(r.ui.commits, 0) << c.name;
        // The refusal is reported once, with the fault JudgeCheckPoints gives for the same points.
        EXPECT_EQ(r.ui.refusals, std::vector<PointsFault>{c.fault}) << c.name;
        EXPECT_EQ(r.ui.timeOuts, 0) << c.name;
        EXPECT_EQ(r.state.checkPoints(), r.before) << c.name;
        EXPECT_EQ(r.state.calibration.matrix(), matrix) << c.name;
        EXPECT_EQ(r.state.nFlip.load(), 3) << c.name;
        EXPECT_EQ(r.state.nSize.load(), 2) << c.name;
    }
}

TEST(CalibrationRunTest, NoPressUntilTheFingerHasLeftTheBoard)
{
    // However a run ends, the finger may still rest on the board: it presses nothing until
    // it has left, and the next touch presses as usual.
    struct Case {
        const char* name;
        int escAfter;
        int unplugAfter;
        void (*script)(CalibrationRig&);
    } cases[] = {
        {"taken", -1, -1, [](CalibrationRig& r) {
             r.target(60, 50);
             r.target(324, 50);
             r.target(324, 205);
             r.hold(60, 205);
         }},
        {"refused", -1, -1, [](CalibrationRig& r) {
             r.target(100, 100);
             r.target(130, 100);
             r.target(130, 125);
             r.hold(100, 125);
         }},
        {"cancelled with Esc", 1, -1, [](CalibrationRig& r) { r.hold(60, 50); }},
        {"timed out", -1, -1, [](CalibrationRig& r) {
             // Target 1 is captured with the finger still down. After the one reading below, 30.1
             // s of silence passes the 30 s limit, and the finger then rests on target 1 again.
             r.hold(60, 50, 0);
             r.sim.touch(61, 50, 3); // too near target 1 to count for target 2
             r.sim.silence(30100);
             r.hold(60, 50, 0);
         }},
        {"board lost", -1, 1, [](CalibrationRig& r) { r.hold(60, 50); }},
    };
    for (const auto& c : cases) {
        CalibrationRig r;
        r.ui.escAfter = c.escAfter;
        r.ui.unplugAfter = c.unplugAfter;
        c.script(r);
        // The finger leaves, a tap comes at the board's centre, and the finger leaves again; only
        // this tap may press.
        auto leaveAndTap = [&] {
            r.sim.release(4);
            r.sim.touch(192, 127, 3, 3);
            r.sim.release(4);
        };
        // The board is unplugged at the first repaint, so in that case the tap is scripted only
        // after reconnecting.
        if (c.unplugAfter < 0)
            leaveAndTap();
        r.reader.run();
        if (c.unplugAfter >= 0) {
            EXPECT_EQ(r.ui.lastRepaintState, kLinkDisconnected) << c.name << ": the target screen is taken down";
            // Plugged in again with the finger still on the board.
            BoardSimulator::Item left;
            // Items queued before the unplug are drained, so the reconnected reader starts on an
            // empty script.
            while (r.sim.next(left)) {
            }
            r.sim.setUnplugged(false);
            ASSERT_TRUE(r.reader.ConnectBoard()) << c.name;
            // These 20 readings near target 1 play a finger still resting on the board from before
            // the unplug.
            for (int i = 0; i < 20; ++i)
                r.sim.touch(60 + (i % 2), 50, 3);
            leaveAndTap();
            r.reader.run();
        }
        const std::string tap = r.abs(192, 127);
        // Whatever ended the run, the resting finger pressed nothing. Only the tap's press and
        // release, both at the centre's mapped position, are injected.
        EXPECT_EQ(r.injector.text(), (std::vector<std::string>{"L+ " + tap, "L- " + tap})) << c.name;
    }
}

TEST(CalibrationRunTest, AContactHeldAsARunStartsIsLetGoWhereItIs)
{
    CalibrationRig r;
    r.state.linkState = kLinkRunning;
    r.state.rightClick = 0;
    r.ui.calibrateAfter = 1; // the hold indicator comes up, and a calibration starts meanwhile
    r.ui.escAfter = 2;       // the indicator goes; the run is cancelled
    // The contact is held through 1.1 s of silence, then read again and released.
    r.sim.touch(192, 127, 3);
    r.sim.silence(1100);
    r.sim.touch(192, 127, 3, 5);
    r.sim.release(4);
    r.reader.run();
    const std::string at = r.abs(192, 127);
    EXPECT_EQ(r.injector.text(), (std::vector<std::string>{"L+ " + at, "L- " + at}));
    ASSERT_EQ(r.ui.injectedAtRepaint.size(), 2u);
    // Index 1 is the count at the second repaint, recorded before Esc is applied.
    EXPECT_EQ(r.ui.injectedAtRepaint[1], 2u) << "let go before the run takes touches";
    // The indicator is down when the reader stops.
    EXPECT_FALSE(r.state.holdIndicatorShown.load());
}
