#pragma once
// Picture files written by hand: PNG chunks (text, EXIF, animation frames, a damaged length
// or CRC), a JPEG's EXIF orientation and SVG drawings, plain or compressed, and a picture of
// four coloured quarters to tell which way up it shows.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QColorSpace>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdlib>

namespace picturefix {

inline uint32_t Crc32(const QByteArray& bytes)
{
    uint32_t crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= uint8_t(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline QByteArray Be32(uint32_t v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
}

// A chunk of that type and data; claimed, when not negative, is the length it says it has.
inline QByteArray Chunk(const char* type, const QByteArray& data, int64_t claimed = -1)
{
    const QByteArray typed = QByteArray(type, 4) + data;
    return Be32(claimed < 0 ? uint32_t(data.size()) : uint32_t(claimed)) + typed + Be32(Crc32(typed));
}

// A PNG whose header announces width x height and whose pixel data is damaged.
inline QByteArray PngDamagedAfterHeader(uint32_t width, uint32_t height)
{
    return QByteArray("\x89PNG\r\n\x1a\n", 8) +
           Chunk("IHDR", Be32(width) + Be32(height) + QByteArray("\x08\x02\x00\x00\x00", 5)) +
           Chunk("IDAT", QByteArray(100, 'x')) + Chunk("IEND", {});
}

// The JPEG without its scan: its frame header and nothing to decode.
inline QByteArray JpegWithoutScan(const QByteArray& jpeg)
{
    return jpeg.left(jpeg.indexOf("\xff\xda"));
}

// The PNG with the CRC of its first chunk of that type made wrong.
inline QByteArray WithWrongCrc(QByteArray bytes, const char* type)
{
    const qsizetype at = bytes.indexOf(QByteArray(type, 4)) - 4;
    if (at < 0)
        std::abort();
    const auto length = qsizetype(uint8_t(bytes[at])) << 24 | qsizetype(uint8_t(bytes[at + 1])) << 16 |
                        qsizetype(uint8_t(bytes[at + 2])) << 8 | qsizetype(uint8_t(bytes[at + 3]));
    const qsizetype crc = at + 8 + length;
    bytes[crc + 3] = char(bytes[crc + 3] ^ 0x5a);
    return bytes;
}

// The PNG with chunk put right after its IHDR (before the pixel data).
inline QByteArray AfterHeader(const QByteArray& png, const QByteArray& chunk)
{
    return png.left(33) + chunk + png.mid(33);
}

// The PNG with chunk put before its IEND (after the pixel data).
inline QByteArray BeforeEnd(const QByteArray& png, const QByteArray& chunk)
{
    return png.left(png.size() - 12) + chunk + png.right(12);
}

// Each kind of chunk a decoder reads into a PNG's picture, in a PNG of RGB pixels that holds
// one; the CRC of that chunk made wrong (WithWrongCrc) damages it, and the decoder then
// drops the chunk or refuses the whole picture.
struct PngChunkKind {
    const char* type;
    QByteArray (*png)(const QByteArray& clean);
    bool refusedWhenWrong;
};
inline const PngChunkKind kPngChunkKinds[] = {
    {"tRNS", [](const QByteArray& p) { return AfterHeader(p, Chunk("tRNS", QByteArray(6, '\0'))); }, false},
    {"gAMA", [](const QByteArray& p) { return AfterHeader(p, Chunk("gAMA", Be32(45455))); }, false},
    {"PLTE", [](const QByteArray& p) { return AfterHeader(p, Chunk("PLTE", QByteArray("\0\0\0\xff\xff\xff", 6))); },
     true},
    {"IHDR", [](const QByteArray& p) { return p; }, true},
    {"IDAT", [](const QByteArray& p) { return p; }, true},
    {"IEND", [](const QByteArray& p) { return p; }, true},
};

inline QByteArray Encoded(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality))
        std::abort();
    return bytes;
}

// The picture's pixels alone, as RGB32 (not the colour space it was read with).
inline QImage Pixels(const QImage& image)
{
    QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    pixels.setColorSpace(QColorSpace());
    return pixels;
}

// An EXIF block (TIFF header, one directory) holding only an orientation.
inline QByteArray ExifOrientationBlock(int orientation, bool bigEndian = false)
{
    auto u16 = [bigEndian](int v) {
        const char b[2] = {bigEndian ? char(v >> 8) : char(v), bigEndian ? char(v) : char(v >> 8)};
        return QByteArray(b, 2);
    };
    auto u32 = [&u16, bigEndian](uint32_t v) {
        return bigEndian ? u16(int(v >> 16)) + u16(int(v & 0xffff)) : u16(int(v & 0xffff)) + u16(int(v >> 16));
    };
    return QByteArray(bigEndian ? "MM" : "II") + u16(42) + u32(8) + u16(1) + u16(0x0112) + u16(3) + u32(1) +
           u16(orientation) + u16(0) + u32(0);
}

// The JPEG with an APP1 segment giving the orientation, as a phone writes it.
inline QByteArray JpegWithOrientation(const QByteArray& jpeg, int orientation)
{
    const QByteArray app1 = QByteArray("Exif\0\0", 6) + ExifOrientationBlock(orientation, true);
    const int length = int(app1.size()) + 2;
    return jpeg.left(2) + QByteArray("\xff\xe1") + QByteArray(1, char(length >> 8)) + QByteArray(1, char(length)) +
           app1 + jpeg.mid(2);
}

// Four quarters: red, green above blue, white.
inline QImage Quarters(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, width / 2, height / 2, Qt::red);
    p.fillRect(width / 2, 0, width - width / 2, height / 2, Qt::green);
    p.fillRect(0, height / 2, width / 2, height - height / 2, Qt::blue);
    p.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::white);
    return image;
}

// The colours at the picture's corners (inset, away from the edges' JPEG ringing): top
// left, top right, bottom left, bottom right, each as its nearest of the four.
inline QByteArray Corners(const QImage& image)
{
    auto name = [&image](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        const int r = c.red() > 128, g = c.green() > 128, b = c.blue() > 128;
        return r && g && b ? 'W' : r ? 'R' : g ? 'G' : b ? 'B' : '?';
    };
    const int w = image.width(), h = image.height(), dx = w / 8, dy = h / 8;
    const char corners[4] = {name(dx, dy), name(w - 1 - dx, dy), name(dx, h - 1 - dy), name(w - 1 - dx, h - 1 - dy)};
    return QByteArray(corners, 4);
}

// Quarters as a drawing, in a user space of 64 x 40; root gives the svg element's
// attributes, and before what comes ahead of it (a declaration, comments, a DOCTYPE).
inline QByteArray QuartersDrawing(const QByteArray& root = "width=\"64\" height=\"40\"", const QByteArray& before = {})
{
    return before + "<svg xmlns=\"http://www.w3.org/2000/svg\" " + root +
           ">\n<rect width=\"32\" height=\"20\" fill=\"#ff0000\"/>"
           "<rect x=\"32\" width=\"32\" height=\"20\" fill=\"#00ff00\"/>"
           "<rect y=\"20\" width=\"32\" height=\"20\" fill=\"#0000ff\"/>"
           "<rect x=\"32\" y=\"20\" width=\"32\" height=\"20\" fill=\"#ffffff\"/>\n</svg>\n";
}

// The drawing cut off inside its first element: its start whole, its body no document.
inline QByteArray CutAfterRoot(const QByteArray& drawing)
{
    return drawing.left(drawing.indexOf("<rect") + 12);
}

// The bytes as a gzip file holds them (an .svgz).
inline QByteArray Gzipped(const QByteArray& bytes)
{
    // qCompress gives a zlib stream behind its length: its deflate data lies between the
    // zlib header and the checksum.
    const QByteArray zlib = qCompress(bytes, 9);
    const QByteArray deflate = zlib.mid(4 + 2, zlib.size() - 4 - 2 - 4);
    auto le32 = [](uint32_t v) {
        const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        return QByteArray(b, 4);
    };
    return QByteArray("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10) + deflate + le32(Crc32(bytes)) + le32(uint32_t(bytes.size()));
}

// The corners Quarters shows at each EXIF orientation, and whether its sides swap.
struct Upright {
    int orientation;
    const char* corners;
    bool turned;
};
inline constexpr Upright kUpright[] = {
    {1, "RGBW", false}, {2, "GRWB", false}, {3, "WBGR", false}, {4, "BWRG", false},
    {5, "RBGW", true},  {6, "BRWG", true},  {7, "WGBR", true},  {8, "GWRB", true},
};

} // namespace picturefix
