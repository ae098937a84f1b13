/*
 * Builds single-file OpenDocument presentations and text documents with one embedded picture per
 * slide or page. Each builder writes the shared head, then its own styles and page layout, then
 * one page or paragraph for each picture that loads. Pictures that do not load are skipped, and
 * the count written goes out through an optional pointer. Slide frames come from SlidePlacement in
 * points and are written in centimetres by Pt. Text-page frames are sized directly in centimetres.
 */
#include "FlatOdf.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace {

// The documents carry an (empty) styles part: without one the suite lays the pages out
// at its own default size.
const char* const kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
    " xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\""
    " xmlns:xlink=\"http://www.w3.org/1999/xlink\" office:version=\"1.2\"";

// A length in points, written in centimetres (the office suite reads page sizes only so).
QByteArray Pt(double v)
{
    // A point is 2.54/72 cm, so the slide's 720 pt width becomes "25.4000cm" and its 540 pt height
    // becomes "19.0500cm".
    return QByteArray::number(v * 2.54 / 72.0, 'f', 4) + "cm";
}

// The picture's size and its bytes; false when it does not load as a picture.
bool ReadPicture(const QString& path, QSize& size, QByteArray& bytes)
{
    QImageReader reader(path);
    size = reader.size();
    // An unknown or unreadable format gives an invalid size, which isEmpty also rejects, so both
    // cases fail here before the file is read.
    if (!reader.canRead() || size.isEmpty())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The file's own encoded bytes are embedded as they are, with no decoding and re-encoding; an
    // empty file is rejected.
    bytes = f.readAll();
    return !bytes.isEmpty();
}

QByteArray ImageElement(const QByteArray& bytes)
{
    return "<draw:image><office:binary-data>" + bytes.toBase64() + "</office:binary-data></draw:image>";
}

} // namespace

QRectF SlidePlacement(QSize picture)
{
    // A zero or invalid size gets a null rectangle rather than a division by zero.
    if (picture.isEmpty())
        return {};
    const double w = picture.width();
    const double h = picture.height();
    const double kx = w / kSlideWidth;
    const double ky = h / kSlideHeight;
    // For a 1600 x 900 picture, kx is 2.222 and ky is 1.667, so it spans the full 720 width with
    // height 405 at y 67.5. For a 600 x 800 picture, ky is 1.481, so it spans the full 540 height
    // with width 405 at x 157.5.
    if (ky <= kx)
        return {0.0, 270.0 - h / (2.0 * kx), kSlideWidth, h / kx};
    return {360.0 - w / (2.0 * ky), 0.0, w / ky, kSlideHeight};
}

QByteArray FlatPresentation(const QStringList& pictures, int* slides)
{
    QByteArray out(kHead);
    out += " office:mimetype=\"application/vnd.oasis.opendocument.presentation\">\n"
           "<office:styles/><office:automatic-styles><style:page-layout style:name=\"PM1\"><style:page-layout-properties"
           " fo:margin-top=\"0cm\" fo:margin-bottom=\"0cm\" fo:margin-left=\"0cm\" fo:margin-right=\"0cm\""
           " fo:page-width=\"" + Pt(kSlideWidth) + "\" fo:page-height=\"" + Pt(kSlideHeight) +
           "\" style:print-orientation=\"landscape\"/></style:page-layout></office:automatic-styles>\n"
           "<office:master-styles><style:master-page style:name=\"Default\" style:page-layout-name=\"PM1\"/>"
           "</office:master-styles>\n<office:body><office:presentation>\n";
    // Counts only pictures that loaded, so the slide names stay consecutive from page1 even when
    // some pictures are skipped.
    int n = 0;
    for (const QString& path : pictures) {
        QSize size;
        QByteArray bytes;
        if (!ReadPicture(path, size, bytes))
            continue;
        ++n;
        const QRectF at = SlidePlacement(size);
        out += "<draw:page draw:name=\"page" + QByteArray::number(n) + "\" draw:master-page-name=\"Default\">"
               "<draw:frame svg:x=\"" + Pt(at.x()) + "\" svg:y=\"" + Pt(at.y()) + "\" svg:width=\"" + Pt(at.width()) +
               "\" svg:height=\"" + Pt(at.height()) + "\">" + ImageElement(bytes) + "</draw:frame></draw:page>\n";
    }
    out += "</office:presentation></office:body></office:document>\n";
    if (slides)
        *slides = n;
    return out;
}

QByteArray FlatTextDocument(const QStringList& pictures, int* pages)
{
    // A4 with 2 cm margins: 17 cm of text width, 25.7 cm of text height.
    constexpr double kWidthCm = 17.0;
    constexpr double kHeightCm = 25.7;
    QByteArray out(kHead);
    out += " office:mimetype=\"application/vnd.oasis.opendocument.text\">\n"
           "<office:styles/><office:automatic-styles>"
           "<style:style style:name=\"P1\" style:family=\"paragraph\"><style:paragraph-properties"
           " fo:margin-top=\"0cm\" fo:margin-bottom=\"0cm\"/></style:style>"
           "<style:style style:name=\"P2\" style:family=\"paragraph\"><style:paragraph-properties"
           " fo:margin-top=\"0cm\" fo:margin-bottom=\"0cm\" fo:break-before=\"page\"/></style:style>"
           "<style:page-layout style:name=\"pm1\"><style:page-layout-properties fo:page-width=\"21cm\""
           " fo:page-height=\"29.7cm\" fo:margin-top=\"2cm\" fo:margin-bottom=\"2cm\" fo:margin-left=\"2cm\""
           " fo:margin-right=\"2cm\"/></style:page-layout></office:automatic-styles>\n"
           "<office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\"/>"
           "</office:master-styles>\n<office:body><office:text>\n";
    int n = 0;
    for (const QString& path : pictures) {
        QSize size;
        QByteArray bytes;
        if (!ReadPicture(path, size, bytes))
            continue;
        double w = kWidthCm;
        // The height follows the picture's aspect at full text width. For 1000 x 2000 that is 34
        // cm, so the tall case below scales the width to 12.85 cm and the height to 25.7 cm.
        double h = kWidthCm * size.height() / size.width();
        if (h > kHeightCm) {   // a tall picture keeps to its page
            w *= kHeightCm / h;
            h = kHeightCm;
        }
        // Only the first paragraph uses P1, which has no page break; every later one uses P2,
        // which breaks before it. This puts each picture on its own page with no blank first page.
        out += QByteArray("<text:p text:style-name=\"") + (n == 0 ? "P1" : "P2") + "\">"
               "<draw:frame draw:name=\"page" + QByteArray::number(n + 1) + "\" text:anchor-type=\"as-char\""
               " svg:width=\"" + QByteArray::number(w, 'f', 3) + "cm\" svg:height=\"" + QByteArray::number(h, 'f', 3) +
               "cm\">" + ImageElement(bytes) + "</draw:frame></text:p>\n";
        // Incremented after the paragraph is written, so the frame names also start at page1, and
        // n ends as the number of pictures written.
        ++n;
    }
    out += "</office:text></office:body></office:document>\n";
    if (pages)
        *pages = n;
    return out;
}
