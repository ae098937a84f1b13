// Truncated and hostile input: every reader must stay inside the data, allocate nothing
// sized by a count it cannot hold, and report through the sticky failure flag.

#include "DataStream.h"
#include "streamfixtures.h"
#include "testsupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using fixture::cat;
using fixture::le32;
using fixture::str;
using testsupport::bytes;

namespace {

// A record that uses every encoding once.
QByteArray compositeRecord(const QString& embeddedSource)
{
    // A 2x2 picture keeps the record short, and the prefix test below reads the whole record again
    // for every byte length, so each added byte costs another full pass.
    QImage img(2, 2, QImage::Format_ARGB32);
    img.fill(qRgba(1, 2, 3, 4));
    FontSpec font{QStringLiteral("Tahoma"), 12.0f, 1, 3};
    Matrix m(1, 0, 0, 1, 5, 6);
    // readRecord reads these items back in exactly this order; adding or moving one here means
    // doing the same there, or every later read starts at the wrong offset.
    DataStream s;
    s.WriteInt(20110914).WriteByte(2).WriteShort(3).WriteWchar(u'z').WriteDword(4).WriteColor(Color(1, 2, 3, 4))
        .WritePoint(PointI(5, 6)).WriteRectangle(RectXYWH(1, 2, 3, 4)).WriteRect(RectLTRB(1, 2, 3, 4))
        .WriteString(QStringLiteral("text")).WriteFloat(1.25f).WriteIntText(12).WriteIntArray({1, 2, 3})
        .WriteStringArray({"a", "bc"});
    const uint8_t raw[] = {9, 8, 7};
    // The closing -1 is a sentinel: a complete read leaves v.last at -1, while any cut record
    // leaves it at its default 0, which the prefix loop checks.
    s.WriteBlob(raw, 3).WriteImage(&img).WriteFont(&font).WriteMatrix(&m).WriteFile(embeddedSource).WriteInt(-1);
    return s.ToByteArray();
}

// One field per item of compositeRecord, each starting at zero or empty, so a value the reader
// never filled can be told apart; the picture, font and matrix arrive as owned pointers that the
// reads replace.
struct RecordValues {
    int32_t version = 0, last = 0;
    uint8_t b = 0;
    int16_t sh = 0;
    char16_t wc = 0;
    uint32_t dw = 0;
    Color color;
    PointI point;
    RectXYWH rectangle;
    RectLTRB rect;
    QString text;
    float f = 0;
    int intText = 0;
    std::vector<int> ints;
    QStringList strings;
    QByteArray blob;
    std::unique_ptr<QImage> image;
    std::unique_ptr<FontSpec> font;
    std::unique_ptr<Matrix> matrix;
    QString file;
};

// Mirrors compositeRecord item for item; folder is handed to ReadFile and the resulting path lands
// in v.file.
void readRecord(DataStream& s, RecordValues& v, const QString& folder)
{
    s.ReadInt(v.version).ReadByte(v.b).ReadShort(v.sh).ReadWchar(v.wc).ReadDword(v.dw).ReadColor(v.color)
        .ReadPoint(v.point).ReadRectangle(v.rectangle).ReadRect(v.rect).ReadString(v.text).ReadFloat(v.f)
        .ReadIntText(v.intText).ReadIntArray(v.ints).ReadStringArray(v.strings).ReadBlob(v.blob)
        .ReadImage(v.image).ReadFont(v.font).ReadMatrix(v.matrix).ReadFile(folder, v.file).ReadInt(v.last);
}

} // namespace

TEST(DataStreamHostile, EveryPrefixOfACompositeRecordFailsCleanly)
{
    // An existing file with known content gives WriteFile something to embed in the record.
    const QString dir = testsupport::scratchDir();
    QFile src(dir + QStringLiteral("/att.bin"));
    ASSERT_TRUE(src.open(QIODevice::WriteOnly));
    src.write("attached");
    src.close();
    const QByteArray full = compositeRecord(src.fileName());
    const QString out = testsupport::scratchDir();

    {
        // Baseline: the uncut record must read without failure and give back the sentinel, the
        // array, a real picture and a file path, or the prefix checks below would prove nothing.
        DataStream s(reinterpret_cast<const uint8_t*>(full.constData()), int(full.size()));
        RecordValues v;
        readRecord(s, v, out);
        EXPECT_FALSE(s.Failed());
        EXPECT_EQ(v.last, -1);
        EXPECT_EQ(v.ints, (std::vector<int>{1, 2, 3}));
        ASSERT_NE(v.image, nullptr);
        EXPECT_FALSE(v.image->isNull());
        EXPECT_FALSE(v.file.isEmpty());
    }
    // Every length from 0 to one short of the whole, so each cut lands inside some item; with len
    // = full.size() - 1 only the last byte of the trailing int is lost, and that int must then
    // read as 0, not -1.
    for (int len = 0; len < full.size(); ++len) {
        SCOPED_TRACE(len);
        DataStream s(reinterpret_cast<const uint8_t*>(full.constData()), len);
        RecordValues v;
        readRecord(s, v, out);
        ASSERT_TRUE(s.Failed());
        // After a failure the position sits at the end of the data, so nothing that follows can be
        // read from the leftover bytes.
        EXPECT_EQ(s.GetPosition(), s.GetLength());
        EXPECT_EQ(v.last, 0);   // the item after the cut reads as zero
        EXPECT_FALSE(s.CanRead(1));
    }
}

TEST(DataStreamHostile, ImpossibleCountsFailBeforeAllocating)
{
    // readIsEmpty runs one read into a preset value and reports whether the read left the expected
    // result: zero, an empty string or a null pointer for most cases, but the unchanged prior
    // contents for the int array and string array cases whose counts run past the data.
    struct Case {
        const char* name;
        QByteArray data;
        std::function<bool(DataStream&)> readIsEmpty;
    };
    // Worked numbers: 0x40000001 ints take 0x100000004 bytes, which truncates to 4 in 32 bits and
    // would match the single le32 present; a string count of 2 needs 4 bytes but only 2 follow; in
    // the string array case "a" reads, but the second member's count of 100 fails and the whole
    // list stays empty.
    const Case cases[] = {
        {"string count past the data", cat({le32(0x7FFFFFFF), bytes({0x41, 0})}),
         [](DataStream& s) { QString v = "x"; s.ReadString(v); return v.isEmpty(); }},
        {"string count of one unit too many", cat({le32(2), bytes({0x41, 0})}),
         [](DataStream& s) { QString v; s.ReadString(v); return v.isEmpty(); }},
        {"float text count past the data", cat({le32(0x40000000)}),
         [](DataStream& s) { float f = 3; s.ReadFloat(f); return f == 0.0f; }},
        {"short int text with a unit missing", cat({le32(3), bytes({'7', 0, '7', 0})}),
         [](DataStream& s) { int v = 3; s.ReadIntText(v); return v == 0; }},
        {"short float text with a half unit", cat({le32(2), bytes({'7', 0, '7'})}),
         [](DataStream& s) { float f = 3; s.ReadFloat(f); return f == 0.0f; }},
        {"int text without its count", bytes({1, 0}),
         [](DataStream& s) { int v = 3; s.ReadIntText(v); return v == 0; }},
        {"int array count past the data", cat({le32(0x40000000), le32(1)}),
         [](DataStream& s) { std::vector<int> v{9}; s.ReadIntArray(v); return v == std::vector<int>{9}; }},
        {"int array count whose byte size wraps", cat({le32(0x40000001), le32(1)}),
         [](DataStream& s) { std::vector<int> v; s.ReadIntArray(v); return v.empty(); }},
        {"string array count past the data", cat({le32(0x7FFFFFFF), str("a")}),
         [](DataStream& s) { QStringList v{"keep"}; s.ReadStringArray(v); return v == QStringList{"keep"}; }},
        {"string array with a bad member loads nothing", cat({le32(2), str("a"), le32(100)}),
         [](DataStream& s) { QStringList v; s.ReadStringArray(v); return v.isEmpty(); }},
        {"blob length past the data", cat({le32(0xFFFFFFFF), bytes({1, 2})}),
         [](DataStream& s) { QByteArray v = "x"; s.ReadBlob(v); return v.isEmpty(); }},
        {"image blob past the data", cat({bytes({1}), le32(0x7FFFFFFF)}),
         [](DataStream& s) { auto v = std::make_unique<QImage>(1, 1, QImage::Format_ARGB32); s.ReadImage(v); return v == nullptr; }},
        {"font with a cut name", cat({bytes({1}), le32(50), bytes({0x41, 0})}),
         [](DataStream& s) { auto v = std::make_unique<FontSpec>(); s.ReadFont(v); return v == nullptr; }},
        {"matrix with five floats", cat({bytes({1}), str("1"), str("0"), str("0"), str("1"), str("0")}),
         [](DataStream& s) { auto v = std::make_unique<Matrix>(); s.ReadMatrix(v); return v == nullptr; }},
        {"file with a cut blob", cat({bytes({1}), str("a.txt"), le32(10), bytes({1})}),
         [](DataStream& s) { QString p = "x"; s.ReadFile(testsupport::scratchDir(), p); return p.isEmpty(); }},
        {"int with two bytes", bytes({1, 2}),
         [](DataStream& s) { int32_t v = 5; s.ReadInt(v); return v == 0; }},
        {"point with one coordinate", le32(7),
         [](DataStream& s) { PointI v(3, 3); s.ReadPoint(v); return v == PointI(); }},
        {"rect with three sides", cat({le32(1), le32(2), le32(3)}),
         [](DataStream& s) { RectLTRB v(1, 1, 1, 1); s.ReadRect(v); return v == RectLTRB(); }},
        {"colour with three bytes", bytes({1, 2, 3}),
         [](DataStream& s) { Color v(1, 1, 1); s.ReadColor(v); return v.GetValue() == 0u; }},
        {"empty stream", QByteArray(),
         [](DataStream& s) { uint8_t v = 4; s.ReadByte(v); return v == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stream is built over exactly c.data's length, so the empty case gives a zero-length
        // stream.
        DataStream s(reinterpret_cast<const uint8_t*>(c.data.constData()), int(c.data.size()));
        EXPECT_TRUE(c.readIsEmpty(s));
        // Besides the read's own result, the failure flag must be set and the position moved to
        // the end.
        EXPECT_TRUE(s.Failed());
        EXPECT_EQ(s.GetPosition(), s.GetLength());
        // Sticky: later reads yield zero too; Rewind clears it.
        int32_t after = 1;
        s.ReadInt(after);
        EXPECT_EQ(after, 0);
        EXPECT_TRUE(s.Failed());
        s.Rewind();
        EXPECT_FALSE(s.Failed());
    }
}
