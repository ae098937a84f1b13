// A picture keeps the bytes it is stored with while its pixels stay as they were: saved
// again (or a copy of it saved) it is not encoded again, a changed one is encoded afresh
// and reads back changed, bytes read are written back as they were, and the bytes of a
// picture nobody holds any longer go.

#include "BaseHelpers.h"
#include "DataStream.h"
#include "noisepicture.h"
#include "streamfixtures.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using testsupport::NoisePicture;

// The record a stream of its own writes for the picture.
QByteArray Written(const QImage* image)
{
    DataStream ds;
    ds.WriteImage(image);
    return ds.ToByteArray();
}

std::unique_ptr<QImage> ReadBack(const QByteArray& record)
{
    DataStream ds(reinterpret_cast<const uint8_t*>(record.constData()), int(record.size()));
    std::unique_ptr<QImage> image;
    ds.ReadImage(image);
    return image;
}

TEST(PictureBytes, APictureAndItsCopiesAreEncodedOnceHoweverOftenSaved)
{
    const QImage picture = NoisePicture(64, 48, 1);
    const int before = PictureEncodeCount();
    const QByteArray first = Written(&picture);
    // A copy (pasted, or held by undo) shares the pixels, and with them the bytes.
    const QImage copy = picture;
    const auto held = std::make_unique<QImage>(picture);
    EXPECT_EQ(Written(&picture), first);
    EXPECT_EQ(Written(&copy), first);
    EXPECT_EQ(Written(held.get()), first);
    EXPECT_EQ(PictureEncodeCount() - before, 1);
    EXPECT_EQ(ReadBack(first)->convertToFormat(picture.format()), picture);
}

struct Change {
    const char* name;
    std::function<void(QImage&)> apply;
};

// Every way the pixels change: the next save encodes them afresh, what it wrote reads back
// changed, and a copy taken before the change still saves the picture as it was.
TEST(PictureBytes, AChangedPictureIsEncodedAfreshAndReadsBackChanged)
{
    const std::vector<Change> changes = {
        {"painter", [](QImage& p) { QPainter(&p).fillRect(10, 10, 8, 8, QColor(255, 0, 0)); }},
        {"setPixel", [](QImage& p) { p.setPixel(12, 12, qRgb(255, 0, 0)); }},
        {"bits", [](QImage& p) { reinterpret_cast<QRgb*>(p.bits())[12 * p.width() + 12] = qRgb(255, 0, 0); }},
        {"scanLine", [](QImage& p) { reinterpret_cast<QRgb*>(p.scanLine(12))[12] = qRgb(255, 0, 0); }},
        {"alpha", [](QImage& p) { SetImageAlpha(p, 128); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        QImage picture = NoisePicture(40, 30, 2);
        const QByteArray before = Written(&picture);
        const QImage earlier = picture;
        change.apply(picture);
        const int encodes = PictureEncodeCount();
        const QByteArray after = Written(&picture);
        EXPECT_EQ(PictureEncodeCount() - encodes, 1);
        EXPECT_NE(after, before);
        const std::unique_ptr<QImage> back = ReadBack(after);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->convertToFormat(picture.format()), picture);
        EXPECT_EQ(Written(&earlier), before);
    }
}

// Bytes no encoding here would give (another compression): read and written again, the
// record is the one read, byte for byte, and nothing is encoded.
TEST(PictureBytes, BytesReadAreWrittenBackByteForByte)
{
    const QImage picture = NoisePicture(50, 40, 3);
    QByteArray own;
    {
        QBuffer buffer(&own);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        writer.setQuality(100);
        writer.setText(QStringLiteral("Author"), QStringLiteral("a teacher"));
        ASSERT_TRUE(writer.write(picture));
    }
    QByteArray encodedHere;
    ImageToPngMemory(encodedHere, &picture);
    ASSERT_NE(own, encodedHere);

    const QByteArray record = fixture::cat({QByteArray(1, char(1)), fixture::blob(own)});
    const std::unique_ptr<QImage> image = ReadBack(record);
    ASSERT_TRUE(image);
    ASSERT_FALSE(image->isNull());
    const int encodes = PictureEncodeCount();
    EXPECT_EQ(Written(image.get()), record);
    // Read again from what was written: the same bytes once more.
    const std::unique_ptr<QImage> again = ReadBack(Written(image.get()));
    EXPECT_EQ(Written(again.get()), record);
    EXPECT_EQ(PictureEncodeCount(), encodes);
}

// A stream that takes only room for its pictures' bytes while its records are written
// holds, once they are filled in, what a stream that copies them at once holds; a picture
// written again refers to its first record either way.
TEST(PictureBytes, PicturesFilledInLaterGiveTheSameRecords)
{
    const QImage first = NoisePicture(30, 20, 6), second = NoisePicture(20, 30, 7);
    const UndecodedPicture kept(QByteArray("not a picture"));
    const auto write = [&](bool later) {
        DataStream ds;
        ds.SetPictureReferences(true);
        ds.SetPicturesLater(later);
        ds.WriteInt(7);
        for (const QImage* image : {&first, &second, static_cast<const QImage*>(&kept), &first})
            ds.WriteImage(image);
        ds.WriteInt(9);
        ds.FillPictures();
        return ds.ToByteArray();
    };
    const QByteArray now = write(false);
    EXPECT_EQ(write(true), now);
    DataStream back(reinterpret_cast<const uint8_t*>(now.constData()), int(now.size()));
    int32_t v = 0;
    back.ReadInt(v);
    std::unique_ptr<QImage> image;
    back.ReadImage(image);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->convertToFormat(first.format()), first);
}

// Records made while fresh pictures are only listed: a picture with no bytes kept is listed
// once, however often written, and not encoded; once it is, the records made again are
// those of a stream that encodes as it goes. Two pictures whose bytes are of one size but
// differ are two records.
TEST(PictureBytes, FreshPicturesAreListedNotEncodedAndTheRecordsMadeAgainAreWhole)
{
    const QImage kept = NoisePicture(30, 20, 8), fresh = NoisePicture(20, 30, 9);
    ASSERT_FALSE(PictureBytes(kept).isEmpty());
    const UndecodedPicture one(QByteArray("picture one")), other(QByteArray("picture two"));
    const auto write = [&](std::vector<QImage>* listed) {
        DataStream ds;
        ds.SetPictureReferences(true);
        ds.SetPicturesLater(true);
        ds.SetFreshPictures(listed);
        for (const QImage* image : {&kept, &fresh, static_cast<const QImage*>(&one), &fresh,
                                    static_cast<const QImage*>(&other)})
            ds.WriteImage(image);
        ds.FillPictures();
        return ds.ToByteArray();
    };
    const int encodes = PictureEncodeCount();
    std::vector<QImage> listed;
    write(&listed);
    EXPECT_EQ(PictureEncodeCount(), encodes);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].cacheKey(), fresh.cacheKey());

    PictureBytes(listed[0]);
    std::vector<QImage> none;
    const QByteArray again = write(&none);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(PictureEncodeCount(), encodes + 1);
    EXPECT_EQ(again, write(nullptr));
    DataStream back(reinterpret_cast<const uint8_t*>(again.constData()), int(again.size()));
    std::vector<std::unique_ptr<QImage>> read(5);
    for (auto& image : read)
        back.ReadImage(image);
    ASSERT_FALSE(back.Failed());
    ASSERT_TRUE(read[1]);
    EXPECT_EQ(read[1]->convertToFormat(fresh.format()), fresh);
    const auto* first = dynamic_cast<const UndecodedPicture*>(read[2].get());
    const auto* second = dynamic_cast<const UndecodedPicture*>(read[4].get());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Stored(), one.Stored());
    EXPECT_EQ(second->Stored(), other.Stored());
}

// The bytes go with the last picture that holds their pixels, and a picture changed in
// place lets go of the bytes of its old pixels.
TEST(PictureBytes, TheBytesOfPicturesNobodyHoldsGo)
{
    DropUnheldPictureBytes();
    const int before = KeptPictureBytesCount();
    {
        const QImage picture = NoisePicture(30, 20, 4);
        Written(&picture);
        EXPECT_EQ(KeptPictureBytesCount(), before + 1);
        QImage copy = picture;
        DropUnheldPictureBytes();
        EXPECT_EQ(KeptPictureBytesCount(), before + 1);
    }
    DropUnheldPictureBytes();
    EXPECT_EQ(KeptPictureBytesCount(), before);

    QImage changed = NoisePicture(30, 20, 5);
    Written(&changed);
    changed.setPixel(1, 1, qRgb(1, 2, 3));
    DropUnheldPictureBytes();
    EXPECT_EQ(KeptPictureBytesCount(), before);
}

} // namespace
