// The board's key report decoder and the key ring, byte for byte.

#include "BoardKeyReport.h"
#include "IntRingBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8_t> Report(int group, int kind, int value, int reportClass)
{
    std::vector<uint8_t> r(14, 0);
    r[0] = 0x02;
    r[1] = 0x80;
    r[2] = 0x00;
    r[4] = uint8_t(group);
    r[5] = uint8_t(kind);
    r[6] = uint8_t(value);
    r[10] = uint8_t(reportClass);
    return r;
}

BoardKeyAction Event(int code)
{
    BoardKeyAction a;
    a.kind = BoardKeyAction::Event;
    a.code = code;
    return a;
}

BoardKeyAction Act(BoardKeyAction::Kind kind, float angle = 0.0f)
{
    BoardKeyAction a;
    a.kind = kind;
    a.angle = angle;
    return a;
}

struct DecodeCase {
    int group, kind, value, reportClass;
    BoardKeyAction expected;
};

TEST(BoardKeyReport, ReportsDecodeToTheirActions)
{
    const DecodeCase cases[] = {
        // Edge keys: side strips 30/31 give 895 + n, the bottom strip 795 + n.
        {1, 30, 5, 0, Event(900)},
        {2, 31, 24, 0, Event(919)},
        {1, 32, 5, 0, Event(800)},
        {1, 32, 27, 0, Event(822)},
        {2, 34, 9, 0, Event(24)},
        {1, 34, 9, 0, {}},          // group 1 has no tool-return key
        {2, 34, 16, 0, {}},         // tray keys are class 1
        // Tray and function keys.
        {2, 34, 16, 1, Event(2)},
        {2, 34, 8, 1, Event(20)},
        {2, 34, 21, 1, Event(21)},
        {2, 34, 26, 1, Event(22)},
        {2, 34, 5, 1, Event(23)},
        {2, 34, 9, 1, {}},
        {2, 46, 0, 1, Act(BoardKeyAction::ZoomIn)},
        {2, 45, 0, 1, Act(BoardKeyAction::ZoomOut)},
        {2, 46, 1, 1, {}},
        {1, 15, 0, 1, Act(BoardKeyAction::Rotate, -45.0f)},
        {1, 14, 0, 1, Act(BoardKeyAction::Rotate, 45.0f)},
        {2, 14, 0, 1, {}},
        {1, 30, 5, 1, {}},          // strips are class 0
        {1, 30, 5, 2, {}},          // an unknown class
    };
    for (const DecodeCase& c : cases) {
        const std::vector<uint8_t> r = Report(c.group, c.kind, c.value, c.reportClass);
        const BoardKeyAction got = DecodeBoardKeyReport(r.data(), r.size());
        EXPECT_EQ(got, c.expected) << "group " << c.group << " kind " << c.kind << " value " << c.value << " class "
                                   << c.reportClass << " gave kind " << got.kind << " code " << got.code;
    }
}

TEST(BoardKeyReport, WrongSizeOrHeaderIsNoKeyReport)
{
    const std::vector<uint8_t> good = Report(1, 32, 5, 0);
    ASSERT_EQ(DecodeBoardKeyReport(good.data(), good.size()), Event(800));
    // The size is checked before any byte is read: a short buffer is never indexed.
    EXPECT_EQ(DecodeBoardKeyReport(good.data(), 13), BoardKeyAction{});
    EXPECT_EQ(DecodeBoardKeyReport(good.data(), 0), BoardKeyAction{});
    EXPECT_EQ(DecodeBoardKeyReport(nullptr, 14), BoardKeyAction{});
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_EQ(DecodeBoardKeyReport(longer.data(), longer.size()), BoardKeyAction{});
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> bad = good;
        bad[size_t(i)] ^= 0x01;
        EXPECT_EQ(DecodeBoardKeyReport(bad.data(), bad.size()), BoardKeyAction{}) << "header byte " << i;
    }
    // Bytes the decoder does not test change nothing.
    std::vector<uint8_t> noisy = good;
    for (size_t i : {3u, 7u, 8u, 9u, 11u, 12u, 13u})
        noisy[i] = 0xFF;
    EXPECT_EQ(DecodeBoardKeyReport(noisy.data(), noisy.size()), Event(800));
}

TEST(IntRingBuffer, HoldsTheLastValuesOldestFirst)
{
    CIntRingBuffer ring(15);
    EXPECT_EQ(ring.GetTopIndex(), 0);
    for (int v = 1; v <= 14; ++v)
        ring.Push(v);
    // Below capacity the values stand where they were pushed.
    EXPECT_EQ(ring.GetTopIndex(), 14);
    EXPECT_EQ(ring.Get(0), 1);
    EXPECT_EQ(ring.Get(13), 14);
    ring.Push(15);
    EXPECT_EQ(ring.GetTopIndex(), 14);
    EXPECT_EQ(ring.Get(0), 1);
    EXPECT_EQ(ring.Get(14), 15);
    // Wrapped: index 0 is the oldest held, 14 the newest.
    for (int v = 16; v <= 40; ++v)
        ring.Push(v);
    EXPECT_EQ(ring.GetTopIndex(), 14);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(ring.Get(i), 26 + i) << i;
    EXPECT_EQ(ring.Get(15), 0);
    EXPECT_EQ(ring.Get(-1), 0);
}

} // namespace
