/*
 * Checks the board's wire format and the reader's connect queries. Pure functions come first:
 * 8-byte commands with a byte-sum checksum, reply decoders that refuse changed bytes, short reads
 * and zero sensor counts, touch reports with weighted positions, and the pen tray's slot events. A
 * ReaderRig then runs BoardReader's connect sequence against the simulator on a fake clock. It
 * checks the values stored in state, the commands the simulator received and where each failure
 * stops the attempt.
 */
#include "BoardProtocol.h"
#include "BoardReader.h"
#include "BoardSimulator.h"
#include "Clocks.h"
#include "Injectors.h"
#include "ReaderRig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace board;

// Byte 3 of a command holds the sum of bytes 0 to 2, kept to one byte: 0xB8 + 0x2B + 0x04 = 0xE7.
// Raising byte 3 by one, or offering only 7 bytes, must be refused.
TEST(BoardCommandTest, FramesCarryByteSumChecksum)
{
    struct Case { uint8_t code; std::array<uint8_t, 8> frame; } cases[] = {
        {kCmdPresence, {0xB8, 0x2B, 0x04, 0xE7, 0, 0, 0, 0}},
        {kCmdHardwareId, {0xB8, 0x1B, 0x04, 0xD7, 0, 0, 0, 0}},
        {kCmdBoardInfo, {0xB8, 0x0B, 0x04, 0xC7, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const Command cmd = BoardCommand(c.code);
        EXPECT_EQ(std::vector<uint8_t>(cmd.begin(), cmd.end()), std::vector<uint8_t>(c.frame.begin(), c.frame.end()));
        EXPECT_TRUE(IsValidCommand(cmd.data(), 8));
        auto bad = cmd;
        bad[3]++;
        EXPECT_FALSE(IsValidCommand(bad.data(), 8));
        EXPECT_FALSE(IsValidCommand(cmd.data(), 7));
    }
}

TEST(BoardReplyTest, ValidRepliesDecode)
{
    int id = 0;
    const Frame hw = MakeHardwareIdReply(0x1234);
    EXPECT_EQ(hw[0], 0x88);
    EXPECT_EQ(hw[2], 0x04);
    EXPECT_TRUE(DecodeHardwareId(hw.data(), 32, id));
    EXPECT_EQ(id, 0x1234);

    // Bytes 4,5 = 01 80 give LenX 384; bytes 6,7 = 00 FF give LenY 255.
    uint8_t payload[28] = {0x01, 0x80, 0x00, 0xFF, 3, 9};
    payload[24] = 0xBA;
    payload[25] = 0xBD;
    payload[26] = 0xBA;
    payload[27] = 0xBD;
    const Frame bi = MakeReply(kCmdBoardInfo, payload, 28);
    EXPECT_EQ(bi[2], 0xDD);
    BoardInfo info;
    ASSERT_TRUE(DecodeBoardInfo(bi.data(), 32, info));
    EXPECT_EQ(info.lenX, 384);
    EXPECT_EQ(info.lenY, 255);
    EXPECT_EQ(info.hardwareVer, 3);
    EXPECT_EQ(info.softwareVer, 9);
    EXPECT_EQ(info.penSlots, (std::array<uint8_t, 4>{0xBA, 0xBD, 0xBA, 0xBD}));

    const Frame pr = MakePresenceReply();
    EXPECT_EQ(pr[1], 0x2B);
    EXPECT_EQ(pr[2], 0x08);
    // The uint8_t cast keeps the expected checksum to one byte, as in the frame.
    EXPECT_EQ(pr[3], uint8_t(0x88 + 0x2B + 0x08));
    EXPECT_TRUE(IsValidReply(pr.data(), 32, kCmdPresence));
}

TEST(BoardReplyTest, MalformedRepliesAreRefused)
{
    BoardInfo good;
    good.lenX = 384;
    good.lenY = 255;
    const Frame base = MakeBoardInfoReply(good);
    // Each case raises one byte by `delta`. With `at` at -1 it changes no byte and only shortens
    // the length given to the decoder.
    struct Case { const char* name; int at; int delta; int length; } cases[] = {
        {"lead byte", 0, 1, 32},
        {"command code", 1, 1, 32},
        {"marker", 2, 1, 32},
        {"checksum off by one", 3, 1, 32},
        {"covered byte changed", 5, 1, 32},
        {"short frame", -1, 0, 31},
        {"empty read", -1, 0, 0},
    };
    for (const auto& c : cases) {
        Frame f = base;
        if (c.at >= 0)
            f[c.at] = uint8_t(f[c.at] + c.delta);
        BoardInfo out;
        EXPECT_FALSE(DecodeBoardInfo(f.data(), c.length, out)) << c.name;
    }
    // Bytes past 7 are outside the checksum.
    Frame f = base;
    // Byte 8 lies outside the sum yet is still read: it comes back as hardwareVer.
    f[8] = 77;
    BoardInfo out;
    EXPECT_TRUE(DecodeBoardInfo(f.data(), 32, out));
    EXPECT_EQ(out.hardwareVer, 77);

    // Zero sensor counts would divide the on-screen test: refused.
    for (auto dims : {std::pair{0, 255}, std::pair{384, 0}}) {
        BoardInfo z;
        z.lenX = dims.first;
        z.lenY = dims.second;
        const Frame zf = MakeBoardInfoReply(z);
        EXPECT_FALSE(DecodeBoardInfo(zf.data(), 32, out));
    }
    // A hardware-id reply needs 8 bytes, not more.
    const Frame hw = MakeHardwareIdReply(7);
    int id = 0;
    EXPECT_TRUE(DecodeHardwareId(hw.data(), 8, id));
    EXPECT_FALSE(DecodeHardwareId(hw.data(), 7, id));
}

TEST(TouchDecodeTest, Table)
{
    // In the weighted row, y uses equal weights of 40/10 = 4 on readings 484 and 488, giving 486.
    // Size is sqrt(4² + 4²), from the gaps between the paired readings. Two contacts give sqrt(20²
    // + 20²) = sqrt(800), and while calibrating only their midpoint (60, 30) is reported. Weights
    // of 5 and 0 leave every position field at zero.
    struct Case {
        const char* name;
        RawTouch t;
        bool calibrating;
        uint8_t status;
        float x, y, x2, y2, size;
    } cases[] = {
        // Weights 50/10=5 and 30/10=3: x = (260*5 + 256*3) / 8, each weight on the other reading.
        {"weighted", {kStatusOne, 50, 30, 40, 40, 0x100, 0x104, 0x1E4, 0x1E8}, false, kStatusOne, 258.5f, 486.0f, 0, 0, std::sqrt(32.0f)},
        {"zero weight", {kStatusOne, 5, 30, 40, 40, 0x100, 0x104, 0x1E4, 0x1E8}, false, kStatusOne, 0, 0, 0, 0, 0},
        {"two contacts", {kStatusTwo, 100, 100, 100, 100, 50, 70, 20, 40}, false, kStatusTwo, 50, 20, 70, 40, std::sqrt(800.0f)},
        {"two contacts calibrating", {kStatusTwo, 100, 100, 100, 100, 50, 70, 20, 40}, true, kStatusTwo, 60, 30, 0, 0, std::sqrt(800.0f)},
        {"two contacts zero weight", {kStatusTwo, 0, 100, 100, 100, 50, 70, 20, 40}, false, kStatusTwo, 0, 0, 0, 0, 0},
        {"no contact", {kStatusNone2, 0, 0, 0, 0, 0, 0, 0, 0}, false, kStatusNone2, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Each row is built into a frame for a 384-wide board. The decoder returns the status byte
        // and fills the report.
        const Frame f = MakeTouchFrame(c.t, 384, {});
        TouchReport r;
        EXPECT_EQ(DecodeTouchReport(f.data(), 32, 384, c.calibrating, r), c.status) << c.name;
        EXPECT_FLOAT_EQ(r.x, c.x) << c.name;
        EXPECT_FLOAT_EQ(r.y, c.y) << c.name;
        EXPECT_FLOAT_EQ(r.x2, c.x2) << c.name;
        EXPECT_FLOAT_EQ(r.y2, c.y2) << c.name;
        EXPECT_FLOAT_EQ(r.size, c.size) << c.name;
    }
}

// A 31-byte read, a changed lead byte and a null buffer each return 0 instead of a status.
TEST(TouchDecodeTest, NonReportsGiveZero)
{
    Frame f = MakeSingleTouch(10, 10, 3, 384, {});
    TouchReport r;
    EXPECT_EQ(DecodeTouchReport(f.data(), 31, 384, false, r), 0);
    f[0] = 0x87;
    EXPECT_EQ(DecodeTouchReport(f.data(), 32, 384, false, r), 0);
    EXPECT_EQ(DecodeTouchReport(nullptr, 32, 384, false, r), 0);
}

// The rows give 20 to 23 for a pen lifted from slots 1 to 4, and 24 for a refill. Only one lift is
// reported per update, so a second lift in the same frame comes with the next frame; a lift and a
// refill come together.
TEST(PenTrayTest, Transitions)
{
    const uint8_t P = kSlotPen, E = kSlotEmpty;
    struct Case {
        const char* name;
        std::array<uint8_t, 4> start;
        std::vector<std::array<uint8_t, 4>> frames;
        std::vector<int> events;
    } cases[] = {
        {"single lift", {P, P, P, P}, {{P, E, P, P}}, {21}},
        {"unchanged", {P, P, P, P}, {{P, P, P, P}, {P, P, P, P}}, {}},
        {"two lifts in one frame: second on the next frame", {P, P, P, P}, {{E, E, P, P}, {E, E, P, P}}, {20, 21}},
        {"refill", {P, E, P, P}, {{P, P, P, P}}, {24}},
        {"lift and refill in one frame", {P, E, P, P}, {{E, P, P, P}}, {20, 24}},
        {"unknown bytes do nothing", {P, P, P, P}, {{0, 0, 0, 0}}, {}},
        {"slot 4 lift", {P, P, P, P}, {{P, P, P, E}}, {23}},
    };
    for (const auto& c : cases) {
        PenTray tray;
        // setStates seeds the last-known slots, so the first frame is compared against `start`.
        tray.setStates(c.start);
        std::vector<int> got;
        for (const auto& fr : c.frames)
            for (int e : tray.update(fr.data()))
                got.push_back(e);
        EXPECT_EQ(got, c.events) << c.name;
    }
}

// Queries against the simulator on a fake clock.
TEST(BoardQueryTest, ConnectSequenceReadsBoardValues)
{
    ReaderRig rig;
    rig.sim.info.lenX = 384;
    rig.sim.info.lenY = 255;
    rig.sim.info.hardwareVer = 4;
    rig.sim.info.softwareVer = 5;
    rig.sim.hardId = 0x0A0B;
    ASSERT_TRUE(rig.reader.ConnectBoard());
    EXPECT_EQ(rig.state.linkState.load(), 1);
    EXPECT_EQ(rig.state.hardId.load(), 0x0A0B);
    EXPECT_EQ(rig.state.lenX.load(), 384);
    EXPECT_EQ(rig.state.lenY.load(), 255);
    EXPECT_EQ(rig.state.hardwareVer.load(), 4);
    EXPECT_EQ(rig.state.softwareVer.load(), 5);
    const auto cmds = rig.sim.commandsReceived();
    // Connecting sends exactly three commands: hardware id first, then board info, then presence.
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[0][1], kCmdHardwareId);
    EXPECT_EQ(cmds[1][1], kCmdBoardInfo);
    EXPECT_EQ(cmds[2][1], kCmdPresence);
    EXPECT_EQ(rig.ui.connectStates, std::vector<int>{1});
}

TEST(BoardQueryTest, FailuresEndTheConnectAttempt)
{
    // `commands` counts the queries sent before the attempt stopped. A failure at the Nth query
    // leaves N, and a zero sensor count stops at board info, the second query.
    struct Case {
        const char* name;
        void (*setup)(BoardSimulator&, SimulatedTransport&);
        size_t commands;
        bool ok;
    } cases[] = {
        {"no device", [](BoardSimulator&, SimulatedTransport& t) { t.failOpen = true; }, 0, false},
        {"bad checksum", [](BoardSimulator& s, SimulatedTransport&) { s.badChecksum = true; }, 1, false},
        {"no reply", [](BoardSimulator& s, SimulatedTransport&) { s.noReply = true; }, 1, false},
        {"short replies", [](BoardSimulator& s, SimulatedTransport&) { s.shortReplies = true; }, 1, false},
        {"hardware id fails", [](BoardSimulator& s, SimulatedTransport&) { s.failQuery = kCmdHardwareId; }, 1, false},
        {"board info fails", [](BoardSimulator& s, SimulatedTransport&) { s.failQuery = kCmdBoardInfo; }, 2, false},
        {"presence fails", [](BoardSimulator& s, SimulatedTransport&) { s.failQuery = kCmdPresence; }, 3, false},
        {"zero sensor count", [](BoardSimulator& s, SimulatedTransport&) { s.info.lenX = 0; }, 2, false},
        {"touch before reply is skipped", [](BoardSimulator& s, SimulatedTransport&) { s.touchBeforeReply = true; }, 3, true},
    };
    for (const auto& c : cases) {
        ReaderRig rig;
        c.setup(rig.sim, rig.link);
        const uint32_t t0 = rig.clock.tick();
        EXPECT_EQ(rig.reader.ConnectBoard(), c.ok) << c.name;
        EXPECT_EQ(rig.sim.commandsReceived().size(), c.commands) << c.name;
        EXPECT_EQ(rig.state.linkState.load(), c.ok ? 1 : 0) << c.name;
        if (!c.ok) {
            if (c.commands <= 2) {
                // No accepted board info reached the state, so lenX keeps its starting 896.
                EXPECT_EQ(rig.state.lenX.load(), 896) << c.name << ": values kept";
            }
            // One query waits no more than about 200 ms.
            EXPECT_LE(rig.clock.tick() - t0, 200u * 3) << c.name;
        }
    }
}

TEST(BoardQueryTest, ValidReplyAfterBadOneWithinWindowSucceeds)
{
    // The link is opened directly, and a reply with a broken checksum is queued first. The query
    // must pass over it and take the simulator's reply that follows.
    ReaderRig rig;
    rig.link.open();
    Frame bad = MakeHardwareIdReply(5);
    bad[3]++;
    rig.sim.raw(std::vector<uint8_t>(bad.begin(), bad.end()));
    rig.sim.noReply = false;
    EXPECT_TRUE(rig.reader.QueryHardwareId());
    EXPECT_EQ(rig.state.hardId.load(), rig.sim.hardId);
}
