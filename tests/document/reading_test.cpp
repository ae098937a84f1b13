// Documents opened in parts: the first page at once, the others when needed. Whatever is
// done meanwhile, the document saves the bytes a whole read gives, and a page that cannot be
// read fails the open as a whole read does, only when it is reached.
#include "DocHost.h"
#include "RichDocument.h"

#include "BaseHelpers.h"
#include "PlainPages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

class ReadingInParts : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetScreenSizeForTests(QSize(320, 240));
        dir_ = testsupport::scratchDir();
        QDir().mkpath(dir_ + "/temp");
        SetPrivateTempFolderForTests(dir_ + "/temp/");
    }
    void TearDown() override
    {
        FileNode::SetReadAheadForTests(0);
        SetPrivateTempFolderForTests(QString());
        SetScreenSizeForTests(QSize());
    }
    QStringList TempEntries() const
    {
        return QDir(dir_ + "/temp").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    // Every page and object kind, with a recording, then pages of strokes.
    QString WriteRich(const QString& name)
    {
        const QString path = dir_ + "/" + name;
        TestDoc source;
        richdoc::Fill(source, dir_);
        for (int p = 0; p < 4; ++p) {
            source.NewPage(Color(255, 255, 255, 255));
            for (int s = 0; s < 30; ++s)
                source.AddObjectToPage(richdoc::Freehand(1 + s % 3, 5 * s, 3 * p, 12));
        }
        source.SelectPage(2);
        EXPECT_TRUE(source.SaveFile(path));
        return path;
    }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Writes bytes into the file in place, as cp (truncating) or dd conv=notrunc do, once the
    // file system's clock has moved on from the file's last change.
    void WriteOver(const QString& path, const QByteArray& bytes, bool truncate)
    {
        struct stat was {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &was), 0);
        const QString probe = dir_ + "/clock-probe";
        for (;;) {
            QFile p(probe);
            ASSERT_TRUE(p.open(QIODevice::WriteOnly));
            p.write("x");
            p.close();
            struct stat now {};
            ASSERT_EQ(::stat(QFile::encodeName(probe).constData(), &now), 0);
            if (now.st_ctim.tv_sec != was.st_ctim.tv_sec || now.st_ctim.tv_nsec != was.st_ctim.tv_nsec)
                break;
            QThread::usleep(200);
        }
        QFile::remove(probe);
        QFile f(path);
        ASSERT_TRUE(f.open(truncate ? QIODevice::WriteOnly : QIODevice::ReadWrite));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    FakeClock clock;
    QString dir_;
};

struct Use {
    const char* name;
    std::function<void(FileNode&)> act;
};

const std::vector<Use>& Uses()
{
    static const std::vector<Use> uses = {
        {"saved at once", [](FileNode&) {}},
        {"read while idle", [](FileNode& d) { ReadWhileIdle(d); }},
        {"last page first", [](FileNode& d) { d.GetPage(d.GetPageCount() - 1); }},
        {"a middle page shown", [](FileNode& d) { d.GotoPage(3); }},
        {"saved while the rest is read on a worker", [](FileNode& d) { d.ReadRestOnWorker(); }},
        {"the first page's objects deleted",
         [](FileNode& d) {
             d.SelectInRect(RectLTRB(0, 0, 320, 240));
             d.DeleteSelected();
         }},
        {"pages swapped", [](FileNode& d) { d.SwapPages(1, 5); }},
    };
    return uses;
}

// What reaches the pages after the first: every way an open can fail late.
const std::vector<Use>& LaterPagesReached()
{
    static const std::vector<Use> uses = {
        {"read whole", [](FileNode& d) { d.FinishReading(); }},
        {"read while idle", [](FileNode& d) { ReadWhileIdle(d); }},
        {"the page shown", [](FileNode& d) { d.GotoPage(4); }},
        {"the last page asked for", [](FileNode& d) { d.GetPage(d.GetPageCount() - 1); }},
        {"saved", [](FileNode& d) { DocumentBytes(d); }},
        {"a page inserted", [](FileNode& d) { d.NewPage(Color(255, 0, 0, 255)); }},
    };
    return uses;
}

TEST_F(ReadingInParts, SavesTheBytesOfAWholeReadWhateverIsDoneMeanwhile)
{
    const QString path = WriteRich("rich.inkd");
    // 0: as the program reads; 16: a few bytes first, so the first page is read again
    // over more, and the rest comes from the worker.
    for (int ahead : {0, 16}) {
        FileNode::SetReadAheadForTests(ahead);
        for (const Use& use : Uses()) {
            SCOPED_TRACE(std::string(use.name) + ", read ahead " + std::to_string(ahead));
            TestDoc whole;
            ASSERT_TRUE(whole.LoadFile(path));
            whole.SelectPage(0);
            whole.Redraw();
            use.act(whole);

            TestDoc parts;
            parts.NewPage(Color(255, 1, 2, 3));   // replaced by the open
            parts.openName = path;
            ASSERT_TRUE(parts.Open());
            EXPECT_EQ(parts.GetPageCount(), whole.GetPageCount());
            EXPECT_EQ(parts.GetCurrentIndex(), 0);
            use.act(parts);
            EXPECT_EQ(DocumentBytes(parts), DocumentBytes(whole));
            EXPECT_FALSE(parts.IsReadingPages());
            EXPECT_EQ(parts.Recorder().Steps().size(), whole.Recorder().Steps().size());
            EXPECT_TRUE(parts.messages.empty());
        }
    }
}

// An open that keeps its first page's picture drawing on workers (as the program's start
// does while its window is made) returns at once; what follows waits for the picture: a
// redraw shows what an open drawing at once shows, and reading on, a save or the end of the
// document find the same document.
TEST_F(ReadingInParts, APictureStillDrawnAfterTheOpenIsWaitedFor)
{
    const QString path = dir_ + "/strokes.inkd";
    {
        TestDoc source;
        richdoc::FillStrokes(source, 3, 400, 20);
        source.SelectPage(0);
        ASSERT_TRUE(source.SaveFile(path));
    }
    TestDoc plain;
    ASSERT_TRUE(plain.LoadFileInParts(path));
    EXPECT_FALSE(plain.IsDrawingAhead());
    plain.Redraw();
    const QImage shown = plain.GetBackBuffer().copy();
    const std::vector<std::pair<const char*, std::function<void(TestDoc&)>>> next = {
        {"redraw", [](TestDoc& d) { d.Redraw(); }},
        {"read to the end", [](TestDoc& d) { d.FinishReading(); }},
        {"read while idle", [](TestDoc& d) { ReadWhileIdle(d); }},
        {"saved", [&](TestDoc& d) { EXPECT_EQ(DocumentBytes(d), DocumentBytes(plain)); }},
        {"a new document", [](TestDoc& d) {
             d.answers = {AnswerNo};
             d.NewFile();
         }},
        {"closed", [](TestDoc&) {}},
    };
    for (const auto& [name, act] : next) {
        SCOPED_TRACE(name);
        auto doc = std::make_unique<TestDoc>();
        doc->KeepDrawingAhead(true);
        ASSERT_TRUE(doc->LoadFileInParts(path));
        doc->KeepDrawingAhead(false);
        ASSERT_EQ(doc->GetCurrentIndex(), 0);
        act(*doc);
        if (std::string(name) != "closed" && doc->GetPageCount() == plain.GetPageCount()) {
            doc->Redraw();
            EXPECT_FALSE(doc->IsDrawingAhead());
            EXPECT_EQ(doc->GetBackBuffer(), shown);
        }
        doc.reset();
    }
}

TEST_F(ReadingInParts, AppendedPagesSaveWhatAWholeLoadSaves)
{
    const QString path = WriteRich("rich.inkd");
    const QString base = dir_ + "/base.inkd";
    {
        TestDoc doc;
        doc.NewPage(Color(255, 9, 9, 9));
        ASSERT_TRUE(doc.SaveFile(base));
    }
    TestDoc whole;
    ASSERT_TRUE(whole.LoadFile(base));
    ASSERT_TRUE(whole.LoadFile(path));
    whole.SelectPage(1);

    TestDoc parts;
    ASSERT_TRUE(parts.LoadFile(base));
    ASSERT_TRUE(parts.LoadFileInParts(path));
    // The file's first page is shown; the stored page is not waited for.
    EXPECT_EQ(parts.GetCurrentIndex(), 1);
    EXPECT_TRUE(parts.IsReadingPages());
    EXPECT_EQ(DocumentBytes(parts), DocumentBytes(whole));
}

// A file whose fourth page is cut off: a whole read refuses it; read in parts it opens, and
// the open fails, as a whole, when that page is reached.
TEST_F(ReadingInParts, ADamagedLaterPageFailsTheOpenWhenReached)
{
    const QString rich = WriteRich("rich.inkd");
    QByteArray bytes = Read(rich);
    // Where the fourth page starts: the same document saved with three pages ends there,
    // less its current index and recording.
    int cut = 0;
    {
        TestDoc three;
        ASSERT_TRUE(three.LoadFile(rich));
        while (three.GetPageCount() > 3)
            three.DeletePage(three.GetPageCount() - 1);
        DataStream tail;
        tail.WriteInt(0);
        three.Recorder().Save(tail);
        cut = int(DocumentBytes(three).size()) - tail.GetLength() + 40;
    }
    ASSERT_LT(cut, bytes.size() / 2);
    bytes.truncate(cut);
    const QString path = dir_ + "/cut.inkd";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    {
        TestDoc whole;
        EXPECT_FALSE(whole.LoadFile(path));
    }

    const std::vector<Use>& reach = LaterPagesReached();
    for (int ahead : {0, 16}) {
        FileNode::SetReadAheadForTests(ahead);
        for (const Use& use : reach) {
            SCOPED_TRACE(std::string(use.name) + ", read ahead " + std::to_string(ahead));
            TestDoc doc;
            doc.NewPage(Color(255, 255, 255, 255));
            doc.AddObjectToPage(richdoc::Freehand(1, 10, 10, 5));
            doc.NewPage(Color(255, 0, 0, 0));
            doc.StartRecording();
            doc.StopRecorder();
            doc.SelectPage(1);
            doc.SetModified(1);
            const QByteArray before = DocumentBytes(doc);
            const size_t steps = doc.Recorder().Steps().size();

            doc.openName = path;
            ASSERT_TRUE(doc.Open());
            EXPECT_EQ(doc.GetPageCount(), 8);
            EXPECT_TRUE(doc.messages.empty());
            doc.SetModified(0);   // as the window does after an open
            use.act(doc);
            EXPECT_FALSE(doc.IsReadingPages());
            ASSERT_EQ(doc.messages.size(), 1u);
            EXPECT_EQ(doc.messages[0], FileNode::OpenFailedText());
            // The document that was open is back as it was: pages, page shown, recording,
            // unsaved changes; nothing of the refused file stays behind.
            EXPECT_EQ(doc.IsModified(), 1);
            EXPECT_EQ(doc.Recorder().Steps().size(), steps);
            if (std::string(use.name) != "a page inserted") {
                EXPECT_EQ(doc.GetCurrentIndex(), 1);
                EXPECT_EQ(DocumentBytes(doc), before);
            } else {
                // The page goes into the document that came back, after the page shown.
                EXPECT_EQ(doc.GetPageCount(), 3);
                EXPECT_EQ(doc.GetCurrentIndex(), 2);
            }
            EXPECT_EQ(TempEntries(), QStringList());
        }
    }

    // Appended at start: only the file's pages go.
    TestDoc doc;
    doc.NewPage(Color(255, 255, 255, 255));
    const QByteArray before = DocumentBytes(doc);
    ASSERT_TRUE(doc.LoadFileInParts(path));
    EXPECT_EQ(doc.GetPageCount(), 9);
    EXPECT_FALSE(doc.FinishReading());
    EXPECT_EQ(doc.messages.size(), 1u);
    EXPECT_EQ(DocumentBytes(doc), before);
    EXPECT_EQ(TempEntries(), QStringList());
}

// What the process has read from files so far (pread included).
static int64_t BytesReadByProcess()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// A first page far larger than what is read ahead (a noise picture of about 1.5 MB) shows
// having read only what it needs, about twice its size at most: the pages after it, most of
// the file, wait for their reading.
TEST_F(ReadingInParts, ALargeFirstPageReadsOnlyWhatItNeeds)
{
    const QString path = dir_ + "/large-first.inkd";
    {
        TestDoc source;
        QImage noise(720, 720, QImage::Format_RGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < noise.height(); ++y)
            random.fillRange(reinterpret_cast<quint32*>(noise.scanLine(y)), noise.width());
        ASSERT_TRUE(source.NewImagePage(noise.convertToFormat(QImage::Format_RGB32)));
        for (int p = 0; p < 6; ++p) {
            source.NewPage(Color(255, 255, 255, 255));
            for (int s = 0; s < 300; ++s)
                source.AddObjectToPage(richdoc::Freehand(1, s, 3 * p, 400));
        }
        source.SelectPage(0);
        ASSERT_TRUE(source.SaveFile(path));
    }
    const int64_t size = QFileInfo(path).size();
    ASSERT_GT(size, int64_t(8) << 20);
    ASSERT_GE(BytesReadByProcess(), 0);
    TestDoc doc;
    const int64_t before = BytesReadByProcess();
    ASSERT_TRUE(doc.OpenDocumentFile(path));
    const int64_t read = BytesReadByProcess() - before;
    EXPECT_TRUE(doc.IsReadingPages());
    ASSERT_NE(dynamic_cast<PageNode_Image*>(doc.GetCurrentPage()), nullptr);
    EXPECT_LT(read, int64_t(4) << 20) << "of a file of " << size << " bytes";
    EXPECT_TRUE(doc.FinishReading());
    EXPECT_EQ(doc.GetPageCount(), 7);
}

// A file written over in place once its start was read, as cp or dd onto it do: the open
// fails when the rest is reached, as it does for a damaged page, and nothing saves a
// document made of two files. A file read whole at once keeps what was read.
TEST_F(ReadingInParts, AFileWrittenOverAfterItsStartFailsTheOpen)
{
    // Two documents of one size and layout, their strokes in other places.
    const auto strokes = [&](const QString& name, int shift) {
        const QString file = dir_ + "/" + name;
        TestDoc source;
        for (int p = 0; p < 6; ++p) {
            source.NewPage(Color(255, 255, 255, 255));
            for (int s = 0; s < 16; ++s)
                source.AddObjectToPage(richdoc::Freehand(1, 5 * s + shift, 3 * p, 12));
        }
        source.SelectPage(0);
        EXPECT_TRUE(source.SaveFile(file));
        return Read(file);
    };
    const QByteArray a = strokes("a.inkd", 0);
    const QByteArray b = strokes("b.inkd", 100);
    ASSERT_EQ(b.size(), a.size());
    ASSERT_NE(b, a);
    ASSERT_LT(a.size(), 64 << 10);   // read whole at once with the program's read-ahead
    const QByteArray rich = Read(WriteRich("rich.inkd"));
    const QString path = dir_ + "/a-opened.inkd";
    QByteArray wholeA;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(a);
        f.close();
        TestDoc whole;
        ASSERT_TRUE(whole.LoadFile(path));
        whole.SelectPage(0);
        wholeA = DocumentBytes(whole);
    }

    const struct {
        const char* name;
        QByteArray bytes;
        bool truncate;
    } changes[] = {
        {"the same size, not truncated", b, false},
        {"another document, truncated first", rich, true},
    };
    const std::vector<Use>& reach = LaterPagesReached();
    for (int ahead : {0, 16}) {
        FileNode::SetReadAheadForTests(ahead);
        for (const auto& change : changes) {
            for (const Use& use : reach) {
                SCOPED_TRACE(std::string(change.name) + ", " + use.name + ", read ahead " + std::to_string(ahead));
                {
                    QFile f(path);
                    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                    f.write(a);
                }
                TestDoc doc;
                doc.NewPage(Color(255, 255, 255, 255));
                doc.AddObjectToPage(richdoc::Freehand(1, 10, 10, 5));
                doc.SetModified(1);
                const QByteArray before = DocumentBytes(doc);

                doc.openName = path;
                ASSERT_TRUE(doc.Open());
                EXPECT_EQ(doc.GetPageCount(), 6);
                EXPECT_TRUE(doc.messages.empty());
                doc.SetModified(0);
                WriteOver(path, change.bytes, change.truncate);
                use.act(doc);
                if (ahead == 0) {
                    // All of it was read before the change: the document as opened.
                    EXPECT_TRUE(doc.FinishReading());
                    EXPECT_TRUE(doc.messages.empty());
                    if (std::string(use.name) != "a page inserted") {
                        doc.SelectPage(0);
                        EXPECT_EQ(DocumentBytes(doc), wholeA);
                    }
                    continue;
                }
                EXPECT_FALSE(doc.IsReadingPages());
                ASSERT_EQ(doc.messages.size(), 1u);
                EXPECT_EQ(doc.messages[0], FileNode::OpenFailedText());
                EXPECT_EQ(doc.IsModified(), 1);
                if (std::string(use.name) != "a page inserted")
                    EXPECT_EQ(DocumentBytes(doc), before);
                else
                    EXPECT_EQ(doc.GetPageCount(), 2);
                EXPECT_EQ(TempEntries(), QStringList());
            }
        }
    }
}

// What a whole read refuses at its start, read in parts refuses at once, and the same.
TEST_F(ReadingInParts, FilesRefusedAtTheStartChangeNothing)
{
    const QByteArray good = Read(WriteRich("rich.inkd"));
    struct Bad {
        const char* name;
        QByteArray bytes;
    };
    const Bad bads[] = {
        {"empty", QByteArray()},
        {"version only", good.left(4)},
        {"foreign version", QByteArray("\x01\x02\x03\x04", 4) + good.mid(4)},
        {"first page cut", good.left(200)},
        {"page count past the end", good.left(4) + QByteArray("\xff\xff\xff\x0f", 4) + good.mid(8, 100)},
    };
    for (int ahead : {0, 16}) {
        FileNode::SetReadAheadForTests(ahead);
        for (const Bad& bad : bads) {
            SCOPED_TRACE(std::string(bad.name) + ", read ahead " + std::to_string(ahead));
            const QString path = dir_ + "/bad.inkd";
            {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(bad.bytes);
            }
            TestDoc doc;
            doc.NewPage(Color(255, 255, 255, 255));
            const QByteArray before = DocumentBytes(doc);
            doc.openName = path;
            EXPECT_FALSE(doc.Open());
            EXPECT_FALSE(doc.LoadFileInParts(path));
            EXPECT_EQ(doc.messages.size(), 1u);
            EXPECT_FALSE(doc.IsReadingPages());
            EXPECT_EQ(DocumentBytes(doc), before);
            EXPECT_EQ(TempEntries(), QStringList());
        }
    }
}

// Pages of pen strokes of every kind read on several threads, with pages of other kinds
// and a recording between them.
class PagesAtOnce : public ReadingInParts {
protected:
    // Twelve pages: board and transparent pages of pens, brushes, writing brushes and laser
    // strokes, an empty page, a page with a text (the sixth) and one with a semitransparent
    // stroke (the tenth).
    QString WriteStrokes(const QString& name)
    {
        const QString path = dir_ + "/" + name;
        TestDoc source;
        source.StartRecording();
        for (int p = 0; p < 12; ++p) {
            if (p % 4 == 3)
                source.NewTransparentPage();
            else
                source.NewPage(Color(255, 255, 255, uint8_t(20 * p)));
            if (p == 7)
                continue;
            const int kinds[] = {PenNodeType::Curve, PenNodeType::Brush, PenNodeType::Writingbrush,
                                 PenNodeType::Laser};
            for (int s = 0; s < 12; ++s)
                source.AddObjectToPage(richdoc::Freehand(kinds[s % 4], 5 * s, 7 * p, 3 + s));
            if (p == 5) {
                auto text = CreatePenNode(PenNodeType::Text);
                QString words = QStringLiteral("words");
                text->SetProperty(10, {&words});
                source.AddObjectToPage(std::move(text));
            }
            if (p == 9)
                source.AddObjectToPage(richdoc::Freehand(PenNodeType::Semitransparent, 3, 3, 5));
        }
        source.StopRecorder();
        EXPECT_TRUE(source.SaveFile(path));
        return path;
    }
    // Where each page record of the saved bytes ends, as a reader going through them finds.
    static std::vector<int> PageEnds(const QByteArray& bytes)
    {
        DataStream ds(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
        int32_t version = 0, count = 0;
        ds.ReadInt(version).ReadInt(count);
        std::vector<int> ends;
        for (int i = 0; i < count; ++i) {
            EXPECT_TRUE(LoadPageNode(ds, nullptr, nullptr) != nullptr);
            ends.push_back(ds.GetPosition());
        }
        return ends;
    }
};

TEST_F(PagesAtOnce, TheWalkFindsWherePagesOfStrokesEndAndStopsAtAnyOtherPage)
{
    const QByteArray bytes = Read(WriteStrokes("strokes.inkd"));
    const std::vector<int> ends = PageEnds(bytes);
    ASSERT_EQ(ends.size(), 12u);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const int length = int(bytes.size());
    auto expected = [&](int first, int last) { return std::vector<int>(ends.begin() + first, ends.begin() + last); };
    // From the first page: up to the text page; then up to the semitransparent stroke.
    EXPECT_EQ(PlainPageEnds(data, length, 8, 100), expected(0, 5));
    EXPECT_EQ(PlainPageEnds(data, length, ends[5], 100), expected(6, 9));
    EXPECT_EQ(PlainPageEnds(data, length, ends[9], 100), expected(10, 12));
    EXPECT_EQ(PlainPageEnds(data, length, 8, 3), expected(0, 3));
    // The recording after the last page is no page; nor is a cut page or the file's start.
    EXPECT_TRUE(PlainPageEnds(data, length, ends[11], 100).empty());
    EXPECT_EQ(PlainPageEnds(data, ends[11] - 1, ends[9], 100), expected(10, 11));
    EXPECT_TRUE(PlainPageEnds(data, length, 0, 100).empty());
    EXPECT_TRUE(PlainPageEnds(data, length, length + 1, 100).empty());
    EXPECT_TRUE(PlainPageEnds(nullptr, 0, 0, 100).empty());

    // Anything else a page of strokes may carry stops the walk before that page.
    struct Extra {
        const char* name;
        std::function<void(TestDoc&)> add;
        int plainBefore = 1;
    };
    const QString sound = dir_ + "/sound.wav";
    {
        QFile f(sound);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF sound");
    }
    const std::vector<Extra> extras = {
        {"a page's sound", [&](TestDoc& d) { d.GetCurrentPage()->SetLinkSound(sound); }},
        {"a stroke's sound", [&](TestDoc& d) { d.GetCurrentPage()->Objects()[0]->SetLink(sound); }},
        {"an animation", [](TestDoc& d) {
             d.GetCurrentPage()->Objects()[0]->SetState(StateSelected);
             d.GetCurrentPage()->AddAnimationStep(3);
             d.GetCurrentPage()->Objects()[0]->SetState(StateNormal);
         }},
        {"a line", [](TestDoc& d) {
             auto line = CreatePenNode(PenNodeType::Line);
             line->AddPointXY(1, 1, 1, 1);
             line->AddPointXY(9, 9, 1, 2);
             d.AddObjectToPage(std::move(line));
         }},
        {"a picture page after it", [](TestDoc& d) {
             d.NewImagePage(richdoc::Picture(8, 8));
             d.AddObjectToPage(richdoc::Freehand(PenNodeType::Curve, 1, 1, 4));
         }, 2},
    };
    for (const Extra& extra : extras) {
        SCOPED_TRACE(extra.name);
        TestDoc doc;
        for (int p = 0; p < 3; ++p) {
            doc.NewPage(Color(255, 255, 255, 255));
            doc.AddObjectToPage(richdoc::Freehand(PenNodeType::Curve, 10, 10 * p, 6));
            if (p == 1)
                extra.add(doc);
        }
        const QByteArray other = DocumentBytes(doc);
        const std::vector<int> otherEnds = PageEnds(other);
        ASSERT_GE(otherEnds.size(), 3u);
        EXPECT_EQ(PlainPageEnds(reinterpret_cast<const unsigned char*>(other.constData()), int(other.size()), 8, 100),
                  std::vector<int>(otherEnds.begin(), otherEnds.begin() + extra.plainBefore));
    }
}

TEST_F(PagesAtOnce, TheDocumentSavesTheBytesOfAWholeRead)
{
    const QString path = WriteStrokes("strokes.inkd");
    for (const Use& use : Uses()) {
        SCOPED_TRACE(use.name);
        TestDoc whole;
        ASSERT_TRUE(whole.LoadFile(path));
        whole.SelectPage(0);
        whole.Redraw();
        use.act(whole);

        TestDoc parts;
        parts.openName = path;
        ASSERT_TRUE(parts.Open());
        use.act(parts);
        EXPECT_TRUE(parts.FinishReading());
        EXPECT_EQ(DocumentBytes(parts), DocumentBytes(whole));
        EXPECT_EQ(parts.Recorder().Steps().size(), whole.Recorder().Steps().size());
        EXPECT_TRUE(parts.messages.empty());
    }
    // Pages asked for far ahead, then one after another.
    TestDoc whole, parts;
    ASSERT_TRUE(whole.LoadFile(path));
    whole.SelectPage(0);   // the page an open in parts shows
    ASSERT_TRUE(parts.LoadFileInParts(path));
    for (int page : {4, 2, 8, 11, 0}) {
        ASSERT_NE(parts.GetPage(page), nullptr);
        EXPECT_EQ(parts.GetPage(page)->Objects().size(), whole.GetPage(page)->Objects().size());
    }
    EXPECT_EQ(DocumentBytes(parts), DocumentBytes(whole));
}

// A page of strokes that cannot be read, among pages read at once, fails the open as a whole
// read does, with the document that was open back.
TEST_F(PagesAtOnce, ADamagedPageAmongThemFailsTheOpen)
{
    const QByteArray good = Read(WriteStrokes("strokes.inkd"));
    const std::vector<int> ends = PageEnds(good);
    ASSERT_EQ(ends.size(), 12u);
    // The third page's first object is of a kind no program knows; the fourth page is cut
    // short.
    QByteArray unknownKind = good;
    {
        const int tagAt = ends[1] + 4 + 4;   // after the page's kind and object count
        DataStream tag(reinterpret_cast<const uint8_t*>(good.constData()) + tagAt, 4);
        int32_t was = 0;
        tag.ReadInt(was);
        ASSERT_EQ(was, PenNodeType::Curve);
        unknownKind[tagAt] = char(99);
    }
    const struct {
        const char* name;
        QByteArray bytes;
    } damaged[] = {
        {"an unknown object kind", unknownKind},
        {"cut short", good.left(ends[2] + (ends[3] - ends[2]) / 2)},
    };
    for (const auto& bad : damaged) {
        SCOPED_TRACE(bad.name);
        const QString path = dir_ + "/damaged.inkd";
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bad.bytes);
        }
        {
            TestDoc whole;
            EXPECT_FALSE(whole.LoadFile(path));
        }
        TestDoc doc;
        doc.NewPage(Color(255, 255, 255, 255));
        doc.AddObjectToPage(richdoc::Freehand(1, 10, 10, 5));
        const QByteArray before = DocumentBytes(doc);
        doc.openName = path;
        ASSERT_TRUE(doc.Open());
        EXPECT_EQ(doc.GetPageCount(), 12);
        EXPECT_FALSE(doc.FinishReading());
        ASSERT_EQ(doc.messages.size(), 1u);
        EXPECT_EQ(doc.messages[0], FileNode::OpenFailedText());
        EXPECT_EQ(DocumentBytes(doc), before);
        EXPECT_EQ(TempEntries(), QStringList());
    }
}

} // namespace
