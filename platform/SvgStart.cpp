#include "SvgStart.h"

#include <QRegularExpression>
#include <QSizeF>
#include <QStringConverter>
#include <QStringList>
#include <QXmlStreamReader>

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace {

bool Gzip(const QByteArray& bytes)
{
    return bytes.startsWith("\x1f\x8b\x08");
}

struct Inflated {
    QByteArray bytes;
    bool damaged = false;
};

// The gzip stream in bytes inflated into no more than most bytes, however much more it
// holds: its output grows as it comes, so that a small stream takes little.
Inflated Inflate(const QByteArray& bytes, qsizetype most)
{
    Inflated out;
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return {{}, true};
    // zlib counts its buffers in uInt.
    constexpr qsizetype kStep = qsizetype(1) << 30;
    qsizetype read = 0, made = 0;
    int result = Z_OK;
    while (result == Z_OK && made < most) {
        if (made == out.bytes.size())
            out.bytes.resize(std::min(most, std::max(2 * made, kSvgStartBytes)));
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData() + read));
        stream.avail_in = uInt(std::min(bytes.size() - read, kStep));
        stream.next_out = reinterpret_cast<Bytef*>(out.bytes.data() + made);
        stream.avail_out = uInt(std::min(out.bytes.size() - made, kStep));
        const uInt offered = stream.avail_in, room = stream.avail_out;
        result = inflate(&stream, Z_NO_FLUSH);
        read += offered - stream.avail_in;
        made += room - stream.avail_out;
        if (result == Z_STREAM_END && read < bytes.size())
            result = inflateReset(&stream);
    }
    inflateEnd(&stream);
    // Z_BUF_ERROR: the stream is cut short.
    out.damaged = result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR;
    out.bytes.truncate(made);
    return out;
}

// The start of the inflated stream, from no more than the first kSvgStartBytes of bytes.
QByteArray InflatedStart(const QByteArray& bytes)
{
    const Inflated start = Inflate(bytes.left(kSvgStartBytes), kSvgStartBytes);
    return start.damaged ? QByteArray() : start.bytes;
}

// Whether the text starts as markup does, after a byte order mark and white space: '<' and
// then a declaration, a comment or an element's name. No other picture format starts so.
bool StartsAsMarkup(const QByteArray& bytes)
{
    const QByteArray head = bytes.left(256);
    const auto encoding = QStringConverter::encodingForData(head, u'<');
    QStringDecoder decode(encoding.value_or(QStringConverter::Utf8));
    const QString text = decode(head);
    const QStringView rest = QStringView(text).trimmed();
    return rest.size() >= 2 && rest[0] == u'<' &&
           (rest[1] == u'?' || rest[1] == u'!' || rest[1] == u'_' || rest[1].isLetter());
}

struct Length {
    double value = 0;
    bool relative = false;   // a share of the viewBox
};

// A length as width and height give it, in Qt's reader's pixels: 90 to the inch, and points
// and picas taken as pixels, as that reader takes them on the root element. Nothing for a
// value it does not take as one.
std::optional<Length> ReadLength(QStringView text)
{
    const QRegularExpression length(
        QStringLiteral("^\\s*([-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?)\\s*(px|pt|pc|mm|cm|in|%)?\\s*$"));
    const QRegularExpressionMatch match = length.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const double value = match.capturedView(1).toDouble();
    const QStringView unit = match.capturedView(2);
    if (!std::isfinite(value))
        return std::nullopt;
    if (unit == u"%")
        return Length{value, true};
    const double inch = unit == u"in" ? 90 : unit == u"cm" ? 90 / 2.54 : unit == u"mm" ? 90 / 25.4 : 1;
    return Length{value * inch, false};
}

int Side(double pixels)
{
    return int(std::clamp(std::round(pixels), 0.0, double(INT_MAX)));
}

// As Qt's reader sizes a drawing: width and height when both are there, the viewBox's
// otherwise; a relative one a share of the viewBox's.
QSize DrawingSize(QStringView widthText, QStringView heightText, QStringView viewBoxText)
{
    // Four numbers apart by white space or commas: its size is the last two.
    std::optional<QSizeF> viewBox;
    const QRegularExpression apart(QStringLiteral("[\\s,]+"));
    if (const QStringList parts = viewBoxText.trimmed().toString().split(apart); parts.size() == 4) {
        bool wide = false, high = false;
        const QSizeF box(parts[2].toDouble(&wide), parts[3].toDouble(&high));
        if (wide && high && box.width() > 0 && box.height() > 0 && std::isfinite(box.width()) &&
            std::isfinite(box.height()))
            viewBox = box;
    }
    const std::optional<Length> width = ReadLength(widthText), height = ReadLength(heightText);
    // The reader keeps each side as a whole number; one that comes to none leaves the viewBox.
    if (!width || !height || width->value < 1 || height->value < 1) {
        if (!viewBox)
            return {};
        return QSize(Side(viewBox->width()), Side(viewBox->height()));
    }
    if ((width->relative || height->relative) && !viewBox)
        return {};
    const double w = width->relative ? std::trunc(width->value) / 100 * viewBox->width() : std::trunc(width->value);
    const double h = height->relative ? std::trunc(height->value) / 100 * viewBox->height() : std::trunc(height->value);
    return QSize(Side(w), Side(h));
}

} // namespace

SvgStart ReadSvgStart(const QByteArray& whole)
{
    SvgStart out;
    const QByteArray bytes = QByteArray::fromRawData(whole.constData(), std::min(whole.size(), kSvgStartBytes));
    QByteArray inflated;
    if (Gzip(bytes)) {
        out.markup = out.compressed = true;
        inflated = InflatedStart(bytes);
        if (!StartsAsMarkup(inflated))
            return out;
    } else if (StartsAsMarkup(bytes)) {
        out.markup = true;
    } else {
        return out;
    }
    // The reader stops at the root element's start tag: the declaration, comments and a
    // DOCTYPE before it are read, nothing after it. A start tag cut off by the limit is an
    // error, and no drawing.
    QXmlStreamReader xml(out.compressed ? inflated : bytes);
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::Invalid)
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"svg") {
            out.drawing = true;
            const QXmlStreamAttributes attributes = xml.attributes();
            out.size = DrawingSize(attributes.value(QLatin1String("width")), attributes.value(QLatin1String("height")),
                                   attributes.value(QLatin1String("viewBox")));
        }
        break;
    }
    return out;
}

std::optional<QByteArray> InflateDrawing(const QByteArray& bytes, qsizetype most)
{
    // One byte more than it may hold tells that it holds more.
    Inflated markup = Inflate(bytes, most + 1);
    if (markup.damaged || markup.bytes.size() > most)
        return std::nullopt;
    return std::move(markup.bytes);
}
