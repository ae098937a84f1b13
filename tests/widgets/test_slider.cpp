/*
 * Tests for CVirSlider, a track that turns a press or drag at x into a value by rounding min +
 * (max - min) * (x - left) / (right - left - 1), so left gives min, right - 1 gives max and right
 * itself is off the track. Each slider is set up with Init(sink, left, top, right, bottom, min,
 * max) before any other call, and a sink counts the Redraw and OnSliderReleased calls it gets. The
 * press cases pin that mapping, the thumb test checks that GetThumbPoint turns a value back into a
 * point that maps to it, and the rest check that moves and releases act only while pressed and on
 * the track.
 */
#include "VirSlider.h"

#include <gtest/gtest.h>

namespace {

// Counts the callbacks, so a test can check that a press redraws once and that only a release on
// the track notifies.
struct SliderSink : ISliderEvent {
    int redraws = 0;
    int released = 0;
    void Redraw() override { ++redraws; }
    void OnSliderReleased() override { ++released; }
};

struct PressCase {
    int min, max, left, right, x;
    // taken is the expected return of OnLButtonDown, and also, as 0 or 1, the expected redraw
    // count and IsPressed result.
    int taken;
    int value;   // expected value after the press (min when not taken)
};

class SliderPress : public ::testing::TestWithParam<PressCase> {};

TEST_P(SliderPress, ValueFromThePointInsideTheHalfOpenTrack)
{
    const PressCase c = GetParam();
    SliderSink sink;
    CVirSlider slider;
    slider.Init(&sink, c.left, 0, c.right, 20, c.min, c.max);
    EXPECT_EQ(slider.OnLButtonDown(c.x, 10), c.taken);
    EXPECT_EQ(slider.GetValue(), c.value);
    EXPECT_EQ(sink.redraws, c.taken);
    EXPECT_EQ(slider.IsPressed(), c.taken);
}

// For 1..50 on 0..100, x 99 gives 1 + 49 * 99 / 99 = 50 and x 0 gives 1; a one-pixel track has a
// span of zero, and the case expects min.
INSTANTIATE_TEST_SUITE_P(Tracks, SliderPress,
                         ::testing::Values(PressCase{0, 100, 10, 110, 10, 1, 0},
                                           PressCase{0, 100, 10, 110, 60, 1, 51},    // 50 / 99 of the way
                                           PressCase{0, 100, 10, 110, 109, 1, 100},  // the last pixel
                                           PressCase{0, 100, 10, 110, 110, 0, 0},    // right edge is outside
                                           PressCase{0, 100, 10, 110, 9, 0, 0},
                                           PressCase{1, 50, 0, 100, 99, 1, 50},
                                           PressCase{1, 50, 0, 100, 0, 1, 1},
                                           // The pen popups' track, 12..202: width 1..50, transparency 0..100.
                                           PressCase{1, 50, 12, 202, 12, 1, 1},
                                           PressCase{1, 50, 12, 202, 107, 1, 26},    // 1 + 49 * 95 / 189 = 25.6
                                           PressCase{1, 50, 12, 202, 201, 1, 50},
                                           PressCase{1, 50, 12, 202, 202, 0, 1},
                                           PressCase{0, 100, 12, 202, 12, 1, 0},
                                           PressCase{0, 100, 12, 202, 107, 1, 50},   // 100 * 95 / 189 = 50.3
                                           PressCase{0, 100, 12, 202, 201, 1, 100},
                                           // More values than pixels: the ends still hold.
                                           PressCase{0, 1000, 0, 10, 9, 1, 1000},
                                           PressCase{0, 1000, 0, 10, 0, 1, 0},
                                           // A track of one pixel stands for the minimum.
                                           PressCase{5, 9, 3, 4, 3, 1, 5}));

// The thumb of every value stands on the track, the ends on its first and last pixel, and
// a press there gives the value back.
TEST(Slider, APressOnTheThumbGivesItsValue)
{
    // Track 0..3 on 0..200 has fewer values than pixels: value 1 sits at 199 / 3 = 66.3, so x 66,
    // and a press there gives 3 * 66 / 199 = 0.995, which rounds back to 1.
    const struct {
        int min, max, left, right;
    } tracks[] = {{1, 50, 12, 202}, {0, 100, 12, 202}, {1, 50, 0, 100}, {0, 99, 10, 110}, {0, 3, 0, 200}};
    for (const auto& t : tracks) {
        SCOPED_TRACE(testing::Message() << t.min << ".." << t.max << " on " << t.left << ".." << t.right);
        CVirSlider shown;
        shown.Init(nullptr, t.left, 0, t.right, 20, t.min, t.max);
        shown.SetValue(t.min);
        EXPECT_EQ(shown.GetThumbPoint().x, t.left);
        shown.SetValue(t.max);
        EXPECT_EQ(shown.GetThumbPoint().x, t.right - 1);
        for (int v = t.min; v <= t.max; ++v) {
            shown.SetValue(v);
            const PointI thumb = shown.GetThumbPoint();
            CVirSlider pressed;
            pressed.Init(nullptr, t.left, 0, t.right, 20, t.min, t.max);
            // A fresh slider for each value, so each press starts from the unpressed state rather
            // than from the last value.
            ASSERT_EQ(pressed.OnLButtonDown(thumb.x, thumb.y), 1) << v;
            EXPECT_EQ(pressed.GetValue(), v);
        }
    }
}

TEST(Slider, MoveWithoutPressChangesNothing)
{
    SliderSink sink;
    CVirSlider slider;
    slider.Init(&sink, 10, 0, 110, 20, 0, 100);
    EXPECT_EQ(slider.OnMouseMove(60, 10), 0);
    EXPECT_EQ(slider.GetValue(), 0);
    EXPECT_EQ(sink.redraws, 0);
}

TEST(Slider, ReleaseOutsideKeepsItPressedWithoutNotifying)
{
    SliderSink sink;
    CVirSlider slider;
    slider.Init(&sink, 10, 0, 110, 20, 0, 100);
    // The press at 20 sets 100 * 10 / 99 = 10.1, rounded to 10, and the move to 40 then gives 30.
    slider.OnLButtonDown(20, 10);
    EXPECT_EQ(slider.OnMouseMove(40, 10), 1);
    // x 200 is past the track, so the move returns 0 and the value stays 30.
    EXPECT_EQ(slider.OnMouseMove(200, 10), 0);
    EXPECT_EQ(slider.OnLButtonUp(200, 10), 0);
    EXPECT_EQ(slider.GetValue(), 30);
    EXPECT_EQ(sink.released, 0);
    EXPECT_EQ(slider.IsPressed(), 1);
    // A later move over the track still drags it; a release inside ends it once.
    EXPECT_EQ(slider.OnMouseMove(70, 10), 1);
    EXPECT_EQ(slider.OnLButtonUp(80, 10), 1);
    EXPECT_EQ(slider.GetValue(), 71);   // 100 * 70 / 99 = 70.7
    EXPECT_EQ(sink.released, 1);
    EXPECT_EQ(slider.IsPressed(), 0);
    EXPECT_EQ(slider.OnLButtonUp(80, 10), 0);
}

TEST(Slider, ThumbPointFollowsTheValue)
{
    CVirSlider slider;
    slider.Init(nullptr, 10, 0, 110, 21, 1, 50);
    // With top 0 and bottom 21 the thumb sits at y 10.
    slider.SetValue(25);
    // 99 * 24 / 49 = 48.49..., to the nearest 48.
    EXPECT_EQ(slider.GetThumbPoint(), PointI(58, 10));
}

} // namespace
