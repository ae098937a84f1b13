// A PNG is read by the chunks that shape its pixels: its size from its header, however long
// the text before its pixels claims to be, and no text, EXIF or animation frame reaches the
// decoder; its bytes are kept only when they hold nothing else. A picture file shows upright
// as its EXIF orientation asks, while the bytes a lesson stores show as they always did.

#include "BaseHelpers.h"
#include "DataStream.h"
#include "noisepicture.h"
#include "picturefixtures.h"
#include "streamfixtures.h"
#include "testsupport.h"

#include <QColorSpace>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace picturefix;

// A text chunk that claims far more than the lesson holds, as a damaged one does.
constexpr int64_t kClaimed = int64_t(909) << 20;

QByteArray Clean()
{
    return Encoded(testsupport::NoisePicture(48, 32, 5), "png");
}

QByteArray Text(const char* type, int length, int64_t claimed = -1)
{
    return Chunk(type, QByteArray("Comment") + QByteArray(type == QByteArrayLiteral("tEXt") ? 1 : 5, '\0') +
                           QByteArray(length, 'x'),
                 claimed);
}

struct PngCase {
    const char* name;
    std::function<QByteArray()> bytes;
    bool decodes;      // to the clean picture's pixels
    bool onlyPixels;   // kept as its own bytes
};

TEST(PictureFiles, APngIsReadByTheChunksThatShapeItsPixels)
{
    const QImage clean = ImageFromMemory(reinterpret_cast<const uint8_t*>(Clean().constData()), int(Clean().size()))
                             ->convertToFormat(QImage::Format_RGB32);
    QImage profiled = testsupport::NoisePicture(48, 32, 5);
    profiled.setColorSpace(QColorSpace::DisplayP3);
    const std::vector<PngCase> cases = {
        {"clean", [] { return Clean(); }, true, true},
        {"colour chunks",
         [] {
             return AfterHeader(Clean(), Chunk("gAMA", Be32(45455)) + Chunk("sRGB", QByteArray(1, '\0')) +
                                             Chunk("cHRM", Be32(31270) + Be32(32900) + Be32(64000) + Be32(33000) +
                                                                 Be32(30000) + Be32(60000) + Be32(15000) + Be32(6000)));
         },
         true, true},
        {"a colour profile, as encoded here", [&profiled] { return Encoded(profiled, "png"); }, true, true},
        {"text", [] { return AfterHeader(Clean(), Text("tEXt", 100000)); }, true, false},
        {"compressed text", [] { return AfterHeader(Clean(), Text("zTXt", 1000)); }, true, false},
        {"international text", [] { return AfterHeader(Clean(), Text("iTXt", 1000)); }, true, false},
        {"EXIF", [] { return AfterHeader(Clean(), Chunk("eXIf", ExifOrientationBlock(1))); }, true, false},
        {"animation frames",
         [] {
             const QByteArray frame = Be32(0) + Be32(48) + Be32(32) + Be32(0) + Be32(0) + QByteArray(4, '\0') +
                                      QByteArray(2, '\0');
             return BeforeEnd(AfterHeader(Clean(), Chunk("acTL", Be32(2) + Be32(0)) + Chunk("fcTL", frame)),
                              Chunk("fcTL", Be32(1) + frame.mid(4)) + Chunk("fdAT", Be32(2) + QByteArray(500, 'f')));
         },
         true, false},
        {"bytes after the end", [] { return Clean() + QByteArray(4000, 't'); }, true, false},
        {"pixel data padded past any encoding",
         [] { return BeforeEnd(Clean(), Chunk("IDAT", QByteArray(64000, '\0'))); }, false, false},
        {"text claiming 909 MB after the pixels", [] { return BeforeEnd(Clean(), Text("tEXt", 2000, kClaimed)); },
         true, false},
    };
    for (const PngCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = c.bytes();
        EXPECT_EQ(PicturePixels(bytes), 48 * 32);
        EXPECT_EQ(PngHoldsOnlyPixels(bytes), c.onlyPixels);
        const auto image = ImageFromMemory(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
        ASSERT_TRUE(image);
        // Nothing but the pixels reached the decoder: no words about the picture.
        EXPECT_TRUE(image->textKeys().isEmpty());
        if (c.decodes) {
            EXPECT_EQ(Pixels(*image), clean);
        }
    }
}

// A chunk whose CRC is wrong is damaged: a decoder drops it or refuses the picture, so the
// bytes no longer hold just the picture they show. The same chunk with its CRC right does.
TEST(PictureFiles, APngHoldsOnlyItsPixelsOnlyWhenEveryChunksCrcIsRight)
{
    for (const PngChunkKind& kind : kPngChunkKinds) {
        SCOPED_TRACE(kind.type);
        const QByteArray png = kind.png(Clean());
        EXPECT_TRUE(PngHoldsOnlyPixels(png));
        const QByteArray damaged = WithWrongCrc(png, kind.type);
        EXPECT_FALSE(PngHoldsOnlyPixels(damaged));
        const auto image = ImageFromMemory(reinterpret_cast<const uint8_t*>(damaged.constData()), int(damaged.size()));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->isNull(), kind.refusedWhenWrong);
    }
}

// Text before the pixels that claims 909 MB: the size is the header's, the picture does not
// decode (its pixels lie inside what the chunk claims), and a lesson keeps its bytes as an
// undecoded picture of that size, read on.
TEST(PictureFiles, ADamagedTextChunkBeforeThePixelsLeavesTheSizeAndKeepsTheBytes)
{
    for (const char* type : {"tEXt", "zTXt", "iTXt"}) {
        SCOPED_TRACE(type);
        const QByteArray png = AfterHeader(Clean(), Text(type, 2000, kClaimed));
        EXPECT_EQ(PicturePixels(png), 48 * 32);
        const auto decoded = ImageFromMemory(reinterpret_cast<const uint8_t*>(png.constData()), int(png.size()));
        ASSERT_TRUE(decoded);
        EXPECT_TRUE(decoded->isNull());

        const QByteArray record = fixture::cat({QByteArray(1, char(1)), fixture::blob(png), fixture::le32(77)});
        DataStream ds(reinterpret_cast<const uint8_t*>(record.constData()), int(record.size()));
        std::unique_ptr<QImage> image;
        ds.ReadImage(image);
        int32_t after = 0;
        ds.ReadInt(after);
        EXPECT_FALSE(ds.Failed());
        EXPECT_EQ(after, 77);
        const auto* undecoded = dynamic_cast<const UndecodedPicture*>(image.get());
        ASSERT_NE(undecoded, nullptr);
        EXPECT_EQ(undecoded->Stored(), png);
        EXPECT_EQ(StoredPicturePixels(image.get()), 48 * 32);
    }
}

// A header libpng refuses tells no size, as before: such a picture is kept undecoded and
// charged nothing, and never fails the lesson as too large.
TEST(PictureFiles, APngHeaderLibpngRefusesTellsNoSize)
{
    auto header = [](uint32_t width, uint32_t height, int depth, int colourType) {
        const QByteArray data = Be32(width) + Be32(height) + QByteArray(1, char(depth)) +
                                QByteArray(1, char(colourType)) + QByteArray(3, '\0');
        return Clean().left(8) + Chunk("IHDR", data) + Clean().mid(33);
    };
    EXPECT_EQ(PicturePixels(header(48, 32, 8, 2)), 48 * 32);
    QByteArray badCrc = Clean();
    badCrc[30] = char(badCrc[30] ^ 1);
    EXPECT_EQ(PicturePixels(badCrc), -1);
    EXPECT_EQ(PicturePixels(header(2000000, 40000, 8, 2)), -1);
    EXPECT_EQ(PicturePixels(header(48, 0, 8, 2)), -1);
    EXPECT_EQ(PicturePixels(header(48, 32, 3, 2)), -1);
    EXPECT_EQ(PicturePixels(header(48, 32, 16, 3)), -1);
    EXPECT_EQ(PicturePixels(header(48, 32, 8, 5)), -1);
}

// A JPEG's comments (each segment up to 64 KB, as many as the file holds) are not read: the
// size is its frame header's, and the decoder gets the picture without them.
TEST(PictureFiles, AJpegIsReadWithoutItsComments)
{
    const QByteArray jpeg = Encoded(Quarters(64, 40), "jpeg", 90);
    QByteArray comments;
    for (int i = 0; i < 16; ++i)
        comments += QByteArray("\xff\xfe\xff\xff") + QByteArray(65533, 'c');
    const QByteArray bytes = jpeg.left(2) + comments + JpegWithOrientation(jpeg, 6).mid(2);
    EXPECT_EQ(PicturePixels(bytes), 64 * 40);
    const auto image = ImageFromMemory(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->textKeys().isEmpty());
    const auto plain = ImageFromMemory(reinterpret_cast<const uint8_t*>(jpeg.constData()), int(jpeg.size()));
    EXPECT_EQ(Pixels(*image), Pixels(*plain));

    const QString path = testsupport::scratchDir() + "/commented.jpg";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    EXPECT_EQ(PictureFilePixels(path), 64 * 40);
    const auto upright = LoadImageFromFile(path);
    ASSERT_TRUE(upright);
    EXPECT_EQ(Corners(*upright), "BRWG");
}

struct OrientedFile {
    const char* name;
    std::function<QByteArray(int orientation)> bytes;
    bool lossy;
    // The orientation lies in a damaged chunk, which the decoder drops: stored as it is.
    bool damaged = false;
};

// Every EXIF orientation, in a JPEG as phones write it and in a PNG's eXIf chunk: read from
// a file the picture shows upright, and a picture taken in for a lesson is stored upright,
// encoded afresh. The same bytes as a lesson stores them show as they always did. An eXIf
// chunk whose CRC is wrong is dropped, as the decoder drops it: the picture stays as stored.
TEST(PictureFiles, APictureFileShowsUprightAsItsOrientationAsks)
{
    const QImage quarters = Quarters(64, 40);
    const QByteArray jpeg = Encoded(quarters, "jpeg", 95), png = Encoded(quarters, "png");
    const std::vector<OrientedFile> files = {
        {"JPEG", [&jpeg](int o) { return JpegWithOrientation(jpeg, o); }, true},
        {"PNG", [&png](int o) { return AfterHeader(png, Chunk("eXIf", ExifOrientationBlock(o, o % 2 == 0))); }, false},
        {"PNG, its eXIf chunk's CRC wrong",
         [&png](int o) { return WithWrongCrc(AfterHeader(png, Chunk("eXIf", ExifOrientationBlock(o))), "eXIf"); },
         false, true},
    };
    const QString path = testsupport::scratchDir() + "/oriented";
    for (const OrientedFile& file : files) {
        for (const Upright& asked : kUpright) {
            SCOPED_TRACE(std::string(file.name) + " " + std::to_string(asked.orientation));
            const Upright& upright = file.damaged ? kUpright[0] : asked;
            const QByteArray bytes = file.bytes(asked.orientation);
            {
                QFile out(path);
                ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
                out.write(bytes);
            }
            const QSize size = upright.turned ? QSize(40, 64) : QSize(64, 40);
            const auto shown = LoadImageFromFile(path);
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->size(), size);
            EXPECT_EQ(Corners(*shown), upright.corners);

            const auto taken = LoadPictureFromFile(path);
            ASSERT_TRUE(taken);
            EXPECT_EQ(Corners(*taken), upright.corners);
            const QByteArray stored = PictureBytes(*taken);
            EXPECT_NE(stored, bytes);
            const auto back = ImageFromMemory(reinterpret_cast<const uint8_t*>(stored.constData()), int(stored.size()));
            ASSERT_TRUE(back);
            EXPECT_EQ(back->size(), size);
            EXPECT_EQ(Corners(*back), upright.corners);

            const auto asStored = ImageFromMemory(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
            ASSERT_TRUE(asStored);
            EXPECT_EQ(asStored->size(), QSize(64, 40));
            EXPECT_EQ(Corners(*asStored), "RGBW");
        }
    }
}

} // namespace
