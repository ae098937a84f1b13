// Byte layout of the frames between programs and the incremental decoder.

#include "MessageFrame.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <limits>

using testsupport::bytes;
using testsupport::hex;

namespace {

MessageFrame frameOf(int32_t message, int32_t wParam, int32_t lParam, uint32_t flags, QByteArray payload = {})
{
    MessageFrame f;
    f.message = message;
    f.wParam = wParam;
    f.lParam = lParam;
    f.flags = flags;
    f.payload = std::move(payload);
    return f;
}

void expectSameFrame(const MessageFrame& a, const MessageFrame& b)
{
    EXPECT_EQ(a.message, b.message);
    EXPECT_EQ(a.wParam, b.wParam);
    EXPECT_EQ(a.lParam, b.lParam);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(hex(a.payload), hex(b.payload));
}

// Builds a 20-byte header with message 0x4A, wParam 0 and lParam 0x65 fixed, then flags and length
// as little-endian words; for example, length 0x00000104 adds 04 01 00 00, so a test can set any
// length without a matching payload.
QByteArray header(uint32_t flags, uint32_t length)
{
    QByteArray h = bytes({0x4A, 0, 0, 0, 0, 0, 0, 0, 0x65, 0, 0, 0});
    for (uint32_t v : {flags, length})
        h += bytes({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)});
    return h;
}

struct WireCase {
    const char* name;
    MessageFrame frame;
    QByteArray wire;
};

// The layout other programs rely on: five little-endian 32-bit fields, then the payload.
std::vector<WireCase> wireCases()
{
    // Each field is little-endian: WM_SERVER_REGISTER 2045 is 0x7FD and becomes FD 07 00 00,
    // wParam 101 becomes 65 00 00 00, and flags 01 marks a send; the fifth word is the payload
    // length, 0 here and 3 for the copied-data case.
    return {
        {"register ping, a send",
         frameOf(WM_SERVER_REGISTER, 101, 0, kFrameFlagSend),
         bytes({0xFD, 0x07, 0, 0, 0x65, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0})},
        {"register a client handle with the high bit set",
         frameOf(WM_SERVER_REGISTER, 102, int32_t(0x8123ABCDu), kFrameFlagSend),
         bytes({0xFD, 0x07, 0, 0, 0x66, 0, 0, 0, 0xCD, 0xAB, 0x23, 0x81, 0x01, 0, 0, 0, 0, 0, 0, 0})},
        {"board event, a post",
         frameOf(WM_BOARD_EVENT, 821, 0, 0),
         bytes({0xF2, 0x07, 0, 0, 0x35, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"copied data with its payload",
         frameOf(WM_COPYDATA, 0x01020304, 101, kFrameFlagSend, bytes({0xDE, 0xAD, 0xBE})),
         bytes({0x4A, 0, 0, 0, 0x04, 0x03, 0x02, 0x01, 0x65, 0, 0, 0, 0x01, 0, 0, 0, 0x03, 0, 0, 0, 0xDE, 0xAD, 0xBE})},
        {"negative extremes",
         frameOf(-1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 0),
         bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0})},
    };
}

// Pins the message numbers to the values the byte layouts above spell out, so a changed constant
// fails here as well as in the byte comparisons.
TEST(MessageFrame, MessageNumbers)
{
    EXPECT_EQ(WM_COPYDATA, 0x004A);
    EXPECT_EQ(WM_BOARD_EVENT, 2034);
    EXPECT_EQ(WM_SERVER_REGISTER, 2045);
    EXPECT_EQ(WM_FUNCTION_BUTTON, 3024);
}

// Compares as hex so a mismatch shows which byte differs; SCOPED_TRACE names the failing case.
TEST(MessageFrame, EncodesExactBytes)
{
    for (const WireCase& c : wireCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hex(EncodeFrame(c.frame)), hex(c.wire));
    }
}

// A complete frame must decode in one call, consume exactly its own bytes and give isSend() from
// bit 0 of the flags.
TEST(MessageFrame, DecodesExactBytes)
{
    for (const WireCase& c : wireCases()) {
        SCOPED_TRACE(c.name);
        MessageFrame decoded;
        const DecodeOutcome outcome = DecodeFrame(c.wire, decoded);
        ASSERT_EQ(outcome.status, DecodeStatus::Frame);
        EXPECT_EQ(outcome.consumed, c.wire.size());
        expectSameFrame(decoded, c.frame);
        EXPECT_EQ(decoded.isSend(), (c.frame.flags & kFrameFlagSend) != 0);
    }
}

// Every proper prefix, from the empty view up to one byte short, must report NeedMore and never
// Error or Frame; the failing length is printed.
TEST(MessageFrame, EveryShortPrefixNeedsMore)
{
    for (const WireCase& c : wireCases()) {
        SCOPED_TRACE(c.name);
        for (qsizetype n = 0; n < c.wire.size(); ++n) {
            MessageFrame decoded;
            EXPECT_EQ(DecodeFrame(QByteArrayView(c.wire).first(n), decoded).status, DecodeStatus::NeedMore) << n;
        }
    }
}

struct BadHeaderCase {
    const char* name;
    QByteArray bytes;
    DecodeStatus expected;
};

// Length and flag checks happen before any payload arrives: one byte over kMaxFramePayload is
// refused, exactly the limit only waits for more, and a flag word of 2 or with bit 31 set fails
// even when bit 0 is also set.
TEST(MessageFrame, HeaderLimits)
{
    const BadHeaderCase cases[] = {
        // Refused from the header alone: the sender cannot make us buffer 4 GiB.
        {"length one over the limit", header(0, kMaxFramePayload + 1), DecodeStatus::Error},
        {"length all ones", header(1, 0xFFFFFFFFu), DecodeStatus::Error},
        {"unknown flag bit", header(2, 0), DecodeStatus::Error},
        {"flag bit 31", header(0x80000001u, 0), DecodeStatus::Error},
        {"exactly the limit waits for the payload", header(1, kMaxFramePayload), DecodeStatus::NeedMore},
        {"truncated payload", header(0, 4) + bytes({1, 2, 3}), DecodeStatus::NeedMore},
        {"truncated header", header(0, 0).left(19), DecodeStatus::NeedMore},
    };
    for (const BadHeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        MessageFrame decoded;
        EXPECT_EQ(DecodeFrame(c.bytes, decoded).status, c.expected);
    }
}

// A payload of exactly the limit round-trips at kFrameHeaderSize plus the limit; one more byte
// makes EncodeFrame return an empty array instead of a frame.
TEST(MessageFrame, PayloadOfExactlyTheLimit)
{
    const MessageFrame big = frameOf(WM_COPYDATA, 0, 101, kFrameFlagSend, QByteArray(qsizetype(kMaxFramePayload), 'x'));
    const QByteArray wire = EncodeFrame(big);
    ASSERT_EQ(wire.size(), kFrameHeaderSize + qsizetype(kMaxFramePayload));
    MessageFrame decoded;
    const DecodeOutcome outcome = DecodeFrame(wire, decoded);
    EXPECT_EQ(outcome.status, DecodeStatus::Frame);
    EXPECT_EQ(decoded.payload.size(), qsizetype(kMaxFramePayload));

    MessageFrame tooBig = big;
    tooBig.payload.append('x');
    EXPECT_TRUE(EncodeFrame(tooBig).isEmpty());
}

// The five frames are concatenated and cut at every position, 0 through the full size inclusive,
// so one half may be empty; after each half all ready frames are drained, the stop must be
// NeedMore, and at the end every frame is back in order with nothing buffered.
TEST(FrameDecoder, SplitAtEveryPoint)
{
    const std::vector<WireCase> cases = wireCases();
    QByteArray stream;
    for (const WireCase& c : cases)
        stream += c.wire;

    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        FrameDecoder decoder;
        std::vector<MessageFrame> got;
        for (QByteArrayView part : {QByteArrayView(stream).first(cut), QByteArrayView(stream).sliced(cut)}) {
            decoder.append(part);
            MessageFrame f;
            DecodeStatus s;
            while ((s = decoder.next(f)) == DecodeStatus::Frame)
                got.push_back(f);
            ASSERT_EQ(s, DecodeStatus::NeedMore);
        }
        ASSERT_EQ(got.size(), cases.size());
        for (size_t i = 0; i < cases.size(); ++i)
            expectSameFrame(got[i], cases[i].frame);
        EXPECT_EQ(decoder.buffered(), 0);
    }
}

TEST(FrameDecoder, ByteByByte)
{
    // Index 3 is the copied-data case: a 20-byte header plus 3 payload bytes, so 22 single-byte
    // appends must all give NeedMore and the 23rd completes the frame.
    const WireCase c = wireCases()[3];
    FrameDecoder decoder;
    MessageFrame f;
    for (qsizetype i = 0; i + 1 < c.wire.size(); ++i) {
        decoder.append(QByteArrayView(c.wire).sliced(i, 1));
        ASSERT_EQ(decoder.next(f), DecodeStatus::NeedMore) << i;
    }
    decoder.append(QByteArrayView(c.wire).last(1));
    ASSERT_EQ(decoder.next(f), DecodeStatus::Frame);
    expectSameFrame(f, c.frame);
}

// Appends 2000 frames of 20 bytes plus the first 7 bytes of one more; after draining, buffered()
// must report 7, which shows consumed frames are dropped rather than kept.
TEST(FrameDecoder, ManySmallFramesKeepTheBufferSmall)
{
    const QByteArray one = EncodeFrame(frameOf(WM_BOARD_EVENT, 24, 0, 0));
    FrameDecoder decoder;
    for (int i = 0; i < 2000; ++i)
        decoder.append(one);
    decoder.append(one.left(7));
    MessageFrame f;
    int count = 0;
    while (decoder.next(f) == DecodeStatus::Frame)
        ++count;
    EXPECT_EQ(count, 2000);
    EXPECT_EQ(decoder.buffered(), 7);
    // The remaining 13 bytes complete the held frame, which must still decode correctly.
    decoder.append(QByteArrayView(one).sliced(7));
    EXPECT_EQ(decoder.next(f), DecodeStatus::Frame);
    EXPECT_EQ(f.wParam, 24);
}

// A good frame queued before the oversized header is still delivered; after the Error, even valid
// data keeps returning Error and the buffer is emptied.
TEST(FrameDecoder, ErrorIsSticky)
{
    FrameDecoder decoder;
    decoder.append(EncodeFrame(frameOf(WM_BOARD_EVENT, 2, 0, 0)));
    decoder.append(header(0, kMaxFramePayload + 1));
    MessageFrame f;
    EXPECT_EQ(decoder.next(f), DecodeStatus::Frame); // what came before the bad header is kept
    EXPECT_EQ(decoder.next(f), DecodeStatus::Error);
    EXPECT_TRUE(decoder.failed());
    decoder.append(EncodeFrame(frameOf(WM_BOARD_EVENT, 2, 0, 0)));
    EXPECT_EQ(decoder.next(f), DecodeStatus::Error);
    EXPECT_EQ(decoder.buffered(), 0);
}

// Results are four-byte little-endian two's complement, so -2 is FE FF FF FF; DecodeResult accepts
// exactly four bytes and gives nullopt for three or five.
TEST(MessageResult, Bytes)
{
    const struct {
        int32_t value;
        QByteArray wire;
    } cases[] = {
        {1, bytes({1, 0, 0, 0})},
        {0, bytes({0, 0, 0, 0})},
        {-2, bytes({0xFE, 0xFF, 0xFF, 0xFF})},
        {0x12345678, bytes({0x78, 0x56, 0x34, 0x12})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hex(EncodeResult(c.value)), hex(c.wire));
        EXPECT_EQ(DecodeResult(c.wire), c.value);
    }
    EXPECT_EQ(DecodeResult(bytes({1, 0, 0})), std::nullopt);
    EXPECT_EQ(DecodeResult(bytes({1, 0, 0, 0, 0})), std::nullopt);
}

} // namespace
