// Picture files taken into a lesson, every way they come in: a PNG is stored as its own
// bytes only when they hold nothing but the picture (else encoded afresh, so that no text,
// EXIF, animation frames or bytes after its end go into the lesson), and a photo with an
// EXIF orientation is stored upright, as plain pixels any reader shows upright.

#include "EditDoc.h"
#include "PictureWays.h"

#include "BaseHelpers.h"
#include "noisepicture.h"
#include "picturefixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace picturefix;

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The pictures a lesson file holds as PNGs, decoded as any reader does (no orientation).
std::vector<QImage> StoredPngs(const QByteArray& lesson)
{
    std::vector<QImage> pictures;
    for (qsizetype at = lesson.indexOf("\x89PNG\r\n\x1a\n"); at >= 0; at = lesson.indexOf("\x89PNG\r\n\x1a\n", at + 1)) {
        const qsizetype end = lesson.indexOf("IEND", at);
        if (end < 0)
            break;
        const QImage image = QImage::fromData(lesson.mid(at, end + 8 - at), "png");
        if (!image.isNull())
            pictures.push_back(image);
    }
    return pictures;
}

// The stored pictures of that size or its sides swapped.
std::vector<QImage> StoredPictures(const QByteArray& lesson, QSize size)
{
    std::vector<QImage> found;
    for (const QImage& image : StoredPngs(lesson))
        if (image.size() == size || image.size() == size.transposed())
            found.push_back(image);
    return found;
}

// The one stored picture of that size or its sides swapped.
QImage StoredPicture(const QByteArray& lesson, QSize size)
{
    const std::vector<QImage> found = StoredPictures(lesson, size);
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? QImage() : found.front();
}

class PictureFilesIn : public ::testing::Test {
protected:
    void SetUp() override { dir_ = testsupport::scratchDir(); }

    // The lesson saved after the file came in that way.
    QByteArray Taken(const PictureWay& way, const QString& file)
    {
        EditDoc doc;
        doc.NewPage(Color(255, 255, 255, 255));
        way.take(doc, file);
        const QString saved = dir_ + "/taken.inkd";
        EXPECT_TRUE(doc.SaveFile(saved));
        return FileBytes(saved);
    }

    QString dir_;
};

struct Dirt {
    std::string name;
    std::function<QByteArray(const QByteArray& png)> add;
    bool kept;
    bool comesIn = true;   // else the decoder refuses it and nothing is stored
};

TEST_F(PictureFilesIn, APngIsStoredAsItsOwnBytesOnlyWhenItHoldsNothingElse)
{
    const QImage picture = testsupport::NoisePicture(48, 32, 21);
    const QByteArray png = Encoded(picture, "png");
    // Far larger than the picture, and found in no encoding of it.
    const QByteArray words(200000, 'w');
    std::vector<Dirt> dirt = {
        {"nothing", [](const QByteArray& p) { return p; }, true},
        {"colour chunks", [](const QByteArray& p) { return AfterHeader(p, Chunk("gAMA", Be32(45455))); }, true},
        {"text", [&](const QByteArray& p) { return AfterHeader(p, Chunk("tEXt", "Comment" + QByteArray(1, '\0') + words)); },
         false},
        {"EXIF", [&](const QByteArray& p) { return BeforeEnd(p, Chunk("eXIf", ExifOrientationBlock(1) + words)); }, false},
        {"animation frames",
         [&](const QByteArray& p) {
             return BeforeEnd(AfterHeader(p, Chunk("acTL", Be32(2) + Be32(0))), Chunk("fdAT", Be32(1) + words));
         },
         false},
        {"bytes after the end", [&](const QByteArray& p) { return p + words; }, false},
    };
    // A chunk with a wrong CRC, which the decoder drops or refuses the picture for.
    for (const PngChunkKind& kind : kPngChunkKinds)
        dirt.push_back({std::string("a wrong CRC in ") + kind.type,
                        [&kind](const QByteArray& p) { return WithWrongCrc(kind.png(p), kind.type); }, false,
                        !kind.refusedWhenWrong});
    const QString file = dir_ + "/picture.png";
    for (const Dirt& d : dirt) {
        const QByteArray bytes = d.add(png);
        WriteFile(file, bytes);
        for (const PictureWay& way : PictureWays()) {
            SCOPED_TRACE(d.name + ", " + way.name);
            const QByteArray lesson = Taken(way, file);
            EXPECT_EQ(lesson.contains(bytes), d.kept);
            EXPECT_FALSE(lesson.contains(words.left(1000)));
            if (d.comesIn) {
                EXPECT_EQ(Pixels(StoredPicture(lesson, picture.size())), picture);
            } else {
                EXPECT_TRUE(StoredPictures(lesson, picture.size()).empty());
            }
        }
    }
}

TEST_F(PictureFilesIn, APhonePhotoIsStoredUprightWhicheverWayItComesIn)
{
    const QByteArray jpeg = Encoded(Quarters(64, 40), "jpeg", 95);
    const QString file = dir_ + "/photo.jpg";
    for (const Upright& upright : kUpright) {
        WriteFile(file, JpegWithOrientation(jpeg, upright.orientation));
        for (const PictureWay& way : PictureWays()) {
            SCOPED_TRACE(std::to_string(upright.orientation) + ", " + way.name);
            const QImage stored = StoredPicture(Taken(way, file), QSize(64, 40));
            EXPECT_EQ(stored.size(), upright.turned ? QSize(40, 64) : QSize(64, 40));
            EXPECT_EQ(Corners(stored), upright.corners);
        }
    }
}

} // namespace
