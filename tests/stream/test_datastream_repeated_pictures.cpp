// A picture stored many times over in one stream (a recording holds its pages again, with
// their pictures) is encoded once when written and decoded and counted once when read.
#include "DataStream.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

QByteArray Contents(const DataStream& s)
{
    return QByteArray(reinterpret_cast<const char*>(s.GetBuffer()), s.GetLength());
}

// 16.7 M pixels: 31 of them would pass what one stream's pictures may take together.
QImage LargePicture(QRgb colour)
{
    QImage picture(4096, 4096, QImage::Format_ARGB32);
    picture.fill(colour);
    picture.setPixel(7, 9, qRgba(1, 2, 3, 255));
    return picture;
}

TEST(DataStreamRepeatedPictures, APictureStoredAgainIsReadWithinTheBudgetAndSharesItsPixels)
{
    const QImage picture = LargePicture(qRgba(10, 200, 30, 255));
    constexpr int kCopies = 40;
    static_assert(int64_t(kCopies) * 4096 * 4096 > kMaxStreamPicturePixels);
    DataStream s;
    for (int i = 0; i < kCopies; ++i) {
        const QImage copy = picture;   // the same pixels, as the clones of a page hold them
        s.WriteImage(&copy).WriteInt(i);
    }
    ASSERT_FALSE(s.WriteFailed());
    // Every copy is the same record byte for byte.
    const QByteArray all = Contents(s);
    const int record = all.size() / kCopies;
    ASSERT_EQ(all.size() % kCopies, 0);
    for (int i = 1; i < kCopies; ++i)
        EXPECT_EQ(all.mid(i * record, record - 4), all.left(record - 4)) << i;

    std::vector<std::unique_ptr<QImage>> read(kCopies);
    for (int i = 0; i < kCopies; ++i) {
        int32_t index = -1;
        s.ReadImage(read[size_t(i)]).ReadInt(index);
        ASSERT_FALSE(s.Failed()) << "copy " << i;
        ASSERT_NE(read[size_t(i)], nullptr);
        EXPECT_EQ(index, i);
    }
    EXPECT_EQ(read.front()->convertToFormat(QImage::Format_ARGB32), picture);
    for (const auto& image : read)
        EXPECT_EQ(image->cacheKey(), read.front()->cacheKey());   // one decoded picture
}

TEST(DataStreamRepeatedPictures, PicturesThatDifferInOnePixelAreTwo)
{
    QImage one(16, 16, QImage::Format_ARGB32);
    one.fill(qRgba(10, 200, 30, 255));
    QImage two = one.copy();
    two.setPixel(3, 3, qRgba(0, 0, 0, 255));
    DataStream s;
    s.WriteImage(&one).WriteImage(&two).WriteImage(&one);
    std::unique_ptr<QImage> a, b, c;
    s.ReadImage(a).ReadImage(b).ReadImage(c);
    ASSERT_FALSE(s.Failed());
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->convertToFormat(QImage::Format_ARGB32), one);
    EXPECT_EQ(b->convertToFormat(QImage::Format_ARGB32), two);
    EXPECT_EQ(c->convertToFormat(QImage::Format_ARGB32), one);
    EXPECT_NE(a->cacheKey(), b->cacheKey());
    EXPECT_EQ(a->cacheKey(), c->cacheKey());
}

TEST(DataStreamRepeatedPictures, UndecodedBytesStoredAgainStayUndecodedAndAreCounted)
{
    DataStream s;
    for (int i = 0; i < 3; ++i)
        s.WriteByte(1).WriteBlob(reinterpret_cast<const uint8_t*>("not an image"), 12);
    std::unique_ptr<QImage> image;
    for (int i = 0; i < 3; ++i) {
        s.ReadImage(image);
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->isNull());
        ASSERT_NE(dynamic_cast<UndecodedPicture*>(image.get()), nullptr);
        EXPECT_EQ(dynamic_cast<UndecodedPicture*>(image.get())->Stored(), QByteArray("not an image"));
    }
    EXPECT_EQ(s.UndecodedPictures(), 3);
    EXPECT_FALSE(s.Failed());
}

TEST(DataStreamRepeatedPictures, AClearedStreamWritesThePictureAfresh)
{
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(qRgba(200, 10, 10, 255));
    DataStream s;
    s.WriteInt(1).WriteImage(&picture);
    const QByteArray first = Contents(s).mid(4);
    s.Clear();
    s.WriteImage(&picture);
    EXPECT_EQ(Contents(s), first);
    std::unique_ptr<QImage> back;
    s.ReadImage(back);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->convertToFormat(QImage::Format_ARGB32), picture);
}

} // namespace
