/*
 * Converts MessageFrame values to and from the little-endian wire form described in the header,
 * and encodes the four-byte result that answers a send. DecodeFrame holds no state: it inspects
 * only the front of a byte view and reports NeedMore, Frame with the bytes it consumed, or Error.
 * FrameDecoder wraps it for one connection. append collects incoming bytes behind a consumed
 * prefix marked by start_, and next decodes from start_ and advances it. The prefix is discarded
 * only when the buffer empties or the prefix grows large, and after an error the decoder drops its
 * bytes and stays failed.
 */
#include "MessageFrame.h"

#include <QtEndian>

#include <cstring>

namespace {

void putU32(char* out, uint32_t value)
{
    qToLittleEndian<uint32_t>(value, out);
}

uint32_t getU32(const char* in)
{
    return qFromLittleEndian<uint32_t>(in);
}

} // namespace

QByteArray EncodeFrame(const MessageFrame& frame)
{
    // Checked before the output is sized, so an oversize payload gives an empty array, which
    // transmit treats as nothing to send.
    if (frame.payload.size() > qsizetype(kMaxFramePayload))
        return {};
    QByteArray out(kFrameHeaderSize + frame.payload.size(), Qt::Uninitialized);
    char* p = out.data();
    putU32(p + 0, uint32_t(frame.message));
    putU32(p + 4, uint32_t(frame.wParam));
    putU32(p + 8, uint32_t(frame.lParam));
    putU32(p + 12, frame.flags);
    putU32(p + 16, uint32_t(frame.payload.size()));
    if (!frame.payload.isEmpty())
        memcpy(p + kFrameHeaderSize, frame.payload.constData(), size_t(frame.payload.size()));
    return out;
}

DecodeOutcome DecodeFrame(QByteArrayView data, MessageFrame& frame)
{
    if (data.size() < kFrameHeaderSize)
        return {DecodeStatus::NeedMore, 0};
    const char* p = data.data();
    const uint32_t flags = getU32(p + 12);
    const uint32_t length = getU32(p + 16);
    // Rejected from the header alone: a length of 16 MiB plus one byte fails here with only 20
    // bytes in hand.
    if ((flags & ~kFrameFlagSend) != 0 || length > kMaxFramePayload)
        return {DecodeStatus::Error, 0};
    // E.g. a length of 5 gives total 25, so a view of 24 bytes still needs more.
    const qsizetype total = kFrameHeaderSize + qsizetype(length);
    if (data.size() < total)
        return {DecodeStatus::NeedMore, 0};
    frame.message = int32_t(getU32(p + 0));
    frame.wParam = int32_t(getU32(p + 4));
    frame.lParam = int32_t(getU32(p + 8));
    frame.flags = flags;
    frame.payload = QByteArray(p + kFrameHeaderSize, qsizetype(length));
    return {DecodeStatus::Frame, total};
}

void FrameDecoder::append(QByteArrayView bytes)
{
    if (failed_ || bytes.isEmpty())
        return;
    if (start_ > 0 && start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    // True only when this append completes the header: e.g. 12 bytes held past start_ and 10
    // arriving, where 12 < 20 and 22 >= 20, so the first 8 new bytes finish it.
    if (buffer_.size() - start_ < kFrameHeaderSize && buffer_.size() - start_ + bytes.size() >= kFrameHeaderSize) {
        // The header is coming in: make room for the whole frame at once, so a large
        // payload is held once rather than in a buffer grown by doubling.
        QByteArray header = buffer_.sliced(start_);
        header.append(bytes.first(kFrameHeaderSize - header.size()));
        const uint32_t length = getU32(header.constData() + 16);
        // An oversize length gets no reservation and is left for next() to report as an error.
        if (length <= kMaxFramePayload) {
            if (start_ > 0) {
                buffer_.remove(0, start_);
                start_ = 0;
            }
            buffer_.reserve(kFrameHeaderSize + qsizetype(length));
        }
    }
    buffer_.append(bytes.data(), bytes.size());
}

DecodeStatus FrameDecoder::next(MessageFrame& frame)
{
    if (failed_)
        return DecodeStatus::Error;
    // Decoding starts at start_, so frames already taken are skipped without being copied;
    // NeedMore changes nothing.
    const DecodeOutcome outcome = DecodeFrame(QByteArrayView(buffer_).sliced(start_), frame);
    switch (outcome.status) {
    case DecodeStatus::Error:
        failed_ = true;
        // The buffered bytes are dropped because append ignores all input once failed_ is set.
        buffer_.clear();
        start_ = 0;
        break;
    case DecodeStatus::Frame:
        start_ += outcome.consumed;
        if (start_ == buffer_.size()) {
            buffer_.clear();
            start_ = 0;
        } else if (start_ >= 4096 && start_ * 2 >= buffer_.size()) {
            // Drop the consumed front once it outweighs what is left, so a long stream of
            // small frames neither grows the buffer nor copies it on every frame.
            buffer_.remove(0, start_);
            start_ = 0;
        }
        break;
    case DecodeStatus::NeedMore:
        break;
    }
    return outcome.status;
}

QByteArray EncodeResult(int32_t result)
{
    QByteArray out(kFrameResultSize, Qt::Uninitialized);
    putU32(out.data(), uint32_t(result));
    return out;
}

std::optional<int32_t> DecodeResult(QByteArrayView bytes)
{
    if (bytes.size() != kFrameResultSize)
        return std::nullopt;
    return int32_t(getU32(bytes.data()));
}
