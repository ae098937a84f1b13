// Documents opened in parts: the first page at once, the others when needed. Whatever is
// done meanwhile, the document saves the bytes a whole read gives, and a page that cannot be
// read fails the open as a whole read does, only when it is reached.
#include "DocHost.h"
#include "RichDocument.h"

#include "BaseHelpers.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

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

    FakeClock clock;
    QString dir_;
};

// Reads what remains as the program does while idle, letting the worker finish meanwhile.
void ReadWhileIdle(FileNode& doc)
{
    while (doc.ReadPendingPages(1))
        QThread::yieldCurrentThread();
}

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
        {"one page read, then saved", [](FileNode& d) { d.ReadPendingPages(0); }},
        {"the first page's objects deleted",
         [](FileNode& d) {
             d.SelectInRect(RectLTRB(0, 0, 320, 240));
             d.DeleteSelected();
         }},
        {"pages swapped", [](FileNode& d) { d.SwapPages(1, 5); }},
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

    const std::vector<Use> reach = {
        {"read whole", [](FileNode& d) { d.FinishReading(); }},
        {"read while idle", [](FileNode& d) { ReadWhileIdle(d); }},
        {"the page shown", [](FileNode& d) { d.GotoPage(4); }},
        {"the last page asked for", [](FileNode& d) { d.GetPage(d.GetPageCount() - 1); }},
        {"saved", [](FileNode& d) { DocumentBytes(d); }},
        {"a page inserted", [](FileNode& d) { d.NewPage(Color(255, 0, 0, 255)); }},
    };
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

} // namespace
