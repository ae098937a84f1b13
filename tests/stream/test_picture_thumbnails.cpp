// A picture file's thumbnail is decoded scaled to fit its box and shows upright as its EXIF
// orientation asks, as the picture itself does; a file is taken for a picture by its header.

#include "BaseHelpers.h"
#include "picturefixtures.h"
#include "testsupport.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace picturefix;

QString WriteScratch(const QString& name, const QByteArray& bytes)
{
    const QString path = testsupport::scratchDir() + "/" + name;
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    return path;
}

// The text in UTF-16, little end first.
QByteArray Utf16(const QByteArray& latin1)
{
    const QString text = QString::fromLatin1(latin1);
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

struct OrientedBytes {
    const char* name;
    std::function<QByteArray(int orientation)> bytes;
    // The orientation lies in a damaged chunk, which the decoder drops: stored as it is.
    bool damaged = false;
};

} // namespace

// Every EXIF orientation, in a JPEG as phones write it and in a PNG's eXIf chunk: the
// thumbnail fits its box with the sides the upright picture has, and shows it upright. An
// eXIf chunk whose CRC is wrong is dropped, as the decoder drops it: shown as stored.
TEST(PictureThumbnails, AThumbnailShowsUprightAsItsOrientationAsks)
{
    const QImage quarters = Quarters(64, 40);
    const QByteArray jpeg = Encoded(quarters, "jpeg", 95), png = Encoded(quarters, "png");
    const std::vector<OrientedBytes> files = {
        {"JPEG", [&jpeg](int o) { return JpegWithOrientation(jpeg, o); }},
        {"PNG", [&png](int o) { return AfterHeader(png, Chunk("eXIf", ExifOrientationBlock(o, o % 2 == 0))); }},
        {"PNG, its eXIf chunk's CRC wrong",
         [&png](int o) { return WithWrongCrc(AfterHeader(png, Chunk("eXIf", ExifOrientationBlock(o))), "eXIf"); },
         true},
    };
    for (const OrientedBytes& file : files) {
        for (const Upright& asked : kUpright) {
            SCOPED_TRACE(std::string(file.name) + " " + std::to_string(asked.orientation));
            const Upright& upright = file.damaged ? kUpright[0] : asked;
            const QString path = WriteScratch(QStringLiteral("oriented"), file.bytes(asked.orientation));
            const QImage thumbnail = LoadThumbnailFromFile(path, QSize(32, 32));
            EXPECT_EQ(thumbnail.size(), upright.turned ? QSize(20, 32) : QSize(32, 20));
            EXPECT_EQ(Corners(thumbnail), upright.corners);
            // A box wider than the picture: its full height, never larger than it is.
            const QImage tall = LoadThumbnailFromFile(path, QSize(200, 32));
            EXPECT_EQ(tall.size(), upright.turned ? QSize(20, 32) : QSize(51, 32));
            const QImage whole = LoadThumbnailFromFile(path, QSize(500, 500));
            EXPECT_EQ(whole.size(), upright.turned ? QSize(40, 64) : QSize(64, 40));
            EXPECT_EQ(Corners(whole), upright.corners);
        }
    }
}

// Whether a file is a picture is read from its header: one damaged after it is a picture
// that decodes to nothing (and gives no thumbnail); one that announces more pixels than any
// picture may have is none, nor is an empty file or one of text. A drawing's header is its
// start up to its root element, read from the first 64 KiB (of a compressed one, inflated):
// markup whose root is no svg, or lies further, is no picture.
TEST(PictureThumbnails, AFileIsAPictureByItsHeader)
{
    const QByteArray jpeg = Encoded(Quarters(64, 40), "jpeg", 90);
    const QByteArray bmp = Encoded(Quarters(64, 40), "bmp");
    const QByteArray sized = "width=\"64\" height=\"40\"";
    const QByteArray drawing = QuartersDrawing(sized);
    const QByteArray prologue = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- drawn by hand -->\n"
                                "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
                                "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n";
    const QByteArray farComment = "<!--" + QByteArray(70 * 1024, 'x') + "-->\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        bool picture;
        bool decodes;
    } cases[] = {
        {"a PNG", Encoded(Quarters(64, 40), "png"), true, true},
        {"a JPEG", jpeg, true, true},
        {"a BMP", bmp, true, true},
        {"a PNG damaged after its header", PngDamagedAfterHeader(6000, 6000), true, false},
        {"a JPEG without its scan", JpegWithoutScan(jpeg), true, false},
        {"a PNG announcing 10^10 pixels", PngDamagedAfterHeader(100000, 100000), false, false},
        {"an empty file", {}, false, false},
        {"text", "no picture at all", false, false},
        {"a drawing", drawing, true, true},
        {"a drawing after a declaration, a comment and a DOCTYPE", QuartersDrawing(sized, prologue), true, true},
        {"a drawing behind a byte order mark and white space", "\xef\xbb\xbf \n\t" + drawing, true, true},
        {"a drawing in UTF-16", "\xff\xfe" + Utf16(drawing), true, true},
        {"a compressed drawing", Gzipped(drawing), true, true},
        {"a drawing cut off after its root element", CutAfterRoot(drawing), true, false},
        {"a drawing announcing 10^10 pixels, cut off",
         CutAfterRoot(QuartersDrawing("width=\"100000\" height=\"100000\"")), false, false},
        {"a drawing whose viewBox announces 10^10 pixels, cut off",
         CutAfterRoot(QuartersDrawing("width=\"100%\" height=\"100%\" viewBox=\"0 0 100000 100000\"")), false, false},
        {"a compressed drawing announcing 10^10 pixels, cut off",
         Gzipped(CutAfterRoot(QuartersDrawing("width=\"100000\" height=\"100000\""))), false, false},
        {"markup whose root is no svg", "<?xml version=\"1.0\"?>\n<html><svg width=\"64\" height=\"40\"/></html>\n",
         false, false},
        {"a drawing whose root lies past the first 64 KiB", QuartersDrawing(sized, farComment), false, false},
        {"a drawing after 70 KiB of white space", QByteArray(70 * 1024, ' ') + drawing, false, false},
        {"a compressed file that is no drawing", Gzipped("no picture at all"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteScratch(QStringLiteral("file"), c.bytes);
        EXPECT_EQ(IsImageFile(path), c.picture);
        EXPECT_EQ(LoadImageFromFile(path) != nullptr, c.decodes);
        EXPECT_EQ(!LoadThumbnailFromFile(path, QSize(32, 32)).isNull(), c.decodes);
    }
    EXPECT_FALSE(IsImageFile(testsupport::scratchDir() + "/none.png"));
}

// A drawing's size is read from its start as its reader sizes it, from its width and height
// in any unit, or its viewBox where they are missing or relative: the start of each, its body
// cut off, announces the pixels the whole drawing decodes to.
TEST(PictureThumbnails, ADrawingsSizeIsReadFromItsStart)
{
    for (const char* root : {"width=\"64\" height=\"40\"", "width=\"64px\" height=\" 40px \"",
                             "width=\"2in\" height=\"1.5in\"", "width=\"5cm\" height=\"3cm\"",
                             "width=\"50mm\" height=\"31.5mm\"", "width=\"48pt\" height=\"30pt\"",
                             "width=\"4pc\" height=\"3pc\"", "width=\"6.4e1\" height=\"4E1\"",
                             "viewBox=\"0 0 64 40\"", "width=\"128\" viewBox=\"0,0,64,40\"",
                             "width=\"50%\" height=\"100%\" viewBox=\" 0 0  64\t40 \"",
                             "width=\"128\" height=\"75%\" viewBox=\"0 0 64 40\""}) {
        SCOPED_TRACE(root);
        const QByteArray drawing = QuartersDrawing(root);
        const auto whole = LoadImageFromFile(WriteScratch(QStringLiteral("drawing.svg"), drawing));
        ASSERT_TRUE(whole);
        ASSERT_FALSE(whole->isNull());
        const QString cut = WriteScratch(QStringLiteral("cut.svg"), CutAfterRoot(drawing));
        ASSERT_TRUE(IsImageFile(cut));
        EXPECT_EQ(PictureFilePixels(cut), int64_t(whole->width()) * whole->height());
        EXPECT_EQ(PicturePixels(Gzipped(CutAfterRoot(drawing))), int64_t(whole->width()) * whole->height());
    }
}

// A drawing's thumbnail fills its box with the drawing's shape, larger than the drawing's
// own size too: it is drawn at that size, not enlarged from a small picture.
TEST(PictureThumbnails, ADrawingsThumbnailFillsItsBox)
{
    for (const QByteArray& bytes : {QuartersDrawing(), Gzipped(QuartersDrawing())}) {
        const QString path = WriteScratch(QStringLiteral("drawing"), bytes);
        const QImage small = LoadThumbnailFromFile(path, QSize(32, 32));
        EXPECT_EQ(small.size(), QSize(32, 20));
        EXPECT_EQ(Corners(small), "RGBW");
        EXPECT_EQ(LoadThumbnailFromFile(path, QSize(200, 32)).size(), QSize(51, 32));
        const QImage large = LoadThumbnailFromFile(path, QSize(500, 500));
        EXPECT_EQ(large.size(), QSize(500, 313));
        EXPECT_EQ(Corners(large), "RGBW");
        // A sharp edge between the quarters, one pixel wide at most, as no enlarged picture has.
        const int edge = large.width() / 2;
        EXPECT_EQ(large.pixelColor(edge - 2, 10), QColor(Qt::red));
        EXPECT_EQ(large.pixelColor(edge + 1, 10), QColor(Qt::green));
    }
}

namespace {

// The drawing, a comment after it making its markup that many bytes.
QByteArray DrawingOf(qsizetype bytes, const QByteArray& root = "width=\"64\" height=\"40\"")
{
    const QByteArray drawing = QuartersDrawing(root);
    return drawing + "<!--" + QByteArray(bytes - drawing.size() - 7, 'x') + "-->";
}

} // namespace

// A drawing's markup (of a compressed one, inflated) may hold no more than a drawing may: one
// with more is refused by its decode, its thumbnail's and a lesson's stored bytes alike, and
// a compressed one is inflated no further to tell; a plain one is no picture at all. Its
// members after the first are read, as Qt's reader reads them.
TEST(PictureThumbnails, ADrawingOfMoreMarkupThanADrawingMayHoldIsRefused)
{
    constexpr qsizetype kCap = 100 * 1024;
    SetMaxDrawingBytesForTests(kCap);
    const QByteArray drawing = QuartersDrawing();
    const qsizetype half = drawing.size() / 2;
    struct Case {
        const char* name;
        QByteArray bytes;
        bool picture;
        bool decodes;
        PictureCost cost;
    } cases[] = {
        {"a drawing at the limit", DrawingOf(kCap), true, true, PictureCost::Quick},
        {"a drawing past it", DrawingOf(kCap + 1), false, false, PictureCost::Refused},
        {"a compressed drawing at the limit", Gzipped(DrawingOf(kCap)), true, true, PictureCost::Quick},
        {"a compressed drawing past it", Gzipped(DrawingOf(kCap + 1)), true, false, PictureCost::Quick},
        {"a compressed drawing a hundred times past it", Gzipped(DrawingOf(100 * kCap)), true, false,
         PictureCost::Long},
        {"a compressed drawing in two members", Gzipped(drawing.left(half)) + Gzipped(drawing.mid(half)), true,
         true, PictureCost::Quick},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteScratch(QStringLiteral("drawing"), c.bytes);
        EXPECT_EQ(IsImageFile(path), c.picture);
        EXPECT_EQ(PictureFileCost(path), c.cost);
        const std::unique_ptr<QImage> image = LoadImageFromFile(path);
        EXPECT_EQ(image != nullptr, c.decodes);
        if (image)
            EXPECT_EQ(Corners(*image), "RGBW");
        EXPECT_EQ(!LoadThumbnailFromFile(path, QSize(32, 32)).isNull(), c.decodes);
        const std::unique_ptr<QImage> stored =
            ImageFromMemory(reinterpret_cast<const uint8_t*>(c.bytes.constData()), int(c.bytes.size()));
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(!stored->isNull(), c.decodes);
    }
    SetMaxDrawingBytesForTests(0);
}

// What a picture costs to decode is read from its header: a bitmap's by its pixels, a
// drawing's by them and its markup, which takes the time whatever its size. A compressed
// drawing's is what it inflates to, however small its file.
TEST(PictureThumbnails, APicturesCostIsItsPixelsAndADrawingsItsMarkupToo)
{
    const QByteArray large = "width=\"4000\" height=\"3000\"";
    struct Case {
        const char* name;
        QByteArray bytes;
        PictureCost cost;
    } cases[] = {
        {"a small PNG", Encoded(Quarters(64, 40), "png"), PictureCost::Quick},
        {"a PNG of more pixels than decode in a moment", PngDamagedAfterHeader(2048, 1025), PictureCost::Long},
        {"a PNG announcing 10^10 pixels", PngDamagedAfterHeader(100000, 100000), PictureCost::Refused},
        {"a small drawing", QuartersDrawing(), PictureCost::Quick},
        {"a small compressed drawing", Gzipped(QuartersDrawing()), PictureCost::Quick},
        {"a drawing of as much markup as decodes in a moment", DrawingOf(kQuickDrawingBytes), PictureCost::Quick},
        {"a drawing of more", DrawingOf(kQuickDrawingBytes + 1), PictureCost::Long},
        {"a compressed drawing of as much", Gzipped(DrawingOf(kQuickDrawingBytes)), PictureCost::Quick},
        {"a compressed drawing of more", Gzipped(DrawingOf(kQuickDrawingBytes + 1)), PictureCost::Long},
        {"a small drawing of many pixels", QuartersDrawing(large), PictureCost::Long},
        {"a small drawing whose start tells no size", QuartersDrawing(""), PictureCost::Long},
        {"a drawing announcing 10^10 pixels", QuartersDrawing("width=\"100000\" height=\"100000\""),
         PictureCost::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PictureFileCost(WriteScratch(QStringLiteral("picture"), c.bytes)), c.cost);
    }
}
