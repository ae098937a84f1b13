// The readers of the library's files: text lines in every encoding, figure sets whole,
// damaged and cut short, and the two kinds of shortcut.
#include "DataStream.h"
#include "FigureKinds.h"
#include "PenNodeFactory.h"
#include "PenNodeType.h"
#include "ResFixture.h"
#include "ResReaders.h"

namespace {

// Writes the FF FE mark, then the string's code units as they lie in memory, which are
// little-endian on a little-endian host.
QByteArray Utf16Le(const QString& text)
{
    QByteArray out("\xFF\xFE", 2);
    out.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return out;
}

// Writes the FE FF mark, then each code unit high byte first.
QByteArray Utf16Be(const QString& text)
{
    QByteArray out("\xFE\xFF", 2);
    for (QChar c : text) {
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xFF));
    }
    return out;
}

// RecalcBounds runs after both points are added, so the stroke's bounds cover them before it is
// saved or compared.
std::unique_ptr<PenNode> Stroke(int x0, int y0, int x1, int y1)
{
    std::unique_ptr<PenNode> node = CreatePenNode(PenNodeType::Curve);
    node->AddPointXY(x0, y0, 1, 10);
    node->AddPointXY(x1, y1, 0, 20);
    node->RecalcBounds();
    return node;
}

struct TextCase {
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

} // namespace

TEST(TextLines, EncodingsAndLineBreaks)
{
    // 250 characters: a plain line splits at 199 into 199 and 51; a UTF-16 line splits every 100
    // into 100, 100 and 50.
    const QString longLine(250, QLatin1Char('x'));
    const TextCase cases[] = {
        {"utf16le keeps CR", Utf16Le("Cat\r\nDog\r\nFox"), {"Cat\r", "Dog\r", "Fox"}},
        {"utf16be keeps CR", Utf16Be("Cat\r\nDog\r\n"), {"Cat\r", "Dog\r"}},
        {"plain, final break adds nothing", "Cat\r\nDog\r\nFox\r\n", {"Cat", "Dog", "Fox"}},
        {"empty lines stay", "a\n\nb", {"a", "", "b"}},
        {"utf8 bom dropped", "\xEF\xBB\xBF" "\xE7\x8C\xAB\n\xE7\x8B\x97", {QString::fromUtf8("\xE7\x8C\xAB"), QString::fromUtf8("\xE7\x8B\x97")}},
        {"gb18030 when not utf8", QByteArray("\xB9\xB7\n", 3), {QString::fromUtf8("\xE7\x8B\x97")}},
        {"long plain line split at 199", longLine.toLatin1(), {longLine.left(199), longLine.mid(199)}},
        {"long utf16 line split at 100", Utf16Le(longLine), {longLine.left(100), longLine.mid(100, 100), longLine.mid(200)}},
        {"empty file", QByteArray(), {}},
        {"odd byte after bom", QByteArray("\xFF\xFE" "A\x00" "B", 5), {"A"}},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(DecodeTextLines(c.bytes), c.lines) << c.name;
}

class SetReaderTest : public ResTest {
protected:
    void SetUp() override
    {
        ResTest::SetUp();
        // Either registration succeeds or the factory can already make curves; Stroke needs
        // CreatePenNode to work.
        ASSERT_TRUE(RegisterFigureKinds() || CreatePenNode(PenNodeType::Curve));
    }
};

TEST_F(SetReaderTest, ASavedSetReadsBackEqual)
{
    std::vector<std::unique_ptr<PenNode>> set;
    set.push_back(Stroke(0, 0, 40, 30));
    set.push_back(Stroke(5, 5, 90, 10));
    const QString path = lib + "/VirtualClassRes/Test.dat";
    ASSERT_TRUE(SaveFigureSet(path, set, false));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    std::vector<std::unique_ptr<PenNode>> back;
    // Complete means every record the count promised was read.
    EXPECT_EQ(ReadFigureSet(f.readAll(), back), SetReadResult::Complete);
    ASSERT_EQ(back.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(back[i]->IsEqual(set[i].get())) << i;
}

TEST_F(SetReaderTest, DamagedSetsKeepWhatReadWhole)
{
    std::vector<std::unique_ptr<PenNode>> set;
    set.push_back(Stroke(0, 0, 40, 30));
    set.push_back(Stroke(5, 5, 90, 10));
    const QByteArray whole = WriteFigureSet(set);
    // Overwrites only the leading 4-byte count, in host byte order, keeping both records after it.
    auto withCount = [&](int32_t count) {
        QByteArray b = whole;
        std::memcpy(b.data(), &count, 4);
        return b;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        SetReadResult result;
        size_t figures;
    };
    // A count of 3 over two records keeps both as Partial; a huge or negative count keeps none;
    // cutting 3 bytes keeps the first record; a 4-byte zero count is Complete with nothing; 2
    // bytes, too short for a count, is Empty.
    const Case cases[] = {
        {"short", QByteArray("\x01\x00", 2), SetReadResult::Empty, 0},
        {"count past the records", withCount(3), SetReadResult::Partial, 2},
        {"huge count", withCount(0x7FFFFFFF), SetReadResult::Partial, 0},
        {"negative count", withCount(-1), SetReadResult::Partial, 0},
        {"cut in the second record", whole.left(whole.size() - 3), SetReadResult::Partial, 1},
        {"unknown tag after two", [&] { QByteArray b = withCount(3); b.append("\x7F\x00\x00\x00", 4); return b; }(),
         SetReadResult::Partial, 2},
        {"zero figures", withCount(0).left(4), SetReadResult::Complete, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<PenNode>> out;
        EXPECT_EQ(ReadFigureSet(c.bytes, out), c.result) << c.name;
        EXPECT_EQ(out.size(), c.figures) << c.name;
    }
}

TEST_F(SetReaderTest, ASetReadInPartIsKeptBesideItsRewrite)
{
    const QString path = lib + "/VirtualClassRes/Chemical.dat";
    std::vector<std::unique_ptr<PenNode>> set;
    set.push_back(Stroke(0, 0, 40, 30));
    QByteArray damaged = WriteFigureSet(set);
    const int32_t three = 3;
    // A count of 3 over one record makes the load below partial.
    std::memcpy(damaged.data(), &three, 4);
    Write(path, damaged);

    CVirtualClass figures;
    figures.SetOwner(&sink, nullptr);
    figures.SetRect(RectLTRB(25, 35, 1895, 170));
    figures.Load();
    EXPECT_TRUE(figures.WasReadInPart());
    ASSERT_EQ(figures.GetCount(), 1);
    // Deleting the only figure forces a rewrite: the damaged bytes go to .bak unchanged and the
    // file keeps just a zero count, 4 zero bytes, with no error reported.
    figures.DeleteItem(0);
    QFile bak(path + ".bak");
    ASSERT_TRUE(bak.open(QIODevice::ReadOnly));
    EXPECT_EQ(bak.readAll(), damaged);
    QFile now(path);
    ASSERT_TRUE(now.open(QIODevice::ReadOnly));
    EXPECT_EQ(now.readAll(), QByteArray(4, '\0'));
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(SetReaderTest, AFailedRewriteIsReported)
{
    // The set's folder is a file: nothing can be written there.
    Write(lib + "/VirtualClassRes", "not a folder");
    CVirtualClass figures;
    figures.SetOwner(&sink, nullptr);
    figures.SetRect(RectLTRB(25, 35, 1895, 170));
    figures.Load();
    // The save fails and reports exactly one error to the sink.
    EXPECT_FALSE(figures.SaveFile());
    ASSERT_EQ(sink.errors.size(), 1u);
}

TEST_F(ResTest, Shortcuts)
{
    Write(lib + "/News.url", "[InternetShortcut]\r\nURL=https://news.example/\r\n");
    // The URL comes from the InternetShortcut section; the same key in any other section gives an
    // empty string.
    EXPECT_EQ(ReadUrlShortcut(lib + "/News.url"), "https://news.example/");
    Write(lib + "/Empty.url", "[Other]\nURL=x\n");
    EXPECT_EQ(ReadUrlShortcut(lib + "/Empty.url"), QString());

    Write(lib + "/Formavia.lnk", "[Shortcut]\nTarget=Formavia\n");
    // A relative Target is resolved against the program folder, an absolute one is kept, a symlink
    // named .lnk gives what it points to, and unreadable content gives an empty string.
    EXPECT_EQ(ResolveToolShortcut(lib + "/Formavia.lnk", root + "/prog"), root + "/prog/Formavia");
    Write(lib + "/Abs.lnk", "[Shortcut]\nTarget=/usr/bin/true\n");
    EXPECT_EQ(ResolveToolShortcut(lib + "/Abs.lnk", root + "/prog"), "/usr/bin/true");
    ASSERT_TRUE(QFile::link("/usr/bin/true", lib + "/Link.lnk"));
    EXPECT_EQ(ResolveToolShortcut(lib + "/Link.lnk", root + "/prog"), "/usr/bin/true");
    Write(lib + "/Bad.lnk", "\x00\x01garbage");
    EXPECT_EQ(ResolveToolShortcut(lib + "/Bad.lnk", root + "/prog"), QString());
}
