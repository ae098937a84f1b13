/*
 * Tests pointer injection, two-contact gesture recognition and edge-zone actions, each against
 * recording fakes. PointerInjector maps raw points through a Calibration to the absolute pointer
 * range and applies a jump filter, release and double-click snapping and clamping before sending
 * mouse events to a RecordingInjector, whose text() lists them. GestureAnalyzer is fed one sample
 * at a time and analysed after each, and turns swipes, holds, spreads and drags into key presses
 * whose choice depends on ServerState.nFlip. EdgeZones maps a point on a 384 by 255 board to shell
 * actions on FakeUi or board codes on RecordingSink, depending on nSize, nFlip and shortCutKeys.
 */
#include "Calibration.h"
#include "Clocks.h"
#include "Gestures.h"
#include "Injectors.h"
#include "PointerInjector.h"
#include "ReaderRig.h"
#include "ServerState.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A homography that maps raw (x, y) to absolute (10x, 10y).
void ScaleByTen(Calibration& cal)
{
    // The check points are the calibration targets divided by ten, so the solved homography
    // multiplies raw coordinates by ten.
    CheckPoints cp;
    const auto t = CalibrationTargets(1000, 1000);
    for (int i = 0; i < 4; ++i) {
        cp.x[i] = float(t[i].x / 10);
        cp.y[i] = float(t[i].y / 10);
    }
    // ASSERT in a void helper only returns from the helper, so a failed fit still lets the calling
    // test go on.
    ASSERT_TRUE(cal.ComputeHomography(cp, 1000, 1000));
}

// One InjectPointer call: advanceMs moves the fake clock first, then (x, y, type) is injected.
struct InjectStep {
    int advanceMs;
    double x, y;
    // Types as the table uses them: 0 left down, 1 move while pressed, 2 left up, 3 right down, 4
    // right up, 5 plain move; anything above 5 is refused.
    int type;
};

} // namespace

TEST(InjectPointerTest, Table)
{
    struct Case {
        const char* name;
        std::vector<InjectStep> steps;
        // Expected events as "L+/L-/R+/R-/mv x,y" in absolute units after the times-ten mapping.
        std::vector<std::string> expected;
    } cases[] = {
        {"clamped to the absolute range", {{0, -12, 7000, 0}}, {"L+ 0,65535"}},
        {"jump filter halves a step of 150 and compares with the halfway point",
         {{0, 100, 100, 0}, {0, 115, 100, 1}, {0, 130, 100, 1}, {0, 131, 100, 1}},
         {"L+ 1000,1000", "mv 1075,1000", "mv 1187,1000", "mv 1248,1000"}},
        {"step under 100 is not filtered", {{0, 100, 100, 0}, {0, 109, 100, 1}}, {"L+ 1000,1000", "mv 1090,1000"}},
        {"second press within time and distance snaps 20 right of the first",
         {{0, 100, 100, 0}, {0, 100, 100, 2}, {200, 101, 101, 0}, {0, 101, 101, 2}},
         {"L+ 1000,1000", "L- 1000,1000", "L+ 1020,1000", "L- 1000,1000"}},
        {"second press after the double-click time does not snap",
         {{0, 100, 100, 0}, {0, 100, 100, 2}, {401, 101, 101, 0}},
         {"L+ 1000,1000", "L- 1000,1000", "L+ 1010,1010"}},
        {"second press 3 units away does not snap",
         {{0, 100, 100, 0}, {0, 100, 100, 2}, {10, 103, 100, 0}},
         {"L+ 1000,1000", "L- 1000,1000", "L+ 1030,1000"}},
        {"release without a move over 3 units lands on the press point",
         {{0, 100, 100, 0}, {0, 102, 101, 1}, {0, 102, 102, 2}},
         {"L+ 1000,1000", "mv 1020,1010", "L- 1000,1000"}},
        {"release after a move lands on the filtered point",
         {{0, 100, 100, 0}, {0, 105, 100, 1}, {0, 105, 100, 2}},
         {"L+ 1000,1000", "mv 1050,1000", "L- 1050,1000"}},
        {"move without a press injects nothing", {{0, 100, 100, 1}}, {}},
        {"right button and plain move", {{0, 10, 20, 3}, {0, 10, 20, 4}, {0, 30, 40, 5}}, {"R+ 100,200", "R- 100,200", "mv 300,400"}},
        {"type above 5 is refused", {{0, 10, 10, 6}}, {}},
    };
    for (const auto& c : cases) {
        Calibration cal;
        ScaleByTen(cal);
        FakeClock clock;
        RecordingInjector rec;
        PointerInjector p(cal, clock, rec);
        // With 400 ms, the 200 ms gap in the snap case is inside the double-click time and the 401
        // ms gap is outside.
        p.setDoubleClickTime(400);
        for (const auto& s : c.steps) {
            clock.advance(s.advanceMs);
            // The return value is true exactly for types 0 to 5.
            EXPECT_EQ(p.InjectPointer(s.x, s.y, s.type), s.type <= 5) << c.name;
        }
        EXPECT_EQ(rec.text(), c.expected) << c.name;
        // Every recorded event must carry the absolute-coordinate flag, including clamped and
        // snapped ones.
        for (const auto& e : rec.events())
            EXPECT_TRUE(e.flags & kMouseAbsolute);
    }
}

// An uncalibrated Calibration maps any raw point to (0, 0) rather than refusing the event.
TEST(InjectPointerTest, NoHomographyMapsToOrigin)
{
    Calibration cal;
    FakeClock clock;
    RecordingInjector rec;
    PointerInjector p(cal, clock, rec);
    p.InjectPointer(123, 45, 5);
    EXPECT_EQ(rec.text(), std::vector<std::string>{"mv 0,0"});
}

namespace {

// Feeds GestureAnalyzer with a tick that only moves forward and analyses after every sample, as a
// live stream would.
struct GestureRig {
    ServerState state;
    RecordingInjector rec;
    GestureAnalyzer g{state, rec};
    int tick = 0;
    void sample(uint8_t kind, float x1, float y1, float x2, float y2, int dt = 10)
    {
        tick += dt;
        // kind 1 marks the first sample of a gesture and 0 a continuation.
        g.AddGestureSample(kind, x1, y1, x2, y2, tick);
        g.AnalyzeGesture();
    }
    // Two contacts `gap` apart in x, the first moving by (dx, dy) per sample.
    void play(int samples, float gap, float dx, float dy, int dt = 10, float spread = 0)
    {
        // Sample i puts the first contact at (200 + dx*i, 100 + dy*i) and the second gap +
        // spread*i to its right on the same y; with gap 30 and spread 3.5 the distance goes 30,
        // 33.5 up to 47.5 over six samples.
        for (int i = 0; i < samples; ++i)
            sample(i == 0 ? 1 : 0, 200 + dx * i, 100 + dy * i, 200 + dx * i + gap + spread * i, 100 + dy * i, dt);
    }
};

} // namespace

TEST(GestureTest, Table)
{
    using V = std::vector<std::string>;
    struct Case {
        const char* name;
        // Copied into ServerState.nFlip; the table shows it picks the arrow key for a swipe, and 0
        // gives no key at all.
        int nFlip;
        std::function<void(GestureRig&)> script;
        V expected;
    } cases[] = {
        {"left swipe, NFlip 1: one Left press per gesture", 1, [](GestureRig& r) { r.play(10, 15, -6, 0); },
         V{"key Left down", "key Left up"}},
        {"left swipe, NFlip 3: Right", 3, [](GestureRig& r) { r.play(10, 15, -6, 0); }, V{"key Right down", "key Right up"}},
        {"right swipe, NFlip 1: Right", 1, [](GestureRig& r) { r.play(10, 15, 6, 0); }, V{"key Right down", "key Right up"}},
        {"up swipe, NFlip 1: Left", 1, [](GestureRig& r) { r.play(10, 15, 0, -6); }, V{"key Left down", "key Left up"}},
        {"down swipe, NFlip 2: Left", 2, [](GestureRig& r) { r.play(10, 15, 0, 6); }, V{"key Left down", "key Left up"}},
        {"swipe with NFlip 0: no key", 0, [](GestureRig& r) { r.play(10, 15, -6, 0); }, V{}},
        {"hold over 1.5 s: Escape", 1, [](GestureRig& r) { r.play(20, 15, 0, 0, 100); }, V{"key Escape down", "key Escape up"}},
        {"hold under 1.5 s: nothing", 1, [](GestureRig& r) { r.play(14, 15, 0, 0, 100); }, V{}},
        {"spread by over 5 on two samples: one KpPlus", 1, [](GestureRig& r) { r.play(6, 30, 0, 0, 10, 3.5f); },
         V{"key KpPlus down", "key KpPlus up"}},
        {"pinch in: KpMinus", 1, [](GestureRig& r) { r.play(6, 60, 0, 0, 10, -3.5f); }, V{"key KpMinus down", "key KpMinus up"}},
        {"steady drag: Ctrl+K once", 1, [](GestureRig& r) { r.play(12, 30, 0, 2); },
         V{"key Ctrl down", "key K down", "key K up", "key Ctrl up"}},
        {"steady drag back: Ctrl+L", 1, [](GestureRig& r) { r.play(12, 30, 0, -2); },
         V{"key Ctrl down", "key L down", "key L up", "key Ctrl up"}},
        {"still fingers apart: no drag key", 1, [](GestureRig& r) { r.play(12, 30, 0, 0); }, V{}},
        {"zero second contact: nothing", 1, [](GestureRig& r) {
             // The first contact moves 6 left per sample like a swipe, but a second contact at (0,
             // 0) must suppress any key.
             for (int i = 0; i < 6; ++i) r.sample(i ? 0 : 1, 200 - 6.0f * i, 100, 0, 0);
         }, V{}},
    };
    for (const auto& c : cases) {
        GestureRig r;
        // Set before the script because the key is chosen while samples are analysed.
        r.state.nFlip = c.nFlip;
        c.script(r);
        EXPECT_EQ(r.rec.text(), c.expected) << c.name;
    }
}

TEST(EdgeZoneTest, Table)
{
    // Each case gives a layout (nSize, nFlip, shortCutKeys), one point, and the expected shell
    // actions and board codes.
    struct Case {
        const char* name;
        int nSize, nFlip, shortCut;
        double x, y;
        std::vector<std::string> actions;
        std::vector<int> codes;
    } cases[] = {
        // NSize 0, board 384 x 255: the strip keys start at (255-196)/2 = 29.5, 9.8 apart.
        {"0 calibrate", 0, 1, 1, 4, 4, {"calibrate"}, {}},
        {"0 keyboard left", 0, 1, 1, 4, 250, {"keyboard"}, {}},
        {"0 keyboard right", 0, 1, 1, 380, 250, {"keyboard"}, {}},
        {"0 right-click toggle", 0, 1, 1, 380, 4, {"rightclick"}, {}},
        {"0 key 0", 0, 1, 1, 4, 29.5, {}, {900}},
        {"0 key 0 right strip", 0, 1, 1, 380, 35, {}, {900}},
        {"0 key 19", 0, 1, 1, 4, 29.5 + 9.8 * 19 + 5, {}, {919}},
        {"0 right strip left end excluded", 0, 1, 1, 376, 35, {}, {}},
        {"0 above the keys", 0, 1, 1, 4, 29, {}, {}},
        {"0 NFlip 5 mirrors d", 0, 5, 1, 380, 4, {"calibrate"}, {}},
        {"0 shortcut keys off", 0, 1, 0, 4, 4, {}, {}},
        {"1 calibrate", 1, 1, 1, 36, 4, {"calibrate"}, {}},
        {"1 toggle", 1, 1, 1, 380, 6, {"rightclick"}, {}},
        {"1 key 1", 1, 1, 1, 36, 30 + 9.8 + 1, {}, {901}},
        {"2 keyboard raised", 2, 1, 1, 4, 255 - 35, {"keyboard"}, {}},
        {"2 key 0", 2, 1, 1, 4, 14, {}, {900}},
        {"3 calibrate upper end excluded", 3, 1, 1, 24, 35, {}, {}},
        {"3 calibrate", 3, 1, 1, 16, 35, {"calibrate"}, {}},
        {"3 toggle", 3, 1, 1, 380, 38, {"rightclick"}, {}},
        {"3 key 0", 3, 1, 1, 20, 46, {}, {900}},
        {"4 bottom strip d 21", 4, 1, 1, 21, 255, {}, {800}},
        {"4 bottom strip d 22", 4, 1, 1, 22, 255, {}, {801}},
        {"4 bottom strip key 21", 4, 1, 1, 9 + 12 * 21 + 1, 250, {}, {821}},
        {"4 keyboard", 4, 1, 1, 4, 250, {"keyboard"}, {}},
        {"4 no calibrate zone", 4, 1, 1, 4, 4, {}, {}},
        {"other NSize", 7, 1, 1, 4, 4, {}, {}},
    };
    for (const auto& c : cases) {
        ServerState st;
        // Board size used by the zone arithmetic in the case comments: with nSize 0 the 20 side
        // keys start at 29.5 and are 9.8 apart, so y = 29.5 + 9.8*19 + 5 = 220.7 falls in key 19
        // and gives 919.
        st.lenX = 384;
        st.lenY = 255;
        st.nSize = c.nSize;
        st.nFlip = c.nFlip;
        // 0 turns every zone off, even the calibrate corner.
        st.shortCutKeys = c.shortCut;
        FakeClock clock;
        FakeUi ui;
        RecordingSink sink(clock);
        EdgeZones z(st, ui, sink);
        // One point per case; actions and codes start empty, so nothing is recorded when the point
        // is in no zone.
        z.HandleEdgeKey(c.x, c.y);
        EXPECT_EQ(ui.actions, c.actions) << c.name;
        EXPECT_EQ(sink.codes, c.codes) << c.name;
    }
}
