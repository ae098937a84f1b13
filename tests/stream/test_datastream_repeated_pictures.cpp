// A picture stored many times over in one stream (a recording holds its pages again, with
// their pictures) is encoded once when written and decoded and counted once when read; a
// stream that may refer back holds its bytes once.
#include "BaseHelpers.h"
#include "DataStream.h"
#include "streamfixtures.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Copies exactly GetLength bytes from the stream's buffer, so two streams can be compared byte for
// byte, whether they were just written or are about to be read.
QByteArray Contents(const DataStream& s)
{
    return QByteArray(reinterpret_cast<const char*>(s.GetBuffer()), s.GetLength());
}

// The picture written count times, each copy followed by its index.
void WriteCopies(DataStream& s, const QImage& picture, int count)
{
    for (int i = 0; i < count; ++i) {
        const QImage copy = picture;   // the same pixels, as the clones of a page hold them
        // The index after each picture lets ReadCopies check that every picture record ends
        // exactly where the next begins.
        s.WriteImage(&copy).WriteInt(i);
    }
}

// What WriteCopies wrote, read back: every copy in its place, all one decoded picture.
void ReadCopies(DataStream& s, int count, std::vector<std::unique_ptr<QImage>>& read)
{
    // One owning slot per copy; ReadImage fills or replaces each.
    read.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        int32_t index = -1;
        // If a picture record were read with the wrong length, the index after it would come out
        // wrong or the stream would fail.
        s.ReadImage(read[size_t(i)]).ReadInt(index);
        ASSERT_FALSE(s.Failed()) << "copy " << i;
        ASSERT_NE(read[size_t(i)], nullptr);
        EXPECT_EQ(index, i);
        // QImage copies that share pixel data report the same cacheKey, so equal keys show each
        // slot holds the first decoded picture rather than a separate decode.
        EXPECT_EQ(read[size_t(i)]->cacheKey(), read.front()->cacheKey());   // one decoded picture
    }
}

// 16.7 M pixels: 31 of them would pass what one stream's pictures may take together.
QImage LargePicture(QRgb colour)
{
    // 4096 x 4096 = 16,777,216 pixels, 64 MiB in ARGB32.
    QImage picture(4096, 4096, QImage::Format_ARGB32);
    picture.fill(colour);
    // One pixel unlike the fill, so the final comparison also checks that pixels land in place,
    // not just the colour.
    picture.setPixel(7, 9, qRgba(1, 2, 3, 255));
    return picture;
}

TEST(DataStreamRepeatedPictures, APictureStoredAgainIsReadWithinTheBudgetAndSharesItsPixels)
{
    const QImage picture = LargePicture(qRgba(10, 200, 30, 255));
    constexpr int kCopies = 40;
    // 40 x 16,777,216 = 671,088,640 pixels in all, more than the limit, so reading every copy
    // succeeds only if a repeat is neither decoded nor counted again.
    static_assert(int64_t(kCopies) * 4096 * 4096 > kMaxStreamPicturePixels);
    DataStream s;
    WriteCopies(s, picture, kCopies);
    ASSERT_FALSE(s.WriteFailed());
    // Every copy is the same record byte for byte.
    const QByteArray all = Contents(s);
    // Without references every copy is a full record of equal size; the last 4 bytes of each hold
    // its index, so they are left out of the comparison.
    const int record = all.size() / kCopies;
    ASSERT_EQ(all.size() % kCopies, 0);
    for (int i = 1; i < kCopies; ++i)
        EXPECT_EQ(all.mid(i * record, record - 4), all.left(record - 4)) << i;

    std::vector<std::unique_ptr<QImage>> read;
    ASSERT_NO_FATAL_FAILURE(ReadCopies(s, kCopies, read));
    // The decoded picture is converted before comparing, so only its pixels must match, whatever
    // format the reader returns.
    EXPECT_EQ(read.front()->convertToFormat(QImage::Format_ARGB32), picture);
}

TEST(DataStreamRepeatedPictures, PicturesThatDifferInOnePixelAreTwo)
{
    QImage one(16, 16, QImage::Format_ARGB32);
    one.fill(qRgba(10, 200, 30, 255));
    QImage two = one.copy();
    // two has the same size and fill as one and differs only at (3, 3).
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
    // Distinct keys for one and two, equal keys for the first and third: the repeat of one is
    // shared, the near-twin is not.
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
        // The reader still returns an object: a null picture of type UndecodedPicture that keeps
        // the stored bytes.
        EXPECT_TRUE(image->isNull());
        ASSERT_NE(dynamic_cast<UndecodedPicture*>(image.get()), nullptr);
        EXPECT_EQ(dynamic_cast<UndecodedPicture*>(image.get())->Stored(), QByteArray("not an image"));
    }
    // Each of the three reads is counted, though all three hold the same bytes.
    EXPECT_EQ(s.UndecodedPictures(), 3);
    EXPECT_FALSE(s.Failed());
}

TEST(DataStreamRepeatedPictures, AClearedStreamWritesThePictureAfresh)
{
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(qRgba(200, 10, 10, 255));
    DataStream s;
    s.WriteInt(1).WriteImage(&picture);
    // The leading int puts the picture at offset 4; mid(4) leaves just its record.
    const QByteArray first = Contents(s).mid(4);
    s.Clear();
    s.WriteImage(&picture);
    // After Clear the same picture is written as a full record again, byte for byte like the
    // first, so nothing written before the Clear is reused.
    EXPECT_EQ(Contents(s), first);
    std::unique_ptr<QImage> back;
    // The read gives back the record written after Clear.
    s.ReadImage(back);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->convertToFormat(QImage::Format_ARGB32), picture);
}

// A picture of the bytes that a PNG encoder cannot shrink much.
QImage Noise(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    // Fixed seed: every call with the same size produces the same pixels.
    uint32_t state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A linear congruential step with 32-bit wraparound; each channel takes a different
            // byte of the new state.
            state = state * 1664525u + 1013904223u;
            picture.setPixel(x, y, qRgb(int(state >> 24), int(state >> 16) & 0xFF, int(state >> 8) & 0xFF));
        }
    return picture;
}

TEST(DataStreamPictureReferences, APictureWrittenAgainRefersToItsFirstRecord)
{
    const QImage picture = Noise(64, 48);
    constexpr int kCopies = 20;
    DataStream one;
    // A stream holding the picture alone gives the length of one full record.
    one.WriteImage(&picture);
    DataStream s;
    s.SetPictureReferences(true);
    WriteCopies(s, picture, kCopies);
    ASSERT_FALSE(s.WriteFailed());
    // The bytes once, then a flag 3 and the distance back to the first record each time.
    const QByteArray all = Contents(s);
    const int first = one.GetLength();
    // One full record plus 4 bytes for index 0, then 19 times a 5-byte reference and a 4-byte
    // index.
    ASSERT_EQ(all.size(), first + 4 + (kCopies - 1) * (5 + 4));
    for (int i = 1; i < kCopies; ++i) {
        // The reference for copy i starts at first + 4 + (i - 1) * 9, and its distance equals that
        // offset, so it reaches offset 0: for i = 1 it sits at first + 4 and reaches back first +
        // 4 bytes.
        const int at = first + 4 + (i - 1) * 9;
        EXPECT_EQ(all.mid(at, 5), fixture::cat({QByteArray(1, char(3)), fixture::le32(uint32_t(at))})) << i;
    }

    std::vector<std::unique_ptr<QImage>> read;
    ASSERT_NO_FATAL_FAILURE(ReadCopies(s, kCopies, read));
    EXPECT_EQ(read.front()->convertToFormat(QImage::Format_RGB32), picture);
}

TEST(DataStreamPictureReferences, AnUndecodedPictureIsReferredToAndKeepsItsBytes)
{
    const UndecodedPicture stored(QByteArray("not an image"));
    DataStream s;
    s.SetPictureReferences(true);
    const UndecodedPicture again = stored;   // a page's clone shares the bytes
    s.WriteImage(&stored).WriteImage(&again);
    // 1 flag + 4 length + 12 bytes for the first record, then a 5-byte reference for the copy.
    EXPECT_EQ(s.GetLength(), 1 + 4 + 12 + 5);
    std::unique_ptr<QImage> a, b;
    s.ReadImage(a).ReadImage(b);
    ASSERT_FALSE(s.Failed());
    for (const auto* image : {a.get(), b.get()}) {
        const auto* undecoded = dynamic_cast<const UndecodedPicture*>(image);
        ASSERT_NE(undecoded, nullptr);
        EXPECT_EQ(undecoded->Stored(), QByteArray("not an image"));
    }
    // Both reads are counted, although the bytes are stored once.
    EXPECT_EQ(s.UndecodedPictures(), 2);
}

TEST(DataStreamPictureReferences, AReferenceLeadsOnlyToAPictureRecordReadWhole)
{
    QImage small(4, 4, QImage::Format_ARGB32);
    small.fill(qRgba(1, 2, 3, 255));
    DataStream png;
    png.WriteImage(&small);
    const QByteArray picture = Contents(png);   // flag 1, length, bytes
    const QByteArray three(1, char(3));
    // A reference is flag 3 followed by a 32-bit distance measured back from the flag to the
    // record it names.
    auto ref = [&](uint32_t back) { return three + fixture::le32(back); };
    const int size = int(picture.size());
    // pictures(n) reads n picture records, leaving the stream at the reference under test.
    auto pictures = [](int n) {
        return [n](DataStream& s) {
            std::unique_ptr<QImage> image;
            for (int i = 0; i < n; ++i)
                s.ReadImage(image);
        };
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        std::function<void(DataStream&)> before;   // reads what comes before the reference
    };
    // The picture sits at offset 0 and the reference at offset size, so ref(size) would be valid:
    // ref(0) names the reference itself, ref(size + 1) lands before offset 0, ref(size - 6) lands
    // at offset 6 inside the picture's bytes, and ref(size - 1) lands at offset 1, the length
    // field after the flag.
    const Case cases[] = {
        {"first in the stream", ref(0), pictures(0)},
        {"to itself", picture + ref(0), pictures(1)},
        {"before the stream", picture + ref(uint32_t(size) + 1), pictures(1)},
        {"far before the stream", picture + ref(0xFFFFFFFFu), pictures(1)},
        {"into the picture's bytes", picture + ref(uint32_t(size) - 6), pictures(1)},
        {"to the picture's length", picture + ref(uint32_t(size) - 1), pictures(1)},
        {"to a record that is no picture", fixture::le32(1) + picture + ref(uint32_t(size) + 4),
         [&](DataStream& s) {
             // The int fills offsets 0 to 3, the picture follows, and the reference at size + 4
             // reaches back size + 4 to offset 0: the int.
             int32_t v = 0;
             s.ReadInt(v);
             pictures(1)(s);
         }},
        {"to a picture read as other bytes", picture + picture + ref(2 * uint32_t(size)),
         [&](DataStream& s) {
             // The first record is read as a byte and a blob rather than as a picture, so a
             // reference back 2 * size to offset 0 names bytes never read as a picture record.
             uint8_t flag = 0;
             QByteArray bytes;
             s.ReadByte(flag).ReadBlob(bytes);
             pictures(1)(s);
         }},
        {"to a reference", picture + ref(uint32_t(size)) + ref(5), pictures(2)},
        {"into a repeated picture's bytes", picture + picture + ref(uint32_t(size) - 6), pictures(2)},
        {"to a repeated picture's length", picture + picture + ref(uint32_t(size) - 1), pictures(2)},
        {"cut short", picture + three + fixture::le32(uint32_t(size)).left(3), pictures(1)},
    };
    // In the "to a reference" case the first reference, at offset size, validly names the picture,
    // and ref(5) then names that reference; with two pictures, size - 6 and size - 1 land at
    // offsets size + 6 and size + 1 inside the second copy.
    for (const Case& c : cases) {
        DataStream s(reinterpret_cast<const uint8_t*>(c.bytes.constData()), int(c.bytes.size()));
        c.before(s);
        ASSERT_FALSE(s.Failed()) << c.what;
        // Starts non-null, so the check below shows that the failed read resets it to nullptr.
        std::unique_ptr<QImage> image = std::make_unique<QImage>();
        s.ReadImage(image);
        EXPECT_TRUE(s.Failed()) << c.what;
        EXPECT_EQ(image, nullptr) << c.what;
    }
}

// Two pictures of one content that are not one object: a photo opened under two names, two
// copies of an undecoded picture's bytes, an undecoded picture whose bytes decode here.
struct EqualPictures {
    // make and twin each build a fresh object; the two hold the same content but are never one
    // object.
    const char* what;
    std::function<std::unique_ptr<QImage>()> make;
    std::function<std::unique_ptr<QImage>()> twin;
};

std::vector<EqualPictures> EqualPictureCases()
{
    const QImage photo = Noise(24, 16);
    QByteArray png;
    // The photo's PNG bytes, so an UndecodedPicture holding them can be paired with the decoded
    // photo.
    ImageToPngMemory(png, &photo);
    const QImage large = Noise(160, 120);   // bytes past the parts a reader looks at first
    return {
        {"equal pixels", [=] { return std::make_unique<QImage>(photo.copy()); },
         [=] { return std::make_unique<QImage>(photo.copy()); }},
        {"equal pixels of many bytes", [=] { return std::make_unique<QImage>(large.copy()); },
         [=] { return std::make_unique<QImage>(large.copy()); }},
        {"equal undecoded bytes", [] { return std::make_unique<UndecodedPicture>(QByteArray("not an image")); },
         [] { return std::make_unique<UndecodedPicture>(QByteArray("not an image")); }},
        {"undecoded bytes and their decoded twin", [=] { return std::make_unique<UndecodedPicture>(png); },
         [=] { return std::make_unique<QImage>(photo.copy()); }},
    };
}

// What a reader gives for each of the pictures: one picture, the same every time.
void ExpectOnePicture(const std::vector<std::unique_ptr<QImage>>& read)
{
    // Each result must be of the same kind as the first: an undecoded picture with identical
    // stored bytes, or a decoded one sharing the first's cacheKey.
    for (size_t i = 0; i < read.size(); ++i) {
        ASSERT_NE(read[i], nullptr) << i;
        const auto* undecoded = dynamic_cast<const UndecodedPicture*>(read[i].get());
        const auto* first = dynamic_cast<const UndecodedPicture*>(read.front().get());
        ASSERT_EQ(undecoded != nullptr, first != nullptr) << i;
        if (undecoded)
            EXPECT_EQ(undecoded->Stored(), first->Stored()) << i;
        else
            EXPECT_EQ(read[i]->cacheKey(), read.front()->cacheKey()) << i;
    }
}

TEST(DataStreamPictureReferences, PicturesOfEqualContentAreStoredOnceAndReadBack)
{
    for (const EqualPictures& c : EqualPictureCases()) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<QImage> one = c.make(), two = c.twin();
        DataStream s;
        s.SetPictureReferences(true);
        // one, its twin, the twin again, then one again: all three writes after the first must
        // become references.
        const QImage* order[] = {one.get(), two.get(), two.get(), one.get()};
        for (int i = 0; i < 4; ++i)
            s.WriteImage(order[i]).WriteInt(i);
        DataStream alone;
        alone.WriteImage(one.get());
        // The bytes once; each later picture, the twin's first included, refers to them.
        ASSERT_EQ(s.GetLength(), alone.GetLength() + 3 * 5 + 4 * 4);
        const QByteArray all = Contents(s);
        // The twin's first write, at offset alone + 4, reaches back alone + 4 bytes to offset 0,
        // the record of one: equal content is enough, even though the two are not the same object.
        EXPECT_EQ(all.mid(alone.GetLength() + 4, 5),
                  fixture::cat({QByteArray(1, char(3)), fixture::le32(uint32_t(alone.GetLength() + 4))}));

        std::vector<std::unique_ptr<QImage>> read(4);
        for (int i = 0; i < 4; ++i) {
            int32_t index = -1;
            s.ReadImage(read[size_t(i)]).ReadInt(index);
            ASSERT_FALSE(s.Failed()) << i;
            EXPECT_EQ(index, i);
        }
        ExpectOnePicture(read);
    }
}

// Files an earlier writer made store the twin's bytes again and refer to either record.
TEST(DataStreamPictureReferences, AReferenceToEitherOfTwoEqualRecordsIsTaken)
{
    for (const EqualPictures& c : EqualPictureCases()) {
        SCOPED_TRACE(c.what);
        DataStream first;
        // The record as a single write produces it; its bytes are used verbatim twice below.
        first.WriteImage(c.make().get());
        const QByteArray record = Contents(first);
        const uint32_t size = uint32_t(record.size());
        const QByteArray three(1, char(3));
        auto ref = [&](uint32_t back) { return three + fixture::le32(back); };
        // record, int, record, int, then references to the second, first, second record.
        const QByteArray bytes = fixture::cat({record, fixture::le32(0), record, fixture::le32(1),
                                               ref(size + 4), ref(2 * size + 8 + 5), ref(size + 4 + 10)});
        // Records sit at 0 and size + 4 and indices at size and 2 * size + 4; the references sit
        // at 2 * size + 8, + 13 and + 18, so distances of size + 4, 2 * size + 13 and size + 14
        // land on offsets size + 4, 0 and size + 4.
        DataStream s(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
        std::vector<std::unique_ptr<QImage>> read(5);
        int32_t index = -1;
        // The two indices are read only to step over them.
        s.ReadImage(read[0]).ReadInt(index).ReadImage(read[1]).ReadInt(index);
        for (size_t i = 2; i < read.size(); ++i) {
            s.ReadImage(read[i]);
            ASSERT_FALSE(s.Failed()) << "reference " << i - 2;
        }
        // Every byte was consumed, so each 5-byte reference was read in full.
        EXPECT_EQ(s.GetPosition(), s.GetLength());
        ExpectOnePicture(read);
    }
}

// A reader looks first at a record's length and its first, middle and last 4 KB: records
// alike there but not elsewhere are two pictures, and a reference to the second gives its own.
TEST(DataStreamPictureReferences, RecordsAlikeOnlyInTheirLengthAndEndsAreTwoPictures)
{
    // 64 KB of filler whose pattern is not image data, so every read yields an UndecodedPicture.
    constexpr int kSize = 64 * 1024;
    QByteArray one(kSize, Qt::Uninitialized);
    for (int i = 0; i < kSize; ++i)
        one[i] = char(i * 7 + i / 251);
    // Each one-byte difference lies outside the first and last 4 KB: 4096 is the first byte past
    // the head, kSize - 4097 = 61439 the last before the tail, and 16384 and 49152 sit a quarter
    // in from each end, away from the midpoint at 32768.
    const int differ[] = {kSize / 4, kSize * 3 / 4, 4096, kSize - 4097};
    for (const int at : differ) {
        SCOPED_TRACE(at);
        QByteArray two = one;
        // Inverting the byte guarantees it differs.
        two[at] = char(~two[at]);
        auto record = [](const QByteArray& bytes) {
            return fixture::cat({QByteArray(1, char(1)), fixture::le32(uint32_t(bytes.size())), bytes});
        };
        const QByteArray bytes = fixture::cat(
            {record(one), record(two), QByteArray(1, char(3)), fixture::le32(uint32_t(5 + kSize))});
        DataStream s(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
        std::unique_ptr<QImage> read[3];
        for (auto& image : read)
            s.ReadImage(image);
        ASSERT_FALSE(s.Failed());
        const QByteArray expected[] = {one, two, two};
        for (int i = 0; i < 3; ++i) {
            const auto* undecoded = dynamic_cast<const UndecodedPicture*>(read[i].get());
            ASSERT_NE(undecoded, nullptr) << i;
            EXPECT_TRUE(undecoded->Stored() == expected[i]) << i;
        }
        // Three reads, three counted, and the reference yields the bytes of two, not one.
        EXPECT_EQ(s.UndecodedPictures(), 3);
    }
}

TEST(DataStreamPictureReferences, AStreamThatMayNotReferToPicturesStoresThemAgain)
{
    const QImage picture = Noise(16, 16);
    DataStream plain;
    plain.WriteImage(&picture).WriteImage(&picture);
    DataStream once;
    once.WriteImage(&picture);
    // Without SetPictureReferences the second write repeats the whole record, so the stream equals
    // two single-picture streams laid end to end.
    EXPECT_EQ(Contents(plain), Contents(once) + Contents(once));
}

} // namespace
