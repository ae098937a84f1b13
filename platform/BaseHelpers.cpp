#include "BaseHelpers.h"

#include "Clock.h"
#include "Folders.h"
#include "JpegSegments.h"
#include "PngChunks.h"
#include "SvgStart.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <unordered_map>

QString GetModuleFolder()
{
    return ProgramFolder();
}

QString GetTempFolder()
{
    return PrivateTempFolder();
}

bool CreateFolderTree(const QString& path)
{
    if (path.isEmpty())
        return false;
    QString folder = path;
    if (!QFileInfo::exists(folder)) {
        const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
        const qsizetype point = folder.lastIndexOf(QLatin1Char('.'));
        if (point > slash && slash >= 0)
            folder.truncate(slash);
        else if (point > slash)
            return true;   // a bare file name: its folder is the current one
        if (folder.isEmpty())
            return true;   // "/name.ext": the root exists
        QDir().mkpath(folder);
    }
    return QFileInfo(folder).isDir();
}

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (QFileInfo::exists(path))
        return true;
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!name.contains(QLatin1Char('*')) && !name.contains(QLatin1Char('?')))
        return false;
    return !QDir(info.path()).entryList({name}, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty();
}

int GetScreenWidth()
{
    return ScreenSize().width();
}

int GetScreenHeight()
{
    return ScreenSize().height();
}

void BusyWait(unsigned ms)
{
    const uint32_t start = Tick();
    while (uint32_t(Tick() - start) < ms)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

int GetEncoderClsid(const QString& mimeType)
{
    const QList<QByteArray> types = QImageWriter::supportedMimeTypes();
    const QByteArray wanted = mimeType.toLatin1();
    for (qsizetype i = 0; i < types.size(); ++i)
        if (types[i] == wanted)
            return int(i);
    return -1;
}

void ApplyPictureAllocationLimit()
{
    QImageReader::setAllocationLimit(int((kMaxPicturePixels * 8) >> 20));
}

namespace {

constexpr const char* kPng = "png";
constexpr const char* kJpeg = "jpeg";
constexpr const char* kSvg = "svg";
constexpr const char* kSvgz = "svgz";

// What is read of a file to judge it by its header.
constexpr qint64 kHeaderBytes = kSvgStartBytes;

// What a picture's first bytes tell. The common formats are named to the reader by them, and
// it looks no further: a reader that may find the format itself asks every picture plugin,
// loading each with the libraries behind it, on the first icon the program shows. Others are
// still found by it.
struct Header {
    const char* format = nullptr;
    // Invalid when the header does not tell.
    QSize size = {};
    // Of a PNG and a drawing nothing but the header is read for their size: libpng would read
    // every chunk before the pixels, and Qt's drawing reader the whole document.
    bool only = false;
    // Markup that is no drawing: no reader here takes it.
    bool refused = false;
};

Header ReadHeader(const QByteArray& bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return {.format = kPng, .size = PngSize(bytes), .only = true};
    // A JPEG's size from its frame header: Qt's reader would take its comments first.
    if (bytes.startsWith("\xff\xd8\xff"))
        return {.format = kJpeg, .size = JpegSize(bytes)};
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return {.format = "gif"};
    if (const SvgStart svg = ReadSvgStart(bytes); svg.markup) {
        if (!svg.drawing)
            return {.only = true, .refused = true};
        return {.format = svg.compressed ? kSvgz : kSvg, .size = svg.size, .only = true};
    }
    return {};
}

bool IsDrawing(const char* format)
{
    return format == kSvg || format == kSvgz;
}

std::atomic<qsizetype> g_maxDrawingBytesForTests{0};

qsizetype MaxDrawingBytes()
{
    const qsizetype forTests = g_maxDrawingBytesForTests.load(std::memory_order_relaxed);
    return forTests > 0 ? forTests : kMaxDrawingBytes;
}

// Plain markup of more bytes than a drawing may hold. A compressed drawing's is known only
// once it is inflated (InflateDrawing).
bool MarkupPastCap(const Header& header, qint64 bytes)
{
    return header.format == kSvg && bytes > MaxDrawingBytes();
}

int64_t HeaderPixels(const QByteArray& bytes, const Header& header)
{
    if (header.size.isValid())
        return int64_t(header.size.width()) * header.size.height();
    if (header.only)
        return -1;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, header.format);
    reader.setAutoDetectImageFormat(!header.format);
    const QSize size = reader.size();
    if (!size.isValid())
        return -1;
    return int64_t(size.width()) * size.height();
}

} // namespace

int64_t PicturePixels(const QByteArray& bytes)
{
    return HeaderPixels(bytes, ReadHeader(bytes));
}

namespace {

// The open picture file's header and the pixels it announces.
int64_t FilePixels(QFile& file, Header& header)
{
    // A JPEG's frame header is mostly near its start, and other formats' may lie past
    // comments and the like: those read the whole file.
    header = ReadHeader(file.peek(kHeaderBytes));
    if (header.size.isValid() || header.only)
        return HeaderPixels({}, header);
    return PicturePixels(file.readAll());
}

// A drawing of no more markup than kQuickDrawingBytes; a compressed one's is counted by
// inflating no more than that, as a small file may inflate to much.
bool QuickMarkup(QFile& file, const Header& header)
{
    if (file.size() > kQuickDrawingBytes)
        return false;
    return header.format == kSvg || InflateDrawing(file.peek(kQuickDrawingBytes), kQuickDrawingBytes);
}

} // namespace

void SetMaxDrawingBytesForTests(qsizetype bytes)
{
    g_maxDrawingBytesForTests = bytes;
}

int64_t PictureFilePixels(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    Header header;
    return FilePixels(file, header);
}

PictureCost PictureFileCost(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return PictureCost::Long;
    Header header;
    const int64_t pixels = FilePixels(file, header);
    if (pixels > kMaxPicturePixels || MarkupPastCap(header, file.size()))
        return PictureCost::Refused;
    if (pixels < 0 || pixels > kQuickPicturePixels || (IsDrawing(header.format) && !QuickMarkup(file, header)))
        return PictureCost::Long;
    return PictureCost::Quick;
}

namespace {

// What an EXIF orientation asks for, done as Qt's readers do it for the formats they read
// it in.
void Orient(QImage& image, int orientation)
{
    if (orientation <= 1 || orientation > 8 || image.isNull())
        return;
    if (orientation == 8) {
        image = image.transformed(QTransform().rotate(270));
        return;
    }
    const bool mirror = orientation == 2 || orientation == 3 || orientation == 7;
    const bool flip = orientation == 3 || orientation == 4 || orientation == 5;
    if (mirror || flip)
        image = image.mirrored(mirror, flip);
    if (orientation >= 5)
        image = image.transformed(QTransform().rotate(90));
}

// The size to decode a picture of stored size at so that, turned as the reader or the
// PNG's orientation will turn it, it fits box; the stored size when it fits already, but
// for a drawing, which fills the box as sharp as it is drawn.
QSize ScaledToFit(QSize stored, QSize box, bool turned, bool drawing)
{
    const QSize shown = turned ? stored.transposed() : stored;
    if (!drawing && shown.width() <= box.width() && shown.height() <= box.height())
        return stored;
    const QSize fit = FitSize(shown, box).expandedTo(QSize(1, 1));
    return turned ? fit.transposed() : fit;
}

// Decodes unless the header announces more pixels than any picture may have; a picture
// whose header does not tell is checked once decoded. Of a PNG only the chunks that shape
// its pixels are decoded: no words about it, however long they claim to be; of a JPEG all
// but its comments. Upright: as the picture's orientation asks; a file's, not the bytes a
// lesson stores, which have always shown as they were written. pngOnlyPixels, when given,
// tells whether the bytes are a PNG holding nothing but its pixels (PngHoldsOnlyPixels).
// A valid box decodes the picture scaled to fit it (ScaledToFit).
QImage DecodePicture(const QByteArray& bytes, bool upright, bool* pngOnlyPixels = nullptr, QSize box = {})
{
    if (pngOnlyPixels)
        *pngOnlyPixels = false;
    const Header header = ReadHeader(bytes);
    if (header.refused || HeaderPixels(bytes, header) > kMaxPicturePixels || MarkupPastCap(header, bytes.size()))
        return {};
    const char* format = header.format;
    PngChunks png;
    QByteArray decoded = bytes;
    if (format == kPng) {
        png = ReadPngChunks(bytes, pngOnlyPixels != nullptr);
        decoded = png.pixels;
        if (pngOnlyPixels)
            *pngOnlyPixels = png.onlyPixels;
    } else if (format == kJpeg) {
        decoded = JpegWithoutComments(bytes);
    } else if (format == kSvgz) {
        // Qt's reader would inflate whatever the stream holds, gigabytes from a small file.
        std::optional<QByteArray> markup = InflateDrawing(bytes, MaxDrawingBytes());
        if (!markup)
            return {};
        decoded = std::move(*markup);
        format = kSvg;
    }
    QBuffer buffer;
    buffer.setData(decoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(!format);
    reader.setAutoTransform(upright);
    if (box.isValid() && reader.size().isValid()) {
        const bool turned = format == kPng ? upright && png.orientation >= 5
                                           : upright && (reader.transformation() & QImageIOHandler::TransformationRotate90);
        reader.setScaledSize(ScaledToFit(reader.size(), box, turned, IsDrawing(format)));
    }
    QImage image = reader.read();
    if (upright && format == kPng)
        Orient(image, png.orientation);
    if (int64_t(image.width()) * image.height() > kMaxPicturePixels)
        return {};
    return image;
}

} // namespace

std::unique_ptr<QImage> ImageFromMemory(const uint8_t* bytes, int length)
{
    if (!bytes || length <= 0)
        return nullptr;
    return std::make_unique<QImage>(
        DecodePicture(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), length), false));
}

int ImageToPngMemory(QByteArray& out, const QImage* image)
{
    out.clear();
    if (!image)
        return 0;
    if (image->isNull())
        return 1;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!image->save(&buffer, "PNG"))
        out.clear();
    return 1;
}

bool IsImageFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const Header header = ReadHeader(file.peek(kHeaderBytes));
    if (header.refused || MarkupPastCap(header, file.size()))
        return false;
    QSize size = header.size;
    if (!size.isValid()) {
        if (header.format == kPng)
            return false;
        // A drawing whose start tells no size, as a reader that tells none: its decode has
        // the last word.
        if (IsDrawing(header.format))
            return true;
        QImageReader reader(&file, header.format);
        reader.setAutoDetectImageFormat(!header.format);
        if (!reader.canRead())
            return false;
        size = reader.size();
        if (!size.isValid())
            return true;
    }
    const int64_t pixels = int64_t(size.width()) * size.height();
    return pixels > 0 && pixels <= kMaxPicturePixels;
}

namespace {

// The file's bytes and the picture they decode to (scaled to fit a valid box); a null
// picture when there is none.
QImage ReadPictureFile(const QString& path, QByteArray& data, bool* pngOnlyPixels = nullptr, QSize box = {})
{
    if (pngOnlyPixels)
        *pngOnlyPixels = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Refused by its decode in any case: not read whole for it.
    if (file.size() > MaxDrawingBytes() && MarkupPastCap(ReadHeader(file.peek(kHeaderBytes)), file.size()))
        return {};
    data = file.readAll();
    file.close();
    return DecodePicture(data, true, pngOnlyPixels, box);
}

} // namespace

bool PngHoldsOnlyPixels(const QByteArray& bytes)
{
    return ReadPngChunks(bytes, true).onlyPixels;
}

std::unique_ptr<QImage> LoadImageFromFile(const QString& path)
{
    QByteArray data;
    QImage image = ReadPictureFile(path, data);
    if (image.isNull())
        return nullptr;
    return std::make_unique<QImage>(std::move(image));
}

QImage LoadThumbnailFromFile(const QString& path, QSize box)
{
    if (box.isEmpty())
        return {};
    QByteArray data;
    return ReadPictureFile(path, data, nullptr, box);
}

std::unique_ptr<QImage> LoadPictureFromFile(const QString& path)
{
    QByteArray data;
    bool onlyPixels = false;
    QImage image = ReadPictureFile(path, data, &onlyPixels);
    if (image.isNull())
        return nullptr;
    // A PNG file's own bytes decode to exactly this picture; kept when they hold nothing
    // else, so that no text, EXIF, animation frames or trailing bytes go into lessons.
    if (onlyPixels)
        KeepPictureBytes(image, data);
    return std::make_unique<QImage>(std::move(image));
}

namespace {

struct KeptPicture {
    QImage pixels;   // shares the picture's pixels, so that its cache key stays theirs
    QByteArray bytes;
};

struct KeptPictures {
    std::mutex mutex;
    std::unordered_map<qint64, KeptPicture> byKey;
    size_t dropAt = 64;
};

KeptPictures& Kept()
{
    static KeptPictures kept;
    return kept;
}

std::atomic<int> g_pictureEncodes{0};

// Under the lock. Pixels only the entry holds belong to no picture any more.
void DropUnheld(KeptPictures& kept)
{
    for (auto it = kept.byKey.begin(); it != kept.byKey.end();)
        it = it->second.pixels.isDetached() ? kept.byKey.erase(it) : std::next(it);
    kept.dropAt = std::max<size_t>(64, 2 * kept.byKey.size());
}

} // namespace

void KeepPictureBytes(const QImage& image, const QByteArray& bytes)
{
    if (image.isNull() || bytes.isEmpty())
        return;
    KeptPictures& kept = Kept();
    const std::lock_guard<std::mutex> lock(kept.mutex);
    if (kept.byKey.size() >= kept.dropAt)
        DropUnheld(kept);
    kept.byKey.insert_or_assign(image.cacheKey(), KeptPicture{image, bytes});
}

QByteArray KeptPictureBytes(const QImage& image)
{
    if (image.isNull())
        return {};
    KeptPictures& kept = Kept();
    const std::lock_guard<std::mutex> lock(kept.mutex);
    const auto it = kept.byKey.find(image.cacheKey());
    // The very pixels, not only their key: keys come round again after 2^32 pictures.
    if (it == kept.byKey.end() || it->second.pixels.constBits() != image.constBits())
        return {};
    return it->second.bytes;
}

QByteArray PictureBytes(const QImage& image)
{
    if (image.isNull())
        return {};
    if (QByteArray kept = KeptPictureBytes(image); !kept.isEmpty())
        return kept;
    // Outside the lock: other threads' pictures are not held up by this one.
    QByteArray png;
    ImageToPngMemory(png, &image);
    ++g_pictureEncodes;
    KeepPictureBytes(image, png);
    return png;
}

void DropUnheldPictureBytes()
{
    KeptPictures& kept = Kept();
    const std::lock_guard<std::mutex> lock(kept.mutex);
    DropUnheld(kept);
}

int PictureEncodeCount()
{
    return g_pictureEncodes.load();
}

int KeptPictureBytesCount()
{
    KeptPictures& kept = Kept();
    const std::lock_guard<std::mutex> lock(kept.mutex);
    return int(kept.byKey.size());
}

void SetImageAlpha(QImage& image, int alpha)
{
    if (image.isNull())
        return;
    alpha = std::clamp(alpha, 1, 255);
    if (image.format() != QImage::Format_ARGB32)
        image.convertTo(QImage::Format_ARGB32);
    const uint32_t a = uint32_t(alpha) << 24;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] & 0xFF000000u)
                line[x] = (line[x] & 0x00FFFFFFu) | a;
    }
}

void SetImageAlpha(QImage* image, int alpha)
{
    if (image)
        SetImageAlpha(*image, alpha);
}

QSize MeasureText(const QString& text, const FontSpec& font, const RectLTRB& rect)
{
    return MeasureText(text, font.toQFont(), rect);
}

// Measured the way the drawing code's text layout reports it: the widest line plus one
// sixth of the em size on each side (the padding the default text format adds to every
// line), and the line spacing for each line. Measured on a 96 dpi image so the result
// does not depend on the screen.
QSize MeasureText(const QString& text, const QFont& font, const RectLTRB& rect)
{
    if (text.isEmpty())
        return QSize(0, 0);
    QString t = text;
    if (t.endsWith(QLatin1Char(' ')))
        t[t.size() - 1] = QLatin1Char('_');
    t.remove(QLatin1Char('\r'));
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);

    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    QFont f(font, &device);
    const QFontMetricsF fm(f, &device);
    const qreal em = f.pixelSize() > 0 ? qreal(f.pixelSize()) : f.pointSizeF() * 96.0 / 72.0;
    const qreal padding = em / 3.0;

    // In 64 bits: a damaged record's box may span more than an int holds.
    const qreal boxW = qreal(int64_t(rect.right) - rect.left);
    const qreal boxH = qreal(int64_t(rect.bottom) - rect.top);
    const bool limited = boxW > 0;

    QTextLayout layout(t, f, &device);
    QTextOption option;
    option.setWrapMode(limited ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal width = 0;
    int lines = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(limited ? std::max<qreal>(1.0, boxW - padding) : 1e9);
        width = std::max(width, line.naturalTextWidth());
        ++lines;
    }
    layout.endLayout();

    qreal w = width + padding;
    qreal h = lines * fm.lineSpacing();
    if (limited)
        w = std::min(w, boxW);
    if (boxH > 0)
        h = std::min(h, boxH);
    return QSize(int(w), int(h));
}

QSize FitSize(QSizeF pictureSize, QSize box)
{
    const double w = pictureSize.width();
    const double h = pictureSize.height();
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0.0 || h <= 0.0 || box.isEmpty())
        return {};
    // By the proportions alone: no product of two sides overflows.
    const double shape = w / h;
    const double bw = box.width();
    const double bh = box.height();
    if (shape >= bw / bh)
        return {box.width(), int(std::clamp(std::round(bw / shape), 1.0, bh))};
    return {int(std::clamp(std::round(bh * shape), 1.0, bw)), box.height()};
}

RectXYWH FitImageRect(QSize imageSize, const RectLTRB& rect)
{
    const int64_t W = int64_t(rect.right) - rect.left;
    const int64_t H = int64_t(rect.bottom) - rect.top;
    if (W <= 0 || H <= 0 || W > INT32_MAX || H > INT32_MAX)
        return RectXYWH();
    const QSize fit = FitSize(imageSize, QSize(int(W), int(H)));
    if (fit.isEmpty())
        return RectXYWH();
    return RectXYWH(int(rect.left + (W - fit.width()) / 2), int(rect.top + (H - fit.height()) / 2), fit.width(),
                    fit.height());
}

void DrawImageFit(QPainter& g, const QImage* image, const RectLTRB& rect)
{
    if (!image || image->isNull())
        return;
    const RectXYWH dest = FitImageRect(image->size(), rect);
    if (dest.IsEmptyArea())
        return;
    g.drawImage(dest.toQRect(), *image);
}

namespace {

// Beyond this many dashes a line is drawn solid: no screen shows the gaps, and a hostile
// coordinate must not make drawing take minutes.
constexpr long long kMaxDashes = 100000;

void addDash(QPainterPath& path, QPointF a, QPointF b)
{
    path.moveTo(a);
    path.lineTo(b);
    path.closeSubpath();
}

} // namespace

void DrawDashedLine(QPainterPath& path, int x1, int y1, int x2, int y2, int period, const DashView* view)
{
    const long long span = std::max(std::llabs((long long)x2 - x1), std::llabs((long long)y2 - y1));
    if (period <= 0 || span / period > kMaxDashes) {
        addDash(path, QPointF(x1, y1), QPointF(x2, y2));
        return;
    }
    if (span == 0)
        return;
    const long long half = period / 2;
    // Dashes start every period from the first end, measured along x (along y for a vertical
    // line); with a view, only those within [from, to] of that measure are added.
    const bool vertical = x1 == x2;
    if (!vertical && x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const long long measured = vertical ? std::llabs((long long)y2 - y1) : (long long)x2 - x1;
    double from = 0.0, to = double(measured);
    if (view) {
        const QPointF a = view->toDevice.map(QPointF(x1, y1)), b = view->toDevice.map(QPointF(x2, y2));
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        if (!std::isfinite(length))
            return;
        // Dashes under a device pixel long show as a solid line anyway.
        if (measured == 0 || length * double(period) < 2.0 * double(measured)) {
            addDash(path, QPointF(x1, y1), QPointF(x2, y2));
            return;
        }
        double t0 = 0.0, t1 = 1.0;
        if (!ClipSegment(a, b, view->area, t0, t1))
            return;
        from = t0 * double(measured);
        to = t1 * double(measured);
    }
    const long long first = std::max(0LL, (long long)std::ceil((from - double(half)) / double(period)));
    if (!vertical) {
        const float k = float(y2 - y1) / float(x2 - x1);
        const float c = float(y1) - float(x1) * k;
        for (long long x = x1 + first * period; x < x2 && double(x - x1) <= to; x += period) {
            const long long xe = std::min<long long>(x + half, x2);
            addDash(path, QPointF(double(x), double(k * float(x) + c)), QPointF(double(xe), double(k * float(xe) + c)));
        }
    } else if (y1 < y2) {
        for (long long y = y1 + first * period; y < y2 && double(y - y1) <= to; y += period)
            addDash(path, QPointF(x1, double(y)), QPointF(x1, double(std::min<long long>(y + half, y2))));
    } else {
        for (long long y = y1 - first * period; y > y2 && double(y1 - y) <= to; y -= period)
            addDash(path, QPointF(x1, double(y)), QPointF(x1, double(std::max<long long>(y - half, y2))));
    }
}

bool DrawRoundRect(int x1, int y1, int x2, int y2, int percent, QPainterPath& path)
{
    const int e = int((long long)percent * ((long long)x2 - x1) / 100);
    const int f = int((long long)percent * ((long long)y2 - y1) / 100);
    auto P = [](long long x, long long y) { return QPointF(double(x), double(y)); };
    const long long X1 = x1, Y1 = y1, X2 = x2, Y2 = y2;
    path.moveTo(P(X1 + e, Y1));
    path.lineTo(P(X2 - e, Y1));
    path.cubicTo(P(X2 - e / 2, Y1), P(X2, Y1 + f / 2), P(X2, Y1 + f));
    path.lineTo(P(X2, Y2 - f));
    path.cubicTo(P(X2, Y2 - f / 2), P(X2 - e / 2, Y2), P(X2 - e, Y2));
    path.lineTo(P(X1 + e, Y2));
    path.cubicTo(P(X1 + e / 2, Y2), P(X1, Y2 - f / 2), P(X1, Y2 - f));
    path.lineTo(P(X1, Y1 + f));
    path.cubicTo(P(X1, Y1 + f / 2), P(X1 + e / 2, Y1), P(X1 + e, Y1));
    path.closeSubpath();
    return true;
}

bool ClipSegment(QPointF a, QPointF b, const QRectF& area, double& t0, double& t1)
{
    t0 = 0.0;
    t1 = 1.0;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {a.x() - area.left(), area.right() - a.x(), a.y() - area.top(), area.bottom() - a.y()};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0.0) {
            if (q[k] < 0.0)
                return false;
            continue;
        }
        const double r = q[k] / p[k];
        if (p[k] < 0.0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1)
            return false;
    }
    return true;
}
