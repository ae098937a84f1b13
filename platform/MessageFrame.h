#pragma once
// Wire form of one message between programs, kept apart from the sockets so it can be
// checked byte by byte.
//
// Frame, all fields little-endian:
//   int32 message, int32 wParam, int32 lParam, uint32 flags, uint32 length, length bytes.
// flags bit 0 set: the sender waits for a result (a send), answered by one int32.

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <optional>

// Message numbers shared by the programs.
inline constexpr int32_t WM_COPYDATA = 0x004A;
inline constexpr int32_t WM_BOARD_EVENT = 2034;
inline constexpr int32_t WM_SERVER_REGISTER = 2045;
// Toolbar buttons to the main dialog; never leaves its process.
inline constexpr int32_t WM_FUNCTION_BUTTON = 3024;

inline constexpr uint32_t kFrameFlagSend = 0x1;
inline constexpr qsizetype kFrameHeaderSize = 20;
inline constexpr qsizetype kFrameResultSize = 4;
inline constexpr uint32_t kMaxFramePayload = 16u * 1024u * 1024u;

struct MessageFrame {
    int32_t message = 0;
    int32_t wParam = 0;
    int32_t lParam = 0;
    uint32_t flags = 0;
    QByteArray payload;

    bool isSend() const { return (flags & kFrameFlagSend) != 0; }
};

// The frame's bytes; empty when the payload is over kMaxFramePayload (nothing may be sent).
QByteArray EncodeFrame(const MessageFrame& frame);

enum class DecodeStatus {
    NeedMore, // no whole frame yet: wait for more bytes
    Frame,    // one frame decoded
    Error,    // the bytes can never become a valid frame: close the connection
};

struct DecodeOutcome {
    DecodeStatus status = DecodeStatus::NeedMore;
    qsizetype consumed = 0; // bytes of the frame at the front of the buffer (Frame only)
};

// Looks at the frame at the front of `data`. A length over kMaxFramePayload or a flag bit
// other than bit 0 is an error as soon as the header is in, without waiting for the payload.
DecodeOutcome DecodeFrame(QByteArrayView data, MessageFrame& frame);

// Incremental decoder over the bytes of one connection.
class FrameDecoder {
public:
    void append(QByteArrayView bytes);
    // Takes the next whole frame off the buffer. After an error every later call reports it.
    DecodeStatus next(MessageFrame& frame);
    qsizetype buffered() const { return buffer_.size() - start_; }
    bool failed() const { return failed_; }

private:
    QByteArray buffer_;
    qsizetype start_ = 0; // consumed prefix, dropped lazily
    bool failed_ = false;
};

QByteArray EncodeResult(int32_t result);
// The result from exactly kFrameResultSize bytes; nullopt for any other size.
std::optional<int32_t> DecodeResult(QByteArrayView bytes);
