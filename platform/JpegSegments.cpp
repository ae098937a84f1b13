#include "JpegSegments.h"

#include <cstdint>
#include <functional>

namespace {

constexpr uint8_t kComment = 0xfe;
constexpr uint8_t kStartOfScan = 0xda;

// Calls segment(marker, start, data, end) for each segment from the start of the picture to
// its scan (start at its marker, data past its length, end past its data) until it returns
// false; false when a segment is cut short or the bytes are no JPEG.
bool WalkSegments(const QByteArray& bytes,
                  const std::function<bool(uint8_t marker, qsizetype start, qsizetype data, qsizetype end)>& segment)
{
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    const qsizetype size = bytes.size();
    if (size < 4 || p[0] != 0xff || p[1] != 0xd8)
        return false;
    qsizetype at = 2;
    while (at + 4 <= size) {
        if (p[at] != 0xff)
            return false;
        qsizetype m = at + 1;
        while (m < size && p[m] == 0xff)   // fill bytes
            ++m;
        if (m + 3 > size)
            return false;
        const uint8_t marker = p[m];
        // Markers that stand alone: restarts and a stray start of picture.
        if ((marker >= 0xd0 && marker <= 0xd8) || marker == 0x01) {
            at = m + 1;
            continue;
        }
        const qsizetype end = m + 1 + (qsizetype(p[m + 1]) << 8 | p[m + 2]);
        if (end < m + 3 || end > size)
            return false;
        if (!segment(marker, at, m + 3, end) || marker == kStartOfScan)
            return true;
        at = end;
    }
    return false;
}

} // namespace

QSize JpegSize(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    QSize size;
    WalkSegments(bytes, [&](uint8_t marker, qsizetype, qsizetype data, qsizetype end) {
        // The frame headers: every SOFn but DHT (c4), JPG (c8) and DAC (cc).
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (!frame)
            return true;
        if (end - data >= 5) {
            const int height = p[data + 1] << 8 | p[data + 2];
            const int width = p[data + 3] << 8 | p[data + 4];
            if (width > 0 && height > 0)
                size = QSize(width, height);
        }
        return false;
    });
    return size;
}

QByteArray JpegWithoutComments(const QByteArray& bytes)
{
    QByteArray out;
    qsizetype copied = 0;
    bool any = false;
    WalkSegments(bytes, [&](uint8_t marker, qsizetype start, qsizetype, qsizetype end) {
        if (marker == kComment) {
            if (!any)
                out.reserve(bytes.size());
            any = true;
            out.append(bytes.constData() + copied, start - copied);
            copied = end;
        }
        return true;
    });
    if (!any)
        return bytes;
    out.append(bytes.constData() + copied, bytes.size() - copied);
    return out;
}
