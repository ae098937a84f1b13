#include "PngChunks.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype kSignatureLength = 8;
// Length, type and CRC around each chunk's data.
constexpr qsizetype kChunkFrame = 12;
// What the chunks beside the pixel data (palette, transparency, colour) may take together:
// a colour profile fits many times over. A picture's own data is bounded by its size.
constexpr qsizetype kMetadataAllowance = 64 * 1024;
constexpr uint32_t kMaxChunkLength = 0x7fffffffu;

constexpr uint32_t Type(const char (&name)[5])
{
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 | uint32_t(uint8_t(name[2])) << 8 |
           uint32_t(uint8_t(name[3]));
}

constexpr uint32_t kIHDR = Type("IHDR"), kPLTE = Type("PLTE"), kIDAT = Type("IDAT"), kIEND = Type("IEND");
constexpr uint32_t kExif = Type("eXIf");

// The IEND chunk every PNG ends with (its CRC is that of the type alone).
constexpr char kIend[] = "\0\0\0\0IEND\xae\x42\x60\x82";

// libpng's own limit on a side.
constexpr uint32_t kMaxSide = 1000000;

uint32_t Be32(const char* p)
{
    return uint32_t(uint8_t(p[0])) << 24 | uint32_t(uint8_t(p[1])) << 16 | uint32_t(uint8_t(p[2])) << 8 |
           uint32_t(uint8_t(p[3]));
}

// The bit depths each colour type may have.
bool DepthFits(int depth, int colourType)
{
    switch (colourType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
    }
}

// Eight bytes a step through eight tables: a picture file's whole pixel data is checked
// before its bytes are kept, at a small part of what decoding it takes.
constexpr auto kCrcTables = [] {
    std::array<std::array<uint32_t, 256>, 8> tables{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t crc = n;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        tables[0][n] = crc;
    }
    for (uint32_t n = 0; n < 256; ++n)
        for (size_t k = 1; k < 8; ++k)
            tables[k][n] = (tables[k - 1][n] >> 8) ^ tables[0][tables[k - 1][n] & 0xffu];
    return tables;
}();

uint32_t Crc32(const char* data, qsizetype length)
{
    const auto& t = kCrcTables;
    const auto* p = reinterpret_cast<const uint8_t*>(data);
    uint32_t crc = 0xffffffffu;
    for (; length >= 8; p += 8, length -= 8) {
        const uint32_t low = crc ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
        const uint32_t high = uint32_t(p[4]) | uint32_t(p[5]) << 8 | uint32_t(p[6]) << 16 | uint32_t(p[7]) << 24;
        crc = t[7][low & 0xffu] ^ t[6][(low >> 8) & 0xffu] ^ t[5][(low >> 16) & 0xffu] ^ t[4][low >> 24] ^
              t[3][high & 0xffu] ^ t[2][(high >> 8) & 0xffu] ^ t[1][(high >> 16) & 0xffu] ^ t[0][high >> 24];
    }
    for (; length > 0; ++p, --length)
        crc = t[0][(crc ^ *p) & 0xffu] ^ (crc >> 8);
    return ~crc;
}

// Whether the CRC that ends the chunk from pos to end is that of its type and data.
bool CrcRight(const char* data, qsizetype pos, qsizetype end)
{
    return Be32(data + end - 4) == Crc32(data + pos + 4, end - pos - 8);
}

// Chunks that change how the pixels look besides the data: transparency, and the colour
// chunks a decoder reads into the picture's colour space (and an encode here writes again).
bool ShapesPixels(uint32_t type)
{
    static constexpr uint32_t kinds[] = {Type("tRNS"), Type("gAMA"), Type("cHRM"), Type("sRGB"),
                                         Type("iCCP"), Type("sBIT"), Type("pHYs")};
    for (uint32_t kind : kinds)
        if (type == kind)
            return true;
    return false;
}

// What the pixel data can take at most once compressed: the filtered rows (each pass's rows
// for an interlaced picture) stored uncompressed, with deflate's framing.
double PixelDataBound(const QByteArray& bytes)
{
    const double width = Be32(bytes.constData() + 16), height = Be32(bytes.constData() + 20);
    const int depth = uint8_t(bytes[24]), colourType = uint8_t(bytes[25]), interlace = uint8_t(bytes[28]);
    const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    const double rowBytes = (width * channels * depth + 7) / 8 + 1;
    double raw = rowBytes * height;
    if (interlace)
        raw += 2 * height + 7 * rowBytes;
    return raw + raw / 256 + 1024;
}

uint16_t Read16(const uint8_t* p, bool big)
{
    return big ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
}

uint32_t Read32(const uint8_t* p, bool big)
{
    return big ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
               : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

} // namespace

QSize PngSize(const QByteArray& bytes)
{
    if (bytes.size() < kSignatureLength + kChunkFrame + 13 || !bytes.startsWith(kSignature) ||
        Be32(bytes.constData() + 8) != 13 || Be32(bytes.constData() + 12) != kIHDR)
        return {};
    // What libpng refuses in a header tells no size here either.
    const char* header = bytes.constData() + 16;
    if (Be32(header + 13) != Crc32(bytes.constData() + 12, 17))
        return {};
    const uint32_t width = Be32(header), height = Be32(header + 4);
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
        !DepthFits(uint8_t(header[8]), uint8_t(header[9])) || header[10] != 0 || header[11] != 0 ||
        uint8_t(header[12]) > 1)
        return {};
    return QSize(int(width), int(height));
}

PngChunks ReadPngChunks(const QByteArray& bytes, bool judge)
{
    PngChunks out;
    if (bytes.size() < kSignatureLength + kChunkFrame + 13 || !bytes.startsWith(kSignature) ||
        Be32(bytes.constData() + 12) != kIHDR) {
        out.pixels = bytes;
        return out;
    }
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    std::vector<std::pair<qsizetype, qsizetype>> kept;   // spans of chunks, in order
    qsizetype pos = kSignatureLength, metadata = 0;
    double pixelData = 0;
    bool dropped = false, damaged = false, ended = false, sawData = false, dataCut = false;
    while (pos < size) {
        if (size - pos < kChunkFrame) {
            damaged = true;
            break;
        }
        const uint32_t length = Be32(data + pos), type = Be32(data + pos + 4);
        if (length > kMaxChunkLength || qsizetype(length) > size - pos - kChunkFrame) {
            // A chunk that claims more than remains is damaged. Pixel data cut short goes to
            // the decoder as it is, as it always did; any other chunk is dropped with all
            // that follows, which no walk can find the start of.
            damaged = true;
            if (type == kIDAT) {
                kept.emplace_back(pos, size);
                sawData = dataCut = true;
            } else {
                dropped = true;
            }
            break;
        }
        const qsizetype end = pos + kChunkFrame + qsizetype(length);
        bool keep = true;
        if (type == kIDAT) {
            sawData = true;
            pixelData += length;
        } else if (type == kIHDR || type == kPLTE || type == kIEND) {
            metadata += end - pos;
        } else if (ShapesPixels(type) && metadata + (end - pos) <= kMetadataAllowance) {
            metadata += end - pos;
        } else {
            keep = false;
            // The decoder drops an eXIf chunk whose CRC is wrong, and its orientation with it.
            if (type == kExif && length <= kMetadataAllowance && CrcRight(data, pos, end))
                out.orientation = ExifOrientation(data + pos + 8, length);
        }
        if (keep)
            kept.emplace_back(pos, end);
        else
            dropped = true;
        // A decoder drops a chunk whose CRC is wrong, or refuses the picture: the bytes then
        // say more than the picture shows. Checked only while they may still be kept.
        if (judge && !dropped && !damaged && !CrcRight(data, pos, end))
            damaged = true;
        pos = end;
        if (type == kIEND) {
            ended = true;
            break;
        }
    }
    if (pos < size && !dataCut)
        dropped = true;   // bytes after the end, or after a damaged chunk
    out.onlyPixels = judge && !dropped && !damaged && ended && pos == size && metadata <= kMetadataAllowance &&
                     pixelData <= PixelDataBound(bytes);
    const bool addEnd = !ended && sawData && !dataCut;
    if (!dropped && !addEnd) {
        out.pixels = bytes;
        return out;
    }
    qsizetype total = kSignatureLength + (addEnd ? kChunkFrame : 0);
    for (const auto& [from, to] : kept)
        total += to - from;
    out.pixels.reserve(total);
    out.pixels.append(data, kSignatureLength);
    for (const auto& [from, to] : kept)
        out.pixels.append(data + from, to - from);
    // Metadata damaged after the pixel data takes nothing of the picture.
    if (addEnd)
        out.pixels.append(kIend, kChunkFrame);
    return out;
}

int ExifOrientation(const char* data, qsizetype length)
{
    const auto* p = reinterpret_cast<const uint8_t*>(data);
    if (!p || length < 8)
        return 1;
    const bool big = p[0] == 'M' && p[1] == 'M';
    if (!big && !(p[0] == 'I' && p[1] == 'I'))
        return 1;
    if (Read16(p + 2, big) != 42)
        return 1;
    const uint32_t directory = Read32(p + 4, big);
    if (directory > uint64_t(length) || uint64_t(length) - directory < 2)
        return 1;
    const uint16_t entries = Read16(p + directory, big);
    for (uint32_t i = 0; i < entries; ++i) {
        const uint64_t at = uint64_t(directory) + 2 + 12 * uint64_t(i);
        if (at + 12 > uint64_t(length))
            return 1;
        // The orientation: a SHORT, one of it.
        if (Read16(p + at, big) == 0x0112 && Read16(p + at + 2, big) == 3 && Read32(p + at + 4, big) == 1) {
            const int value = Read16(p + at + 8, big);
            return value >= 1 && value <= 8 ? value : 1;
        }
    }
    return 1;
}
