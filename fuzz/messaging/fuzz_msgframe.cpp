// Frames of outside programs through the incremental decoder, delivered in chunks. Every
// decoded frame must encode back to exactly the bytes it came from, and the decoder must
// agree with a one-shot decode of the same bytes.

#include "MessageFrame.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t chunk = size_t(data[0] % 32) + 1; // first byte: how the bytes trickle in
    const QByteArray all(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    FrameDecoder decoder;
    qsizetype consumed = 0;
    for (qsizetype pos = 0; pos < all.size(); pos += qsizetype(chunk)) {
        const qsizetype delivered = std::min(pos + qsizetype(chunk), all.size());
        decoder.append(QByteArrayView(all).sliced(pos, delivered - pos));
        MessageFrame frame;
        DecodeStatus status;
        while ((status = decoder.next(frame)) == DecodeStatus::Frame) {
            const QByteArray again = EncodeFrame(frame);
            if (again.isEmpty() || again != all.mid(consumed, again.size()))
                std::abort();
            consumed += again.size();
        }
        MessageFrame oneShot;
        if (DecodeFrame(QByteArrayView(all).sliced(consumed, delivered - consumed), oneShot).status != status)
            std::abort();
        if (status == DecodeStatus::Error) {
            if (decoder.next(frame) != DecodeStatus::Error)
                std::abort();
            return 0;
        }
    }
    if (decoder.buffered() != all.size() - consumed)
        std::abort();
    return 0;
}
