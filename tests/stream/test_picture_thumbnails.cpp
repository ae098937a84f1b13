// A picture file's thumbnail is decoded scaled to fit its box and shows upright as its EXIF
// orientation asks, as the picture itself does; a file is taken for a picture by its header.

#include "BaseHelpers.h"
#include "picturefixtures.h"
#include "testsupport.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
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
         [&png](int o) { return WithWrongCrc(AfterHeader(png, Chunk("eXIf", ExifOrientationBlock(o))), "eXIf"); }, true},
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
// picture may have is none, nor is an empty file or one of text.
TEST(PictureThumbnails, AFileIsAPictureByItsHeader)
{
    const QByteArray jpeg = Encoded(Quarters(64, 40), "jpeg", 90);
    const QByteArray bmp = Encoded(Quarters(64, 40), "bmp");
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
