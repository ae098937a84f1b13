#include "VirSlider.h"

#include <gtest/gtest.h>

namespace {

struct SliderSink : ISliderEvent {
    int redraws = 0;
    int released = 0;
    void Redraw() override { ++redraws; }
    void OnSliderReleased() override { ++released; }
};

struct PressCase {
    int min, max, left, right, x;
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

INSTANTIATE_TEST_SUITE_P(Tracks, SliderPress,
                         ::testing::Values(PressCase{0, 100, 10, 110, 10, 1, 0}, PressCase{0, 100, 10, 110, 60, 1, 50},
                                           PressCase{0, 100, 10, 110, 109, 1, 99},
                                           PressCase{0, 100, 10, 110, 110, 0, 0},   // right edge is outside
                                           PressCase{0, 100, 10, 110, 9, 0, 0},
                                           PressCase{1, 50, 0, 100, 99, 1, 49},     // the maximum is never reached
                                           PressCase{1, 50, 0, 100, 0, 1, 1}));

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
    slider.OnLButtonDown(20, 10);
    EXPECT_EQ(slider.OnMouseMove(40, 10), 1);
    EXPECT_EQ(slider.OnMouseMove(200, 10), 0);
    EXPECT_EQ(slider.OnLButtonUp(200, 10), 0);
    EXPECT_EQ(slider.GetValue(), 30);
    EXPECT_EQ(sink.released, 0);
    EXPECT_EQ(slider.IsPressed(), 1);
    // A later move over the track still drags it; a release inside ends it once.
    EXPECT_EQ(slider.OnMouseMove(70, 10), 1);
    EXPECT_EQ(slider.OnLButtonUp(80, 10), 1);
    EXPECT_EQ(slider.GetValue(), 70);
    EXPECT_EQ(sink.released, 1);
    EXPECT_EQ(slider.IsPressed(), 0);
    EXPECT_EQ(slider.OnLButtonUp(80, 10), 0);
}

TEST(Slider, ThumbPointFollowsTheValue)
{
    CVirSlider slider;
    slider.Init(nullptr, 10, 0, 110, 21, 1, 50);
    slider.SetValue(25);
    // 100 * 24 / 49 = 48.97..., cut to 48.
    EXPECT_EQ(slider.GetThumbPoint(), PointI(58, 10));
}

} // namespace
