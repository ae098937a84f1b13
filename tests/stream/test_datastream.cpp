/*
 * Tests DataStream's byte encoding, buffer growth, saving and loading, and embedded-file
 * extraction with GoogleTest. Encoding tests write through the stream and compare its bytes as hex
 * against fixtures built independently with le32, str, blob and cat. They then read the values
 * back from the same stream, whose read position starts at 0 and is kept apart from its written
 * length. Failures are tracked twice: WriteFailed for writes and saves, Failed for reads. File
 * tests work under testsupport::scratchDir, and one reaches into the loader through
 * SetLoadPauseForTests, which it clears afterwards.
 */
#include "BaseHelpers.h"
#include "DataStream.h"
#include "NumberText.h"
#include "fullfs.h"
#include "streamfixtures.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using fixture::blob;
using fixture::cat;
using fixture::le32;
using fixture::str;
using testsupport::bytes;
using testsupport::hex;

namespace {

QByteArray contents(const DataStream& s)
{
    return s.ToByteArray();
}

// A failure to open is reported through EXPECT_TRUE, but the path is still returned. The file is
// closed, and its bytes flushed, when f goes out of scope at return.
QString writeTextFile(const QString& folder, const QString& name, const QByteArray& data)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return path;
}

// An unreadable file yields a marker text rather than empty bytes, so it cannot pass for an
// expected empty content.
QByteArray readWhole(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

// One encoding: how to write it, the bytes it must produce, and how to read it back.
struct EncodingCase {
    // name feeds SCOPED_TRACE so a failure names its case. expected is compared with the whole
    // stream, so a writer that adds or drops any byte fails.
    const char* name;
    std::function<void(DataStream&)> write;
    QByteArray expected;
    std::function<void(DataStream&)> readBack;   // reads the item and checks the value
};

// One surrogate pair, then a low surrogate with no high one before it, then a BMP unit; the string
// must come back unchanged, neither repaired nor re-encoded.
QString lonelySurrogates()
{
    const char16_t units[] = {0xD83D, 0xDE00, 0xDC00, 0x00E9};
    return QString(reinterpret_cast<const QChar*>(units), 4);
}

std::vector<EncodingCase> encodingCases()
{
    // The sample file is written once, on the first call, and every later call reuses its path.
    static const QString sampleFile = [] {
        return writeTextFile(testsupport::scratchDir(), QStringLiteral("note.txt"), "hi");
    }();
    // Multi-byte numbers are low byte first: WriteInt(0x12345678) gives 78 56 34 12, and a short
    // of -2 gives FE FF. Floats are string records of six-decimal text, so 2.0f becomes count 8
    // then "2.000000" as UTF-16, 4 + 16 = 20 bytes. Optional items (image, font, matrix, file)
    // begin with a flag byte, 0 when absent. Each absent case reads into a non-null pointer or
    // non-empty value to prove the reader resets it.
    std::vector<EncodingCase> cases = {
        {"byte keeps the low 8 bits", [](DataStream& s) { s.WriteByte(0x1AB); }, bytes({0xAB}),
         [](DataStream& s) { uint8_t v; s.ReadByte(v); EXPECT_EQ(v, 0xAB); }},
        {"short", [](DataStream& s) { s.WriteShort(-2); }, bytes({0xFE, 0xFF}),
         [](DataStream& s) { int16_t v; s.ReadShort(v); EXPECT_EQ(v, -2); }},
        {"wchar", [](DataStream& s) { s.WriteWchar(u'\u20AC'); }, bytes({0xAC, 0x20}),
         [](DataStream& s) { char16_t v; s.ReadWchar(v); EXPECT_EQ(v, u'\u20AC'); }},
        {"int -1", [](DataStream& s) { s.WriteInt(-1); }, bytes({0xFF, 0xFF, 0xFF, 0xFF}),
         [](DataStream& s) { int32_t v; s.ReadInt(v); EXPECT_EQ(v, -1); }},
        {"int low byte first", [](DataStream& s) { s.WriteInt(0x12345678); }, bytes({0x78, 0x56, 0x34, 0x12}),
         [](DataStream& s) { int32_t v; s.ReadInt(v); EXPECT_EQ(v, 0x12345678); }},
        {"dword", [](DataStream& s) { s.WriteDword(0xA1B2C3D4u); }, bytes({0xD4, 0xC3, 0xB2, 0xA1}),
         [](DataStream& s) { uint32_t v; s.ReadDword(v); EXPECT_EQ(v, 0xA1B2C3D4u); }},
        {"long", [](DataStream& s) { s.WriteLong(std::numeric_limits<int32_t>::min()); }, bytes({0, 0, 0, 0x80}),
         [](DataStream& s) { int32_t v; s.ReadInt(v); EXPECT_EQ(v, std::numeric_limits<int32_t>::min()); }},
        {"colour as A R G B", [](DataStream& s) { s.WriteColor(Color(0xFF, 0x12, 0x34, 0x56)); }, bytes({0xFF, 0x12, 0x34, 0x56}),
         [](DataStream& s) { Color c; s.ReadColor(c); EXPECT_EQ(c.GetValue(), 0xFF123456u); }},
        {"point", [](DataStream& s) { s.WritePoint(PointI(1, -2)); }, cat({le32(1), le32(uint32_t(-2))}),
         [](DataStream& s) { PointI p; s.ReadPoint(p); EXPECT_EQ(p, PointI(1, -2)); }},
        {"rectangle as X Y W H", [](DataStream& s) { s.WriteRectangle(RectXYWH(5, 6, 70, 80)); },
         cat({le32(5), le32(6), le32(70), le32(80)}),
         [](DataStream& s) { RectXYWH r; s.ReadRectangle(r); EXPECT_EQ(r, RectXYWH(5, 6, 70, 80)); }},
        {"rect as L T R B", [](DataStream& s) { s.WriteRect(RectLTRB(10, 20, 30, 40)); },
         cat({le32(10), le32(20), le32(30), le32(40)}),
         [](DataStream& s) { RectLTRB r; s.ReadRect(r); EXPECT_EQ(r, RectLTRB(10, 20, 30, 40)); }},
        {"empty string", [](DataStream& s) { s.WriteString(QString()); }, bytes({0, 0, 0, 0}),
         [](DataStream& s) { QString v = "old"; s.ReadString(v); EXPECT_TRUE(v.isEmpty()); }},
        {"string", [](DataStream& s) { s.WriteString(QStringLiteral("Ab")); }, bytes({2, 0, 0, 0, 0x41, 0, 0x62, 0}),
         [](DataStream& s) { QString v; s.ReadString(v); EXPECT_EQ(v, QStringLiteral("Ab")); }},
        {"string units copied raw, lone surrogates kept", [](DataStream& s) { s.WriteString(lonelySurrogates()); },
         bytes({4, 0, 0, 0, 0x3D, 0xD8, 0x00, 0xDE, 0x00, 0xDC, 0xE9, 0x00}),
         [](DataStream& s) { QString v; s.ReadString(v); EXPECT_EQ(v, lonelySurrogates()); }},
        {"float 2.0 is 20 bytes", [](DataStream& s) { s.WriteFloat(2.0f); },
         bytes({8, 0, 0, 0, '2', 0, '.', 0, '0', 0, '0', 0, '0', 0, '0', 0, '0', 0, '0', 0}),
         [](DataStream& s) { float f; s.ReadFloat(f); EXPECT_EQ(f, 2.0f); }},
        {"float 0.1", [](DataStream& s) { s.WriteFloat(0.1f); }, str("0.100000"),
         [](DataStream& s) { float f; s.ReadFloat(f); EXPECT_EQ(f, 0.1f); }},
        {"float 360", [](DataStream& s) { s.WriteFloat(360.0f); }, str("360.000000"),
         [](DataStream& s) { float f; s.ReadFloat(f); EXPECT_EQ(f, 360.0f); }},
        {"float negative", [](DataStream& s) { s.WriteFloat(-1.5f); }, str("-1.500000"),
         [](DataStream& s) { float f; s.ReadFloat(f); EXPECT_EQ(f, -1.5f); }},
        {"float below half a millionth reads as 0", [](DataStream& s) { s.WriteFloat(0.0000001f); }, str("0.000000"),
         [](DataStream& s) { float f; s.ReadFloat(f); EXPECT_EQ(f, 0.0f); }},
        {"float NaN written as zero", [](DataStream& s) { s.WriteFloat(std::numeric_limits<float>::quiet_NaN()); }, str("0.000000"),
         [](DataStream& s) { float f; s.ReadFloat(f); EXPECT_EQ(f, 0.0f); }},
        {"float infinity written as zero", [](DataStream& s) { s.WriteFloat(-std::numeric_limits<float>::infinity()); }, str("0.000000"),
         [](DataStream& s) { float f; s.ReadFloat(f); EXPECT_EQ(f, 0.0f); }},
        {"int as text", [](DataStream& s) { s.WriteIntText(-42); }, str("-42"),
         [](DataStream& s) { int v; s.ReadIntText(v); EXPECT_EQ(v, -42); }},
        {"int array", [](DataStream& s) { s.WriteIntArray({1, -1}); }, cat({le32(2), le32(1), le32(uint32_t(-1))}),
         [](DataStream& s) { std::vector<int> v; s.ReadIntArray(v); EXPECT_EQ(v, (std::vector<int>{1, -1})); }},
        {"empty int array", [](DataStream& s) { s.WriteIntArray({}); }, le32(0),
         [](DataStream& s) { std::vector<int> v; s.ReadIntArray(v); EXPECT_TRUE(v.empty()); }},
        {"string array", [](DataStream& s) { s.WriteStringArray({"a", ""}); }, cat({le32(2), str("a"), str("")}),
         [](DataStream& s) { QStringList v; s.ReadStringArray(v); EXPECT_EQ(v, (QStringList{"a", ""})); }},
        {"blob", [](DataStream& s) { const uint8_t b[] = {1, 2, 3}; s.WriteBlob(b, 3); }, bytes({3, 0, 0, 0, 1, 2, 3}),
         [](DataStream& s) { QByteArray v; s.ReadBlob(v); EXPECT_EQ(v, bytes({1, 2, 3})); }},
        {"empty blob", [](DataStream& s) { s.WriteBlob(nullptr, 0); }, le32(0),
         [](DataStream& s) { QByteArray v = "x"; s.ReadBlob(v); EXPECT_TRUE(v.isEmpty()); }},
        {"no image", [](DataStream& s) { s.WriteImage(nullptr); }, bytes({0}),
         [](DataStream& s) { auto img = std::make_unique<QImage>(2, 2, QImage::Format_ARGB32); s.ReadImage(img); EXPECT_EQ(img, nullptr); }},
        {"image that cannot be encoded: flag 1, empty blob", [](DataStream& s) { QImage none; s.WriteImage(&none); },
         bytes({1, 0, 0, 0, 0}),
         [](DataStream& s) { auto img = std::make_unique<QImage>(2, 2, QImage::Format_ARGB32); s.ReadImage(img); EXPECT_EQ(img, nullptr); }},
        {"no font", [](DataStream& s) { s.WriteFont(nullptr); }, bytes({0}),
         [](DataStream& s) { auto f = std::make_unique<FontSpec>(); s.ReadFont(f); EXPECT_EQ(f, nullptr); }},
        {"font", [](DataStream& s) { FontSpec f{QStringLiteral("Tahoma"), 12.0f, FontSpec::Bold | FontSpec::Italic, FontSpec::UnitPoint}; s.WriteFont(&f); },
         cat({bytes({1}), str("Tahoma"), str("12.000000"), le32(3), le32(3)}),
         [](DataStream& s) {
             // Starting from null checks that flag 1 creates the font. The expected bytes show
             // Bold | Italic and UnitPoint each stored as the int 3.
             std::unique_ptr<FontSpec> f;
             s.ReadFont(f);
             ASSERT_NE(f, nullptr);
             EXPECT_EQ(*f, (FontSpec{QStringLiteral("Tahoma"), 12.0f, 3, 3}));
         }},
        {"no matrix", [](DataStream& s) { s.WriteMatrix(nullptr); }, bytes({0}),
         [](DataStream& s) { auto m = std::make_unique<Matrix>(); s.ReadMatrix(m); EXPECT_EQ(m, nullptr); }},
        {"matrix as m11 m12 m21 m22 dx dy", [](DataStream& s) { Matrix m(1, 0.5f, -0.25f, 2, 10.5f, -3); s.WriteMatrix(&m); },
         cat({bytes({1}), str("1.000000"), str("0.500000"), str("-0.250000"), str("2.000000"), str("10.500000"), str("-3.000000")}),
         [](DataStream& s) {
             // As with the font, flag 1 into a null pointer must create the matrix; IsEqual then
             // compares all six elements.
             std::unique_ptr<Matrix> m;
             s.ReadMatrix(m);
             ASSERT_NE(m, nullptr);
             EXPECT_TRUE(m->IsEqual(Matrix(1, 0.5f, -0.25f, 2, 10.5f, -3)));
         }},
        {"missing file", [](DataStream& s) { s.WriteFile(QStringLiteral("/nonexistent/velmora/none.txt")); }, bytes({0}),
         [](DataStream& s) { QString p = "x"; s.ReadFile(testsupport::scratchDir(), p); EXPECT_TRUE(p.isEmpty()); }},
        {"embedded file: plain name and contents", [](DataStream& s) { s.WriteFile(sampleFile); },
         cat({bytes({1}), str("note.txt"), blob("hi")}),
         [](DataStream& s) {
             // The record holds only the plain name, not the source folder, so only the extracted
             // file's name and contents are compared.
             QString p;
             s.ReadFile(testsupport::scratchDir(), p);
             EXPECT_EQ(QFileInfo(p).fileName(), QStringLiteral("note.txt"));
             EXPECT_EQ(readWhole(p), QByteArray("hi"));
         }},
    };
    return cases;
}

} // namespace

TEST(DataStreamEncoding, EveryItemHasItsExactBytesAndReadsBack)
{
    // Each case starts from a fresh empty stream, so no case can affect another's bytes or failure
    // state.
    for (const EncodingCase& c : encodingCases()) {
        SCOPED_TRACE(c.name);
        DataStream s;
        c.write(s);
        EXPECT_FALSE(s.WriteFailed());
        EXPECT_EQ(hex(contents(s)), hex(c.expected));
        // Reading starts at position 0 on the stream just written. The position check after it
        // proves the reader consumed exactly the record's bytes, no more and no fewer.
        c.readBack(s);
        EXPECT_FALSE(s.Failed());
        EXPECT_EQ(s.GetPosition(), s.GetLength());
    }
}

TEST(DataStreamEncoding, ItemsChainAndReadInOrder)
{
    DataStream s;
    // Each writer returns the stream, so calls chain and the items lie back to back in call order.
    s.WriteInt(7).WriteString(QStringLiteral("x")).WriteColor(Color(1, 2, 3, 4)).WriteFloat(1.5f);
    EXPECT_EQ(hex(contents(s)), hex(cat({le32(7), str("x"), bytes({1, 2, 3, 4}), str("1.500000")})));
    int32_t i;
    QString t;
    Color c;
    float f;
    s.ReadInt(i).ReadString(t).ReadColor(c).ReadFloat(f);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(t, QStringLiteral("x"));
    EXPECT_EQ(c, Color(1, 2, 3, 4));
    EXPECT_EQ(f, 1.5f);
    EXPECT_FALSE(s.Failed());
}

TEST(DataStreamEncoding, FloatTextDoesNotFollowTheUserLocale)
{
    // The reference bytes are written before the locale changes, under whatever locale the run
    // started with.
    DataStream c;
    c.WriteFloat(1234.5f).WriteFloat(-0.125f);
    // setlocale's result may be overwritten by the next call, so the name is copied into a
    // std::string before switching.
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old ? old : "C";
    // A German locale uses a comma as decimal separator, so formatting that followed it would
    // write 1234,500000 instead of 1234.500000.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 locale not available";
    DataStream de;
    de.WriteFloat(1234.5f).WriteFloat(-0.125f);
    float a = 0, b = 0;
    de.ReadFloat(a).ReadFloat(b);
    // The old locale is restored before the expectations, so later tests run under it even when
    // one of these fails.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(hex(contents(de)), hex(contents(c)));
    EXPECT_EQ(a, 1234.5f);
    EXPECT_EQ(b, -0.125f);
}

// Numbers are written straight into the buffer; the record must be the string record of
// their printf text, whatever the value and wherever the buffer has to grow.
TEST(DataStreamEncoding, NumbersAsTextAreStringRecordsOfTheirPrintfText)
{
    // Both int extremes and the digit-count boundaries 9/10 and 99/100 change the text's length,
    // and so the record's size.
    const int ints[] = {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0, -1, 9, 10, 99, 100,
                        -100, 123456789, -987654321, 1000000000};
    // 0.0000005f and 0.0000015f sit at the sixth-decimal rounding edge of %f. Float max prints
    // with 39 integer digits, the longest text here, yet it stays within text[64].
    const float floats[] = {0.0f, -0.0f, 1.0f, -1.5f, 0.0000005f, 0.0000015f, 123456.789f, 1e10f, -3e-5f,
                            std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
                            std::numeric_limits<float>::denorm_min()};
    // Starting 3 bytes short of a full buffer moves each record across a growth once.
    for (int prefill : {0, 1021}) {
        SCOPED_TRACE(prefill);
        // Both streams start with the same 1024-byte capacity, so with prefill 1021 the first
        // record outgrows it in each.
        DataStream s(1024);
        DataStream expected(1024);
        for (int i = 0; i < prefill; ++i) {
            s.WriteByte(0);
            expected.WriteByte(0);
        }
        char text[64];
        for (int v : ints) {
            s.WriteIntText(v);
            std::snprintf(text, sizeof text, "%d", v);
            expected.WriteString(QString::fromLatin1(text));
        }
        // A stroke's point: its time as text, x, y and the flag.
        for (int v : ints) {
            // The flag keeps only the low byte: for -1 it writes 0xFF, and for 1000000000
            // (0x3B9ACA00) it writes 0x00.
            s.WriteTimedPoint(v, PointI(v, -7), v & 0xFF);
            std::snprintf(text, sizeof text, "%d", v);
            expected.WriteString(QString::fromLatin1(text)).WriteInt(v).WriteInt(-7).WriteByte(v & 0xFF);
        }
        for (float v : floats) {
            s.WriteFloat(v);
            std::snprintf(text, sizeof text, "%f", double(v));
            expected.WriteString(QString::fromLatin1(text));
        }
        // The elements mix float max, whose text is the longest, with 1e-7f, whose text rounds to
        // 0.000000.
        Matrix m(std::numeric_limits<float>::max(), -0.5f, 0.0f, 1e-7f, -123.25f, 4096.0f);
        s.WriteMatrix(&m);
        // The expected matrix record is built by hand: flag byte 1, then each element from
        // GetElements as its %f text.
        expected.WriteByte(1);
        float elements[6];
        m.GetElements(elements);
        for (float v : elements) {
            std::snprintf(text, sizeof text, "%f", double(v));
            expected.WriteString(QString::fromLatin1(text));
        }
        EXPECT_EQ(hex(contents(s)), hex(contents(expected)));
        EXPECT_FALSE(s.WriteFailed());

        // Rewind resets only the read position; the written bytes stay. The floats and the matrix
        // are not read back here, since the encoding cases read such values.
        s.Rewind();
        for (int i = 0; i < prefill; ++i) {
            uint8_t b;
            s.ReadByte(b);
        }
        for (int v : ints) {
            // 7 is not among the ints, so a reader that left the variable untouched would be
            // caught.
            int back = 7;
            s.ReadIntText(back);
            EXPECT_EQ(back, v);
        }
        for (int v : ints) {
            int tick = 7;
            PointI p;
            uint8_t flag = 0;
            s.ReadIntText(tick).ReadPoint(p).ReadByte(flag);
            EXPECT_EQ(tick, v);
            EXPECT_EQ(p, PointI(v, -7));
            EXPECT_EQ(flag, uint8_t(v & 0xFF));
        }
        EXPECT_FALSE(s.Failed());
    }
}

TEST(DataStreamEncoding, NoFileIsTheRecordOfAMissingOne)
{
    DataStream plain;
    plain.WriteFile(QString());
    // A null path writes the same single 0 byte as a file that does not exist.
    EXPECT_EQ(hex(contents(plain)), hex(bytes({0})));
    // Undo's comparison stream: flag 2, the path, size -1 and time 0.
    DataStream identity;
    // An identity-only stream stores no contents: after the flag and the empty path's four-byte
    // count come sixteen bytes of size and time.
    identity.SetIdentityOnly(true);
    identity.WriteFile(QString());
    EXPECT_EQ(hex(contents(identity)),
              hex(cat({bytes({2}), str(""), le32(0xFFFFFFFFu), le32(0xFFFFFFFFu), le32(0), le32(0)})));
    DataStream missing;
    missing.SetIdentityOnly(true);
    missing.WriteFile(QStringLiteral("/nonexistent/velmora/none.txt"));
    // Identity's bytes from offset 5, past the flag and the empty string's count, are exactly
    // those sixteen bytes. So a missing file's record ends with the same size and time whatever
    // its path.
    EXPECT_EQ(contents(missing).mid(contents(missing).size() - 16), contents(identity).mid(5));
}

TEST(DataStreamEncoding, FloatReaderTakesTheLeadingNumber)
{
    // Reading stops at the first character that cannot continue a number, so "1,5" and "1.#INF00"
    // both give 1. Text with no number gives 0. "1e999", beyond float range, gives float max
    // rather than infinity.
    struct Case { const char* text; float value; } cases[] = {
        {"1.5", 1.5f}, {"  -2.25xyz", -2.25f}, {"abc", 0.0f}, {"", 0.0f}, {"1e2", 100.0f},
        {"1,5", 1.0f}, {"1.#INF00", 1.0f}, {"1e999", std::numeric_limits<float>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DataStream s;
        s.WriteString(QString::fromLatin1(c.text));
        // -7 is no expected result, so a reader that skipped the assignment would be caught.
        float f = -7;
        s.ReadFloat(f);
        EXPECT_EQ(f, c.value);
        EXPECT_FALSE(s.Failed());
    }
}

// Short number texts are parsed in place, long ones through a string: both read the same
// and leave the stream at the next item.
TEST(DataStreamEncoding, NumberTextsOfEveryLengthReadAlike)
{
    // The pad lengths cluster between 25 and 32 characters, with 500 far beyond, so reads on both
    // sides of the in-place limit are covered. The trailing WriteInt(9) shows each reader stops
    // exactly at its record's end.
    for (int blanks : {0, 25, 26, 27, 31, 32, 500}) {
        SCOPED_TRACE(blanks);
        const QString pad(blanks, QLatin1Char(' '));
        DataStream s;
        s.WriteString(pad + QStringLiteral("-42")).WriteString(pad + QStringLiteral("2.5")).WriteInt(9);
        int v = 0;
        float f = 0;
        int32_t next = 0;
        s.ReadIntText(v).ReadFloat(f).ReadInt(next);
        EXPECT_EQ(v, -42);
        EXPECT_EQ(f, 2.5f);
        EXPECT_EQ(next, 9);
        EXPECT_FALSE(s.Failed());
    }
}

TEST(DataStreamEncoding, ImageIsStoredAsPngAndDecodesToTheSamePixels)
{
    QImage img(3, 2, QImage::Format_ARGB32);
    // One half-transparent pixel among opaque ones checks that alpha survives the round trip.
    img.fill(qRgba(10, 20, 30, 255));
    img.setPixel(1, 1, qRgba(200, 100, 50, 128));
    DataStream s;
    s.WriteImage(&img);
    const QByteArray all = contents(s);
    // The record is a flag byte, a four-byte length and the blob, so it must be longer than those
    // five bytes plus the eight-byte PNG signature.
    ASSERT_GT(all.size(), 5 + 8);
    EXPECT_EQ(uint8_t(all[0]), 1);
    // The length field counts everything after the five header bytes: the encoded image only.
    EXPECT_EQ(le32(uint32_t(all.size() - 5)), all.mid(1, 4));
    EXPECT_EQ(all.mid(5, 8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    std::unique_ptr<QImage> back;
    s.ReadImage(back);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->size(), img.size());
    // The decoder may return another format, so the result is converted before the pixels are
    // compared.
    EXPECT_EQ(back->convertToFormat(QImage::Format_ARGB32), img);
}

TEST(DataStreamEncoding, UndecodableImageBytesGiveAPresentButNullImage)
{
    DataStream s;
    s.WriteByte(1).WriteBlob(reinterpret_cast<const uint8_t*>("not an image"), 12);
    std::unique_ptr<QImage> img;
    s.ReadImage(img);
    ASSERT_NE(img, nullptr);
    EXPECT_TRUE(img->isNull());
    EXPECT_FALSE(s.Failed());
    // The blob is consumed even though it did not decode, leaving the stream at its end.
    EXPECT_EQ(s.GetPosition(), s.GetLength());
}

// A stored picture that does not decode here (damaged, or of a kind this build cannot read)
// draws nothing but is written back byte for byte: saving must not lose it.
TEST(DataStreamEncoding, UndecodablePictureIsWrittenBackAsStored)
{
    QImage real(4, 4, QImage::Format_ARGB32);
    real.fill(qRgba(1, 2, 3, 255));
    QByteArray png;
    ImageToPngMemory(png, &real);
    // One case is no image at all; the other is the first half of a valid PNG, cut off mid-data.
    const QByteArray cases[] = {"not an image", png.left(png.size() / 2)};
    for (const QByteArray& stored : cases) {
        DataStream in;
        in.WriteByte(1).WriteBlob(reinterpret_cast<const uint8_t*>(stored.constData()), int(stored.size()));
        // A valid picture follows each undecodable one, so the counter can be seen to count only
        // the failure.
        in.WriteByte(1).WriteBlob(reinterpret_cast<const uint8_t*>(png.constData()), int(png.size()));
        std::unique_ptr<QImage> undecoded, decoded;
        in.ReadImage(undecoded).ReadImage(decoded);
        ASSERT_NE(undecoded, nullptr);
        EXPECT_TRUE(undecoded->isNull());
        ASSERT_NE(decoded, nullptr);
        EXPECT_FALSE(decoded->isNull());
        EXPECT_EQ(in.UndecodedPictures(), 1);
        DataStream out;
        out.WriteImage(undecoded.get());
        // mid(5) skips the flag and length: the blob written back must equal the stored bytes
        // exactly.
        EXPECT_EQ(contents(out).mid(5), stored);
        EXPECT_EQ(uint8_t(contents(out)[0]), 1);
        in.Rewind();
        // Rewind also resets the count of undecodable pictures.
        EXPECT_EQ(in.UndecodedPictures(), 0);
    }
}

// Pictures up to the program's own limit decode: Qt's decoders must be allowed the memory
// the limit implies (a 6000 x 6000 picture takes 137 MB, past Qt's default).
TEST(DataStreamEncoding, PicturesWithinThePixelLimitDecode)
{
    // allocationLimit is in megabytes; shifting by 20 turns it into bytes to compare with
    // kMaxPicturePixels * 8.
    EXPECT_GE(int64_t(QImageReader::allocationLimit()) << 20, kMaxPicturePixels * 8);
    QImage big(6000, 6000, QImage::Format_ARGB32);
    big.fill(qRgba(10, 200, 30, 128));
    QByteArray png;
    ImageToPngMemory(png, &big);
    // The source image is released before decoding, so the test does not hold two large images at
    // once.
    big = QImage();
    ASSERT_FALSE(png.isEmpty());
    DataStream s;
    s.WriteByte(1).WriteBlob(reinterpret_cast<const uint8_t*>(png.constData()), int(png.size()));
    std::unique_ptr<QImage> back;
    s.ReadImage(back);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->size(), QSize(6000, 6000));
    EXPECT_EQ(s.UndecodedPictures(), 0);
}

TEST(DataStreamEncoding, MatrixFlagCreatesReusesOrDeletes)
{
    DataStream s;
    Matrix m(2, 0, 0, 2, 1, 1);
    // Three records: two present copies of m, then one absent matrix.
    s.WriteMatrix(&m).WriteMatrix(&m).WriteMatrix(nullptr);

    std::unique_ptr<Matrix> target;
    s.ReadMatrix(target);   // flag 1 into nothing creates one
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->IsEqual(m));

    target->SetElements(9, 9, 9, 9, 9, 9);
    const Matrix* before = target.get();
    s.ReadMatrix(target);   // flag 1 into an existing matrix overwrites it in place
    EXPECT_EQ(target.get(), before);
    EXPECT_TRUE(target->IsEqual(m));

    s.ReadMatrix(target);   // flag 0 deletes
    EXPECT_EQ(target, nullptr);
    EXPECT_FALSE(s.Failed());
}

TEST(DataStreamEncoding, ArrayReadersAppend)
{
    DataStream s;
    s.WriteIntArray({3, 4}).WriteStringArray({"c"});
    std::vector<int> ints{1, 2};
    QStringList strings{"a", "b"};
    // Read arrays are appended after the existing elements, not put in their place.
    s.ReadIntArray(ints).ReadStringArray(strings);
    EXPECT_EQ(ints, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(strings, (QStringList{"a", "b", "c"}));
}

TEST(DataStreamEncoding, CountOfZeroOrLessReadsEmptyAndTakesFourBytes)
{
    // Every non-positive count, down to int32 min, must read as empty and skip just the four count
    // bytes.
    for (int32_t count : {0, -1, -5, std::numeric_limits<int32_t>::min()}) {
        SCOPED_TRACE(count);
        DataStream s;
        s.WriteInt(count).WriteInt(99);
        QString text = "old";
        std::vector<int> ints{1};
        QStringList strings{"x"};
        // ReadString empties its target. The array readers below leave theirs as they were, since
        // they append nothing.
        s.ReadString(text);
        EXPECT_TRUE(text.isEmpty());
        EXPECT_EQ(s.GetPosition(), 4);
        s.Rewind();
        s.ReadIntArray(ints);
        EXPECT_EQ(ints, std::vector<int>{1});
        s.Rewind();
        // ReadStringArray leaves the position just after the count, so the next int read is 99.
        s.ReadStringArray(strings);
        EXPECT_EQ(strings, QStringList{"x"});
        int32_t next = 0;
        s.ReadInt(next);
        EXPECT_EQ(next, 99);
        EXPECT_FALSE(s.Failed());
    }
}

// ---- growth and storage ------------------------------------------------------------------

TEST(DataStreamGrowth, CapacityGrowsByTheLargerOfTwiceTheRequestAnd1024)
{
    // An initialCapacity of -1 means Allocate is not called, and the stream starts with capacity
    // 0.
    struct Case { const char* name; int initialCapacity; int prefill; std::function<void(DataStream&)> write; int capacity; };
    // The expected capacities all follow new = old + max(2 × bytes requested, 1024). An int into
    // 1022 of 1024 bytes adds max(8, 1024), giving 2048. A 3000-byte blob first takes its count to
    // 1024, then adds 6000, giving 7024. The font's parts total 35 bytes, so 988 + 35 = 1023 would
    // fit. Only reserving 37 up front (1025) makes it grow.
    const Case cases[] = {
        {"first int into an empty stream", -1, 0, [](DataStream& s) { s.WriteInt(1); }, 1024},
        {"1022 + 4 bytes", 1024, 1022, [](DataStream& s) { s.WriteInt(1); }, 2048},
        {"exact fit does not grow", 1024, 1020, [](DataStream& s) { s.WriteInt(1); }, 1024},
        {"string reserves 2n+4 at once", -1, 0, [](DataStream& s) { s.WriteString(QString(600, QChar('a'))); }, 1204 * 2},
        {"blob grows by twice its length", -1, 0,
         [](DataStream& s) { std::vector<uint8_t> b(3000, 7); s.WriteBlob(b.data(), 3000); }, 1024 + 6000},
        {"font reserves 37 before its parts", 1024, 988,
         [](DataStream& s) { FontSpec f{QStringLiteral("A"), 1.0f, 0, 3}; s.WriteFont(&f); }, 2048},
        {"point reserves 8", 1024, 1020, [](DataStream& s) { s.WritePoint(PointI(1, 2)); }, 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataStream s;
        if (c.initialCapacity >= 0)
            s.Allocate(c.initialCapacity);
        for (int i = 0; i < c.prefill; ++i)
            s.WriteByte(0);
        c.write(s);
        EXPECT_EQ(s.GetCapacity(), c.capacity);
        EXPECT_FALSE(s.WriteFailed());
    }
}

TEST(DataStreamGrowth, GrowingKeepsTheBytesWritten)
{
    DataStream s;
    // WriteByte(i) keeps the low byte, so byte i of the buffer must equal uint8_t(i) across every
    // growth.
    for (int i = 0; i < 5000; ++i)
        s.WriteByte(i);
    ASSERT_EQ(s.GetLength(), 5000);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(*s.GetBuffer(i), uint8_t(i));
}

TEST(DataStreamGrowth, RequestsBeyondTheInt32RangeAreRefused)
{
    DataStream s;
    s.WriteInt(5);
    // A request that cannot fit in int32 is refused: the capacity stays 1024, is returned, and
    // WriteFailed is set.
    EXPECT_EQ(s.Reserve(0xFFFFFFFFu), 1024);
    EXPECT_TRUE(s.WriteFailed());
    EXPECT_EQ(s.Reserve(0x7FFFFFFCu), 1024);   // 4 + that passes 2^31 - 1
    // The refused requests wrote nothing: the length is still the one int.
    EXPECT_EQ(s.GetLength(), 4);
    s.Clear();
    // Clear resets the write failure along with the length.
    EXPECT_FALSE(s.WriteFailed());
}

TEST(DataStreamStorage, ConstructorsAndState)
{
    DataStream empty;
    EXPECT_EQ(empty.GetCapacity(), 0);
    EXPECT_EQ(empty.GetLength(), 0);
    EXPECT_EQ(empty.GetPosition(), 0);
    // CanRead(n) asks whether n more bytes remain, so CanRead(0) is true even on an empty stream.
    EXPECT_TRUE(empty.CanRead(0));
    EXPECT_FALSE(empty.CanRead(1));

    DataStream sized(64);
    EXPECT_EQ(sized.GetCapacity(), 64);
    EXPECT_EQ(sized.GetLength(), 0);

    const uint8_t raw[] = {1, 2, 3};
    // A stream built from bytes has the data's size as its length; its capacity is that size
    // unless a larger one is given.
    DataStream exact(raw, 3);
    EXPECT_EQ(exact.GetCapacity(), 3);
    EXPECT_EQ(exact.GetLength(), 3);
    EXPECT_EQ(exact.ToByteArray(), bytes({1, 2, 3}));
    DataStream roomy(raw, 3, 10);
    EXPECT_EQ(roomy.GetCapacity(), 10);
    EXPECT_EQ(roomy.GetLength(), 3);

    uint8_t b;
    exact.ReadByte(b).ReadByte(b);
    EXPECT_TRUE(exact.CanRead(1));
    EXPECT_FALSE(exact.CanRead(2));
    exact.ReadByte(b);
    EXPECT_TRUE(exact.CanRead(0));
    EXPECT_FALSE(exact.CanRead(1));
    exact.Rewind();
    EXPECT_EQ(exact.GetPosition(), 0);

    exact.Clear();
    EXPECT_EQ(exact.GetLength(), 0);
    // Clear drops the data but keeps the allocated capacity.
    EXPECT_EQ(exact.GetCapacity(), 3);
}

TEST(DataStreamStorage, SeekMovesWithinTheDataOnlyAndNotPastAFailure)
{
    const uint8_t raw[] = {1, 2, 3, 4, 5};
    DataStream ds(raw, 5);
    uint8_t b = 0;
    EXPECT_TRUE(ds.Seek(3));
    ds.ReadByte(b);
    EXPECT_EQ(b, 4);
    EXPECT_TRUE(ds.Seek(0));
    ds.ReadByte(b);
    EXPECT_EQ(b, 1);
    // The end position itself is a valid seek target; only reading from it fails.
    EXPECT_TRUE(ds.Seek(5));   // the end: nothing left, nothing failed
    EXPECT_FALSE(ds.Failed());
    EXPECT_FALSE(ds.CanRead(1));
    for (int outside : {-1, 6}) {
        EXPECT_FALSE(ds.Seek(outside));
        EXPECT_EQ(ds.GetPosition(), 5);
    }
    ds.ReadByte(b);   // past the end: failed, and a seek does not hide it
    ASSERT_TRUE(ds.Failed());
    // Once a read has failed, Seek refuses even valid targets, so moving back cannot hide the
    // failure.
    EXPECT_FALSE(ds.Seek(0));
    EXPECT_TRUE(ds.Failed());
}

TEST(DataStreamStorage, SaveAndLoadRoundTripCreatingFolders)
{
    const QString path = testsupport::scratchDir() + QStringLiteral("/a/b/doc");
    // SaveFile creates the missing a and b folders on the way.
    DataStream s(1 << 20);
    s.WriteInt(20110914).WriteString(QStringLiteral("page"));
    ASSERT_TRUE(s.SaveFile(path));

    DataStream back;
    // LoadFile replaces any existing contents; the capacity then matches the file size, not the
    // saved stream's 1 MiB.
    back.WriteInt(1);   // replaced entirely
    ASSERT_TRUE(back.LoadFile(path));
    EXPECT_EQ(back.GetLength(), s.GetLength());
    EXPECT_EQ(back.GetCapacity(), s.GetLength());
    EXPECT_EQ(back.GetPosition(), 0);
    EXPECT_EQ(back.ToByteArray(), s.ToByteArray());
    int32_t version;
    back.ReadInt(version);
    EXPECT_EQ(version, 20110914);
}

// A pipe tells no size: everything written to it is read, past the first block.
TEST(DataStreamStorage, LoadReadsAPipeToItsEnd)
{
    const QString fifo = testsupport::scratchDir() + QStringLiteral("/pipe.inkd");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray bytes(300000, '\0');
    // The pattern steps by 7 and shifts every 251 bytes, so a block copied to the wrong offset
    // would not match.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + i / 251);
    // Opening a FIFO for writing blocks until a reader opens it, so the writer runs on its own
    // thread while LoadFile reads.
    std::thread writer([&] {
        QFile out(fifo);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
    });
    DataStream s;
    const bool loaded = s.LoadFile(fifo);
    writer.join();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(s.GetLength(), bytes.size());
    EXPECT_EQ(s.ToByteArray(), bytes);
    QFile::remove(fifo);
}

// A file written over while it is read is refused, never read as part old and part new
// bytes. One that another file is renamed over meanwhile is refused too, as a read in
// parts is, unless the clock's tick hides it: then it is read whole as it was.
TEST(DataStreamStorage, AFileWrittenOverWhileReadIsNeverMixed)
{
    const QString path = testsupport::scratchDir() + QStringLiteral("/rewritten.inkd");
    // Both contents are 3 MiB of one repeated letter, so any mix of old and new bytes is easy to
    // tell from a whole a.
    const QByteArray a(3 << 20, 'a'), b(3 << 20, 'b');
    const auto write = [](const QString& to, const QByteArray& bytes, QIODevice::OpenMode mode) {
        QFile f(to);
        return f.open(mode) && f.write(bytes) == bytes.size();
    };
    // An in-place write keeps the same file and size. The truncating write shrinks it to 5 << 20
    // >> 1 = 2.5 MiB. The rename puts a different file under the same name.
    struct Case {
        const char* name;
        std::function<bool()> change;
    } cases[] = {
        {"written in place", [&] { return write(path, b, QIODevice::ReadWrite); }},
        {"truncated and written", [&] { return write(path, b.left(5 << 20 >> 1), QIODevice::WriteOnly); }},
        {"another file renamed over it", [&] {
             return write(path + ".new", b, QIODevice::WriteOnly) && ::rename(QFile::encodeName(path + ".new"),
                                                                               QFile::encodeName(path)) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(write(path, a, QIODevice::WriteOnly));
        // Written long ago: a change now moves its time even within the clock's tick.
        const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), old, 0), 0);
        bool changed = false;
        // The hook runs during LoadFile; changed makes the change happen on its first call only.
        DataStream::SetLoadPauseForTests([&](qint64) {
            if (!changed)
                changed = c.change();
        });
        DataStream s;
        const bool loaded = s.LoadFile(path);
        // Clearing the hook leaves later loads unpaused.
        DataStream::SetLoadPauseForTests({});
        ASSERT_TRUE(changed);
        // Either outcome passes: a load that succeeds must hold exactly the old bytes, and a
        // refused one must leave the stream empty.
        if (loaded)
            EXPECT_TRUE(s.ToByteArray() == a);
        else
            EXPECT_EQ(s.GetLength(), 0);
    }
    QFile::remove(path);
}

TEST(DataStreamStorage, LoadOfMissingFileLeavesAnEmptyStream)
{
    DataStream s;
    s.WriteInt(1);
    // A failed load empties the stream and frees its storage, bringing the capacity back to 0.
    EXPECT_FALSE(s.LoadFile(testsupport::scratchDir() + QStringLiteral("/missing.inkd")));
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(s.GetCapacity(), 0);
    EXPECT_FALSE(s.LoadFile(testsupport::scratchDir()));   // a folder is no file
}

TEST(DataStreamStorage, FailedSaveReportsAndKeepsTheOldFile)
{
    const QString dir = testsupport::scratchDir();
    const QString blocker = writeTextFile(dir, QStringLiteral("plainfile"), "old");
    DataStream s;
    s.WriteInt(1);
    EXPECT_FALSE(s.SaveFile(blocker + QStringLiteral("/child.inkd")));   // a file stands where a folder must be
    EXPECT_TRUE(s.WriteFailed());
    EXPECT_FALSE(s.SaveFile(dir));                                       // a folder cannot be replaced
    // Neither failed save touched the file standing in the way.
    EXPECT_EQ(readWhole(blocker), QByteArray("old"));
}

// A short document saved over an older one on a disk without room: the save says so and
// the old file stays whole. The kernel refuses the bytes, under a file size limit (no
// privileges needed) and on a small file system filled up (where mounting is allowed).
TEST(DataStreamStorage, ASaveThatDoesNotFitKeepsTheOldFile)
{
    // The old text is 21 × 150 = 3150 bytes, under the 4096-byte limit. The new stream holds 1500
    // ints, 6000 bytes, which is past it.
    const QByteArray old = QByteArray("the lesson as it was ").repeated(150);
    DataStream s(64 * 1024);
    for (int i = 0; i < 1500; ++i)
        s.WriteInt(i);
    ASSERT_GT(s.GetLength(), 4096);
    {
        const QString dir = testsupport::scratchDir();
        const QString path = dir + QStringLiteral("/lesson.inkd");
        ASSERT_TRUE(testsupport::WritePlain(path, old));
        // The save runs under a 4096-byte file size limit and must have run and returned false.
        EXPECT_EQ(testsupport::RunWithFileSizeLimit(4096, [&] { return s.SaveFile(path); }), std::optional<bool>(false));
        EXPECT_EQ(testsupport::Summary(readWhole(path)), testsupport::Summary(old));
        // No temporary or partial file remains beside the kept one.
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("lesson.inkd")});
    }
    // Mounting may need privileges, so this half is skipped, with the reason, when no small file
    // system can be had.
    testsupport::SmallFileSystem small;
    if (!small.Mounted())
        GTEST_SKIP() << small.WhyNot();
    const QString path = small.Path() + QStringLiteral("/lesson.inkd");
    ASSERT_TRUE(testsupport::WritePlain(path, old));
    // Once the file system is filled there is no room left, so the kernel refuses the save's
    // bytes.
    ASSERT_TRUE(small.Fill());
    EXPECT_FALSE(s.SaveFile(path));
    EXPECT_TRUE(s.WriteFailed());
    EXPECT_EQ(testsupport::Summary(readWhole(path)), testsupport::Summary(old));
    EXPECT_EQ(QDir(small.Path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral(".filler"), QStringLiteral("lesson.inkd")}));
}

// ---- embedded files ----------------------------------------------------------------------

TEST(DataStreamFiles, StoredNamesCannotLeaveTheFolder)
{
    // Stored names are cut to their last component after either separator. A last component that
    // is empty, . or .. gives no file, as "dir/" and "a\\.." both end.
    struct Case { const char* stored; const char* expectedName; } cases[] = {
        {"../evil", "evil"}, {"..\\..\\evil", "evil"}, {"/etc/evil", "evil"}, {"C:\\docs\\a.txt", "a.txt"},
        {"..", nullptr}, {".", nullptr}, {"", nullptr}, {"dir/", nullptr}, {"a\\..", nullptr},
    };
    const QString parent = testsupport::scratchDir();
    const QString folder = parent + QStringLiteral("/files");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        DataStream s;
        s.WriteByte(1).WriteString(QString::fromLatin1(c.stored)).WriteBlob(reinterpret_cast<const uint8_t*>("data"), 4).WriteInt(77);
        QString path = "before";
        s.ReadFile(folder, path);
        if (c.expectedName) {
            ASSERT_FALSE(path.isEmpty());
            EXPECT_EQ(QFileInfo(path).fileName(), QString::fromLatin1(c.expectedName));
            // Canonical paths resolve any links, so the containment check holds even if the
            // scratch folder is reached through one.
            EXPECT_TRUE(QFileInfo(path).canonicalFilePath().startsWith(QFileInfo(folder).canonicalFilePath() + "/"));
            EXPECT_EQ(readWhole(path), QByteArray("data"));
        } else {
            EXPECT_TRUE(path.isEmpty());
        }
        int32_t next = 0;
        s.ReadInt(next);   // the record is consumed either way
        EXPECT_EQ(next, 77);
        EXPECT_FALSE(s.Failed());
    }
    // Only the files folder exists in the parent, so no case wrote outside it.
    EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"files"});
}

TEST(DataStreamFiles, TwoEmbeddedFilesOfOneNameKeepTheirContents)
{
    const QString folder = testsupport::scratchDir();
    DataStream s;
    s.WriteByte(1).WriteString("same.png").WriteBlob(reinterpret_cast<const uint8_t*>("first"), 5);
    s.WriteByte(1).WriteString("same.png").WriteBlob(reinterpret_cast<const uint8_t*>("second"), 6);
    QString a, b;
    s.ReadFile(folder, a).ReadFile(folder, b);
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    // The second file gets its own path instead of overwriting the first.
    EXPECT_NE(a, b);
    EXPECT_EQ(readWhole(a), QByteArray("first"));
    EXPECT_EQ(readWhole(b), QByteArray("second"));
}

TEST(DataStreamFiles, ExtractionNeedsAnExistingFolder)
{
    DataStream s;
    s.WriteByte(1).WriteString("x.txt").WriteBlob(reinterpret_cast<const uint8_t*>("1"), 1);
    QString path = "before";
    // The folder is missing, so nothing is extracted, yet the whole record is still read.
    s.ReadFile(testsupport::scratchDir() + QStringLiteral("/not/there"), path);
    EXPECT_TRUE(path.isEmpty());
    EXPECT_EQ(s.GetPosition(), s.GetLength());
}

TEST(DataStreamFiles, AFolderIsNoFileToEmbed)
{
    DataStream s;
    s.WriteFile(testsupport::scratchDir()).WriteInt(5);
    // A folder is written as an absent file, flag 0 alone, and the stream does not count it as a
    // write failure.
    EXPECT_EQ(hex(s.ToByteArray()), hex(cat({bytes({0}), le32(5)})));
    EXPECT_FALSE(s.WriteFailed());
}

TEST(DataStreamFiles, UnreadableFileIsLeftOutConsistently)
{
    // Permissions do not stop root from reading, so the test could not make an unreadable file.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const QString path = writeTextFile(testsupport::scratchDir(), QStringLiteral("secret.txt"), "x");
    // An empty permission set removes every right, the owner's included.
    QFile::setPermissions(path, QFileDevice::Permissions());
    DataStream s;
    s.WriteFile(path).WriteInt(5);
    // An unreadable file is written as absent, with no partial record before the next item.
    EXPECT_EQ(hex(s.ToByteArray()), hex(cat({bytes({0}), le32(5)})));
}

TEST(DataStreamFiles, EmbeddedFileRoundTripsWithBinaryContents)
{
    QByteArray data;
    // The 70000 bytes pass 65535 and include zero bytes, so a 16-bit length or a text-based copy
    // would not carry them intact.
    for (int i = 0; i < 70000; ++i)
        data.append(char(i * 7));
    const QString src = writeTextFile(testsupport::scratchDir(), QStringLiteral("sound.wav"), data);
    DataStream s;
    s.WriteFile(src);
    QString out;
    s.ReadFile(testsupport::scratchDir(), out);
    EXPECT_EQ(QFileInfo(out).fileName(), QStringLiteral("sound.wav"));
    EXPECT_EQ(readWhole(out), data);
}
