/*
 * Drives the board reader end to end. ReaderRig wires a BoardSimulator, which queues scripted
 * touches, releases, silences, two-finger reports, tray changes, raw frames and unplugging, to a
 * reader loop, a recording injector, an event sink, a fake UI and a ServerState. Each test calls
 * connect(), scripts the simulator, then calls run() once, so all queued input is consumed in
 * order and the results are read afterwards from the recorders and linkState. Expected coordinates
 * are built with the rig's helpers abs, ax, ay, ev and jf instead of literal numbers. The tests
 * cover contact life cycles, gestures and edge zones through the reader, tray events, and how the
 * loop ends on silence, unplug, stop request or resume.
 */
#include "ReaderRig.h"

#include <gtest/gtest.h>

using namespace board;

namespace {
}

// Contact life cycles as scripted touch sequences ending in the recorded injected events.
TEST(BoardReaderTest, ScriptedContacts)
{
    struct Case {
        const char* name;
        // Copied into ServerState.rightClick; the cases show 0 enables the hold right click and 1
        // disables it.
        int rightClick;
        void (*script)(BoardSimulator&);
        // Computed from the finished rig, because the expected absolute coordinates depend on its
        // calibration.
        std::vector<std::string> (*expected)(const ReaderRig&);
        // Board codes expected at the sink, in order.
        std::vector<int> events;
    } cases[] = {
        {"press, move, release only at the fourth release report", 1,
         [](BoardSimulator& s) {
             s.touch(100, 100, 3);
             s.touch(105, 100, 3);
             // Three release reports are not enough: the next touch continues the same contact
             // with no new press.
             s.release(3);
             s.touch(110, 100, 3); // still the same contact: three releases leave the button down
             // Four release reports end the contact, and the left release is injected only then.
             s.release(4);
         },
         [](const ReaderRig& r) {
             // Each step of 5 raw units is over 100 absolute units: the jump filter halves it.
             const int y = r.ay(100);
             // Each step is halved against the last injected x, so m2 and the release point trail
             // the raw 110.
             const int m1 = ReaderRig::jf(r.ax(100), r.ax(105));
             const int m2 = ReaderRig::jf(m1, r.ax(110));
             // The release lands on a filtered point, one more halving towards ax(110), not on the
             // press point.
             const int up = ReaderRig::jf(m2, r.ax(110));
             return std::vector<std::string>{"L+ " + r.abs(100, 100), ReaderRig::ev("mv", m1, y), ReaderRig::ev("mv", m2, y),
                                             ReaderRig::ev("L-", up, y)};
         },
         {2}},
        {"jump over 10 units is skipped", 1,
         [](BoardSimulator& s) {
             s.touch(100, 100, 3);
             // The comment means the point at 130 is kept only as the last raw point, and nothing
             // is injected for it.
             s.touch(130, 100, 3); // jump: taken as last point only
             s.touch(131, 100, 3);
             s.release(4);
         },
         [](const ReaderRig& r) {
             const int y = r.ay(100);
             // The first move is filtered from the press x straight to the 131 report.
             const int m = ReaderRig::jf(r.ax(100), r.ax(131));
             return std::vector<std::string>{"L+ " + r.abs(100, 100), ReaderRig::ev("mv", m, y),
                                             ReaderRig::ev("L-", ReaderRig::jf(m, r.ax(131)), y)};
         },
         {2}},
        {"tiny moves are not injected", 1,
         [](BoardSimulator& s) {
             // Repeated reports at the press point inject no move, so press and release share one
             // position.
             s.touch(100, 100, 3, 5);
             s.release(4);
         },
         [](const ReaderRig& r) { return std::vector<std::string>{"L+ " + r.abs(100, 100), "L- " + r.abs(100, 100)}; },
         {2}},
        {"palm contact posts 20, then 24 on release", 1,
         [](BoardSimulator& s) {
             // Contact size 7 is treated as a palm: 20 on the contact and 24 after release, with
             // mouse events unchanged.
             s.touch(200, 100, 7, 2);
             s.release(4);
         },
         [](const ReaderRig& r) { return std::vector<std::string>{"L+ " + r.abs(200, 100), "L- " + r.abs(200, 100)}; },
         {20, 24}},
        {"pen-sized contact posts 25", 1,
         [](BoardSimulator& s) {
             // Contact size 0 is pen-sized and gives 25 instead of the finger code 2.
             s.touch(200, 100, 0);
             s.release(4);
         },
         [](const ReaderRig& r) { return std::vector<std::string>{"L+ " + r.abs(200, 100), "L- " + r.abs(200, 100)}; },
         {25}},
        {"hold past 1000 ms adds a right click after the release", 0,
         [](BoardSimulator& s) {
             s.touch(150, 120, 3);
             // 1100 ms of silence keeps the contact down past 1000 ms, but stays under the 2 s
             // that loses the board.
             s.silence(1100);
             s.touch(150, 120, 3);
             s.touch(151, 120, 3);
             s.release(4);
         },
         [](const ReaderRig& r) {
             // The small move is still injected, yet the release and the right click both land on
             // the press point.
             const std::string mv = ReaderRig::ev("mv", ReaderRig::jf(r.ax(150), r.ax(151)), r.ay(120));
             return std::vector<std::string>{"L+ " + r.abs(150, 120), mv, "L- " + r.abs(150, 120),
                                             "R+ " + r.abs(150, 120), "R- " + r.abs(150, 120)};
         },
         {2}},
        {"hold with right click disabled gives no right click", 1,
         [](BoardSimulator& s) {
             // Same hold as the case above, but with rightClick 1, so only the left press and
             // release appear.
             s.touch(150, 120, 3);
             s.silence(1100);
             s.touch(151, 120, 3);
             s.release(4);
         },
         [](const ReaderRig& r) {
             const std::string mv = ReaderRig::ev("mv", ReaderRig::jf(r.ax(150), r.ax(151)), r.ay(120));
             return std::vector<std::string>{"L+ " + r.abs(150, 120), mv, "L- " + r.abs(150, 120)};
         },
         {2}},
        {"double tap synthesises a click at the first tap", 1,
         [](BoardSimulator& s) {
             s.touch(100, 100, 3);
             s.release(4);
             // Second tap within the double-click time and close to the first, so its press snaps.
             s.touch(101, 100, 3); // within the double-click time, under 4 units away
             s.touch(101, 100, 3);
             s.release(4);
         },
         [](const ReaderRig& r) {
             // First tap; the synthesised click snaps 20 units right of the first press and
             // releases at it; the second tap's own press snaps too.
             const std::string first = r.abs(100, 100);
             int X, Y;
             // The snapped x is 20 absolute units right of the mapped first press, with the same
             // y.
             r.state.calibration.MapRawPoint(100, 100, X, Y);
             const std::string snapped = std::to_string(X + 20) + "," + std::to_string(Y);
             // Order: first tap, a synthesised press at the snapped point released at the first
             // point, then the second tap, which again presses at the snapped point and releases
             // at the first.
             return std::vector<std::string>{"L+ " + first, "L- " + first, "L+ " + snapped, "L- " + first, "L+ " + snapped,
                                             "L- " + first};
         },
         {2, 2}},
        {"off-screen first report: size event, no press, edge key on release", 1,
         [](BoardSimulator& s) {
             // A first report in an edge zone counts as off-screen: the size event 2 is posted but
             // no mouse button is pressed.
             s.touch(4, 4, 3); // left edge zone, top: calibrate
             s.touch(4, 5, 3);
             s.release(4);
         },
         [](const ReaderRig&) { return std::vector<std::string>{}; },
         {2}},
    };
    for (const auto& c : cases) {
        ReaderRig rig;
        rig.connect();
        // Set after connect() and before run(), so the loop reads these values for the whole
        // script.
        rig.state.rightClick = c.rightClick;
        rig.state.shortCutKeys = 1;
        c.script(rig.sim);
        rig.run();
        // Mouse and key events must match exactly, in order.
        EXPECT_EQ(rig.injector.text(), c.expected(rig)) << c.name;
        EXPECT_EQ(rig.sink.codes, c.events) << c.name;
    }
}

TEST(BoardReaderTest, OffScreenReleaseCallsEdgeZone)
{
    ReaderRig rig;
    rig.connect();
    rig.state.shortCutKeys = 1;
    rig.state.nSize = 0;
    // With nSize 0, (4, 4) is the calibrate corner; the action happens on release, not on contact.
    rig.sim.touch(4, 4, 3, 2);
    rig.sim.release(4);
    rig.run();
    EXPECT_EQ(rig.ui.actions, std::vector<std::string>{"calibrate"});
}

TEST(BoardReaderTest, TwoContactReportsIgnoredAfterLongSingleContact)
{
    ReaderRig rig;
    rig.connect();
    rig.state.nFlip = 1;
    // 22 single-contact reports make the contact long before the two-finger reports arrive.
    rig.sim.stroke(100, 100, 100, 121, 21); // 22 single reports, 1 unit apart
    for (int i = 0; i < 6; ++i)
        rig.sim.twoTouch(200 - 6 * i, 100, 215 - 6 * i, 100);
    rig.sim.release(4);
    rig.run();
    // The swipe that follows must inject no key; every recorded event must be a mouse event.
    for (const auto& e : rig.injector.events())
        EXPECT_EQ(e.kind, InjectedEvent::Mouse);
}

TEST(BoardReaderTest, SwipeDuringReaderGivesOneArrowPair)
{
    ReaderRig rig;
    rig.connect();
    rig.state.nFlip = 1;
    // The same six two-finger reports without a long single contact before them give one Left pair
    // with nFlip 1.
    for (int i = 0; i < 6; ++i)
        rig.sim.twoTouch(200 - 6 * i, 100, 215 - 6 * i, 100);
    rig.sim.release(4);
    rig.run();
    EXPECT_EQ(rig.injector.text(), (std::vector<std::string>{"key Left down", "key Left up"}));
}

TEST(BoardReaderTest, PenTrayEventsReachTheSink)
{
    ReaderRig rig;
    rig.connect();
    // Taking a pen from slot 2 posts 21; putting it back posts 24.
    rig.sim.setTray({kSlotPen, kSlotEmpty, kSlotPen, kSlotPen});
    rig.sim.setTray({kSlotPen, kSlotPen, kSlotPen, kSlotPen});
    rig.run();
    EXPECT_EQ(rig.sink.codes, (std::vector<int>{21, 24}));
}

TEST(BoardReaderTest, BoardLostAfterTwoSecondsReleasesHeldButton)
{
    ReaderRig rig;
    rig.connect();
    // The button is pressed and then the reports stop while it is still down.
    rig.sim.touch(100, 100, 3, 3);
    rig.sim.silence(2100);
    const uint32_t start = rig.clock.tick();
    rig.run();
    // 2100 ms of silence loses the board: linkState drops to 0 and the held button is released.
    EXPECT_EQ(rig.state.linkState.load(), 0);
    // Tray state goes 0, 1, 0 and connect state 1, 0, as recorded by the fake UI over connect and
    // loss.
    EXPECT_EQ(rig.ui.trayStates, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(rig.ui.connectStates, (std::vector<int>{1, 0}));
    EXPECT_EQ(rig.injector.text(), (std::vector<std::string>{"L+ " + rig.abs(100, 100), "L- " + rig.abs(100, 100)}));
    // The loss is declared only after at least 2000 ms of fake time without signs of life.
    EXPECT_GE(rig.clock.tick() - start, 2000u);
}

TEST(BoardReaderTest, SignsOfLife)
{
    // lost says whether the board must be lost before the trailing tap is read.
    struct Case { const char* name; void (*script)(BoardSimulator&); bool lost; } cases[] = {
        {"malformed frames count as nothing", [](BoardSimulator& s) {
             std::vector<uint8_t> bad(32, 0);
             // A frame of this shape is not a valid report and must not count as a sign of life,
             // so 500 of them lose the board.
             bad[0] = 0x87;
             for (int i = 0; i < 500; ++i) s.raw(bad);
         }, true},
        {"two-finger hold keeps the board", [](BoardSimulator& s) {
             // A held two-finger report produces no mouse events but must still keep the board
             // alive.
             for (int i = 0; i < 500; ++i) s.twoTouch(100, 100, 115, 100);
         }, false},
        {"off-screen contact keeps the board", [](BoardSimulator& s) {
             // A contact in the edge zone injects nothing yet keeps the board alive.
             s.touch(2, 100, 3);
             for (int i = 0; i < 500; ++i) s.touch(2, 100, 3);
         }, false},
    };
    for (const auto& c : cases) {
        ReaderRig rig;
        rig.connect();
        c.script(rig.sim);
        // 500 frames of 5 ms make 2500 ms; then one empty read must not drop a live board.
        rig.sim.silence(100);
        rig.sim.release(4);
        rig.sim.touch(100, 100, 3);
        rig.sim.release(4);
        rig.run();
        // The trailing tap is reached only when the board was kept.
        const bool tapped = !rig.injector.events().empty() &&
                            rig.injector.text().back() == "L- " + rig.abs(100, 100);
        EXPECT_EQ(tapped, !c.lost) << c.name;
    }
}

TEST(BoardReaderTest, UnplugEndsLoopAtOnce)
{
    ReaderRig rig;
    rig.connect();
    rig.sim.touch(100, 100, 3, 50);
    // Unplugging after queued touches ends the loop before any of them are injected.
    rig.sim.setUnplugged(true);
    const uint32_t t1 = rig.clock.tick();
    rig.run();
    EXPECT_EQ(rig.state.linkState.load(), 0);
    // Well under the 2 s silence limit, so an unplugged device must be detected directly.
    EXPECT_LT(rig.clock.tick() - t1, 1000u) << "a gone device is lost at once, not after 2 s";
    EXPECT_TRUE(rig.injector.events().empty());
}

TEST(BoardReaderTest, StopRequestKeepsLinkState)
{
    ReaderRig rig;
    rig.connect();
    rig.sim.touch(100, 100, 3, 2);
    // Requested before run(), so the loop stops without declaring the board lost.
    rig.reader.requestStop();
    rig.run();
    EXPECT_EQ(rig.state.linkState.load(), 1) << "exit writes ConnectState from the live state";
    // Only the connect from connect() is recorded; a stop adds no disconnect.
    EXPECT_EQ(rig.ui.connectStates, std::vector<int>{1});
}

TEST(BoardReaderTest, ResumeFromSuspendEndsTheLoop)
{
    ReaderRig rig;
    rig.connect();
    // Clearing linkState from outside is how the loop is told to end; the UI then records the
    // disconnect.
    rig.state.linkState = 0; // as the shell does on resume
    rig.run();
    EXPECT_EQ(rig.ui.connectStates, (std::vector<int>{1, 0}));
    // The tray state is reset to 0 when the loop ends this way.
    EXPECT_EQ(rig.ui.trayStates.back(), 0);
}

// Gestures and edge zones end to end through the reader: scripted frames in, recorded
// keys, board events and shell actions out.
TEST(BoardReaderTest, GestureAndEdgeScenarios)
{
    using V = std::vector<std::string>;
    struct Case {
        const char* name;
        // Copied into ServerState before run(), so the reader uses them both for gestures and for
        // edge zones.
        int nFlip, nSize;
        void (*script)(BoardSimulator&);
        V keys;
        // Board codes at the sink; edge touches with size-0 contacts post 25 before any strip
        // code.
        std::vector<int> codes;
        V actions;
    } cases[] = {
        {"left swipe, NFlip 1", 1, 0,
         [](BoardSimulator& s) {
             for (int i = 0; i < 8; ++i) s.twoTouch(200 - 6 * i, 100, 215 - 6 * i, 100);
             s.release(4);
         },
         {"key Left down", "key Left up"}, {}, {}},
        {"left swipe, NFlip 3", 3, 0,
         [](BoardSimulator& s) {
             for (int i = 0; i < 8; ++i) s.twoTouch(200 - 6 * i, 100, 215 - 6 * i, 100);
             s.release(4);
         },
         {"key Right down", "key Right up"}, {}, {}},
        {"two-finger hold over 1.5 s: Escape", 1, 0,
         [](BoardSimulator& s) {
             s.twoTouch(200, 100, 215, 100, 3);
             s.silence(1600);
             s.twoTouch(200, 100, 215, 100, 3);
             s.release(4);
         },
         {"key Escape down", "key Escape up"}, {}, {}},
        {"spread: keypad plus", 1, 0,
         [](BoardSimulator& s) {
             for (int i = 0; i < 6; ++i) s.twoTouch(200, 100, 230 + 4 * i, 100);
             s.release(4);
         },
         {"key KpPlus down", "key KpPlus up"}, {}, {}},
        {"steady two-finger drag: Ctrl+K", 1, 0,
         [](BoardSimulator& s) {
             for (int i = 0; i < 12; ++i) s.twoTouch(200, 100 + 2 * i, 230, 100 + 2 * i);
             s.release(4);
         },
         {"key Ctrl down", "key K down", "key K up", "key Ctrl up"}, {}, {}},
        {"edge: calibrate corner", 1, 0, [](BoardSimulator& s) { s.touch(4, 4, 0, 2); s.release(4); }, {}, {25}, {"calibrate"}},
        {"edge: right-click corner", 1, 0, [](BoardSimulator& s) { s.touch(380, 4, 0, 2); s.release(4); }, {}, {25},
         {"rightclick"}},
        {"edge: keyboard corner", 1, 0, [](BoardSimulator& s) { s.touch(4, 250, 0, 2); s.release(4); }, {}, {25}, {"keyboard"}},
        {"edge: side key 1", 1, 0, [](BoardSimulator& s) { s.touch(4, 40, 0, 2); s.release(4); }, {}, {25, 901}, {}},
        {"edge: bottom strip key 0 (NSize 4)", 1, 4, [](BoardSimulator& s) { s.touch(21, 254, 0, 2); s.release(4); }, {}, {25, 800},
         {}},
    };
    // Each case builds its own rig, so recorders and state never carry over between cases.
    for (const auto& c : cases) {
        ReaderRig rig;
        rig.connect();
        rig.state.nFlip = c.nFlip;
        rig.state.nSize = c.nSize;
        rig.state.shortCutKeys = 1;
        c.script(rig.sim);
        rig.run();
        V keys;
        // Only key events are compared; mouse events from the same contacts are left out.
        for (const auto& t : rig.injector.text())
            if (t.rfind("key ", 0) == 0)
                keys.push_back(t);
        EXPECT_EQ(keys, c.keys) << c.name;
        // For example, side key 1 at y = 40 lies in (40 - 29.5) / 9.8 = 1.07, so it posts 901
        // after the 25.
        EXPECT_EQ(rig.sink.codes, c.codes) << c.name;
        EXPECT_EQ(rig.ui.actions, c.actions) << c.name;
    }
}
