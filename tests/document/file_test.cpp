// ".inkd" files: layout, round trips, old version, and files that must load nothing.
#include "DocHost.h"
#include "PenNodeMedia.h"
#include "RichDocument.h"

#include "../document_objects/RecordBuilder.h"

#include "BaseHelpers.h"
#include "fullfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class DocumentFile : public ::testing::Test {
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
        SetPrivateTempFolderForTests(QString());
        SetScreenSizeForTests(QSize());
    }
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_ + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // What loads left in the private temporary folder.
    QStringList TempEntries() const
    {
        return QDir(dir_ + "/temp").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    FakeClock clock;
    QString dir_;
};

// A plain page record with no objects, as its writer lays it out.
RecordBuilder& PlainPage(RecordBuilder& rb, int id, Color bg)
{
    return rb.Int(0)                                   // object count
        .Int(0)                                        // kind
        .Int(0)                                        // transition
        .Color(bg.GetA(), bg.GetR(), bg.GetG(), bg.GetB())
        .Int(id)
        .FloatText("1.000000").FloatText("0.000000").FloatText("0.000000")
        .IntText(1000)                                 // creation time
        .Byte(0)                                       // no link file
        .Int(0);                                       // no animation
}

TEST_F(DocumentFile, SmallDocumentIsWrittenByteForByte)
{
    TestDoc doc;
    doc.NewPage(Color(255, 255, 255, 255));
    doc.NewPage(Color(255, 0, 128, 255));
    doc.SelectPage(1);
    RecordBuilder expected;
    expected.Int(20110914).Int(2).Int(0);
    PlainPage(expected, doc.GetPage(0)->GetPageId(), Color(255, 255, 255, 255));
    expected.Int(0);
    PlainPage(expected, doc.GetPage(1)->GetPageId(), Color(255, 0, 128, 255));
    expected.Int(1)    // current page
        .Int(0);       // an empty recording
    EXPECT_EQ(testsupport::hex(DocumentBytes(doc)), testsupport::hex(expected.Bytes()));
    EXPECT_EQ(DocumentBytes(doc).left(4), QByteArray::fromHex("42DE3201"));

    const QString path = dir_ + "/deep/er/small.inkd";
    ASSERT_TRUE(doc.SaveFile(path));
    EXPECT_EQ(Read(path), expected.Bytes());
}

TEST_F(DocumentFile, HandWrittenFilesOfBothVersionsOpen)
{
    for (int version : {20101116, 20110914}) {
        SCOPED_TRACE(version);
        RecordBuilder rb;
        rb.Int(version).Int(2).Int(0);
        PlainPage(rb, 77, Color(255, 10, 20, 30)).Int(0);
        PlainPage(rb, 78, Color(255, 40, 50, 60)).Int(1).Int(0);
        const QString path = Write("old.inkd", rb.Bytes());
        TestDoc doc;
        ASSERT_TRUE(doc.LoadFile(path));
        ASSERT_EQ(doc.GetPageCount(), 2);
        EXPECT_EQ(doc.GetCurrentIndex(), 1);
        EXPECT_EQ(doc.GetPage(0)->GetPageId(), 77);
        EXPECT_EQ(doc.GetPage(1)->GetBackgroundColor(), Color(255, 40, 50, 60));
        // Written back as the current version, otherwise the same.
        QByteArray again = DocumentBytes(doc);
        QByteArray original = rb.Bytes();
        original.replace(0, 4, QByteArray::fromHex("42DE3201"));
        EXPECT_EQ(testsupport::hex(again), testsupport::hex(original));
    }
}

TEST_F(DocumentFile, EveryKindSavesOpensAndSavesTheSameBytes)
{
    TestDoc doc;
    doc.defaultFolder = dir_;
    richdoc::Fill(doc, dir_);
    ASSERT_EQ(doc.GetPageCount(), 4);
    ASSERT_GE(doc.Recorder().Steps().size(), 3u);
    const QString first = dir_ + "/first.inkd";
    ASSERT_TRUE(doc.SaveFile(first));
    const QByteArray bytes = Read(first);

    TestDoc opened;
    opened.NewPage(Color(255, 0, 0, 0));
    opened.openName = first;
    ASSERT_TRUE(opened.Open());
    EXPECT_EQ(opened.GetPageCount(), 4);
    EXPECT_EQ(opened.GetCurrentIndex(), 0);   // Open shows the first page
    opened.SelectPage(1);                    // as it was saved
    const QString second = dir_ + "/second.inkd";
    ASSERT_TRUE(opened.SaveFile(second));
    const QByteArray again = Read(second);
    int at = 0;
    while (at < bytes.size() && at < again.size() && bytes[at] == again[at])
        ++at;
    EXPECT_EQ(at, bytes.size()) << "first difference at " << at << ": "
                                << testsupport::hex(bytes.mid(at - 40, 120)).toStdString() << "\n vs "
                                << testsupport::hex(again.mid(at - 40, 120)).toStdString();
    EXPECT_EQ(again.size(), bytes.size());
    for (int kind = 0; kind < 4; ++kind)
        EXPECT_EQ(opened.GetPage(kind)->GetKind(), kind);
    EXPECT_EQ(opened.Recorder().Steps().size(), doc.Recorder().Steps().size());
}

TEST_F(DocumentFile, LoadFileSelectsTheStoredPageAndAppends)
{
    TestDoc doc;
    for (int i = 0; i < 3; ++i)
        doc.NewPage(Color(255, 255, 255, 255));
    ASSERT_EQ(doc.GetCurrentIndex(), 2);
    const QString path = dir_ + "/three.inkd";
    ASSERT_TRUE(doc.SaveFile(path));

    TestDoc fresh;
    ASSERT_TRUE(fresh.LoadFile(path));
    EXPECT_EQ(fresh.GetCurrentIndex(), 2);
    ASSERT_TRUE(fresh.LoadFile(path));
    EXPECT_EQ(fresh.GetPageCount(), 6);
    EXPECT_EQ(fresh.GetCurrentIndex(), 5);   // the stored page among the appended ones
}

TEST_F(DocumentFile, StoredIndexOutsideThePagesSelectsTheFirst)
{
    for (int index : {-1, 2, 1000}) {
        SCOPED_TRACE(index);
        RecordBuilder rb;
        rb.Int(20110914).Int(2).Int(0);
        PlainPage(rb, 1, Color(255, 1, 1, 1)).Int(0);
        PlainPage(rb, 2, Color(255, 2, 2, 2)).Int(index).Int(0);
        TestDoc doc;
        ASSERT_TRUE(doc.LoadFile(Write("index.inkd", rb.Bytes())));
        EXPECT_EQ(doc.GetCurrentIndex(), 0);
        EXPECT_NE(doc.GetCurrentPage(), nullptr);
    }
}

// ---- files that load nothing ----

struct BadFile {
    std::string name;
    QByteArray bytes;
};

std::vector<BadFile> BadFiles(const QByteArray& good, int recordingAt)
{
    std::vector<BadFile> out;
    auto patched = [&](int at, const QByteArray& with) {
        QByteArray b = good;
        b.replace(at, with.size(), with);
        return b;
    };
    auto le = [](int32_t v) {
        QByteArray b(4, 0);
        for (int i = 0; i < 4; ++i)
            b[i] = char(uint32_t(v) >> (8 * i));
        return b;
    };
    out.push_back({"empty file", QByteArray()});
    out.push_back({"version only", good.left(4)});
    for (int32_t v : {0, 20110915, 20101115, -1})
        out.push_back({"version " + std::to_string(v), patched(0, le(v))});
    out.push_back({"page count larger than the file", patched(4, le(1000000))});
    out.push_back({"negative page count", patched(4, le(-3))});
    out.push_back({"page count at the int32 limit", patched(4, le(0x7fffffff))});
    out.push_back({"unknown page kind", patched(8, le(9))});
    out.push_back({"object count beyond the file", patched(12, le(50000000))});
    out.push_back({"unknown object tag", patched(16, le(25))});
    out.push_back({"object tag out of range", patched(16, le(-7))});
    // Cut at every length up to a few hundred bytes, then in larger steps to the end.
    for (int n = 5; n < good.size(); n += (n < 400 ? 1 : 97))
        out.push_back({"cut after " + std::to_string(n) + " bytes", good.left(n)});
    out.push_back({"last byte missing", good.left(good.size() - 1)});
    // The recording is last: its count and the first step's kind.
    out.push_back({"step count beyond the file", patched(recordingAt, le(9999999))});
    out.push_back({"negative step count", patched(recordingAt, le(-1))});
    out.push_back({"step of an unknown kind", patched(recordingAt + 4, le(5))});
    out.push_back({"page step of an unknown page kind", patched(recordingAt + 8, le(12))});
    return out;
}

TEST_F(DocumentFile, DamagedTruncatedAndForeignFilesChangeNothing)
{
    TestDoc source;
    richdoc::Fill(source, dir_);
    const QByteArray good = DocumentBytes(source);
    // Where the recording starts: after what the document without its steps holds before
    // its (empty) step count. Its page steps refer to pictures stored before them, so the
    // recording alone is no tail of the file.
    DataStream start;
    source.SaveToStream(start, false);
    const int recordingAt = start.GetLength() - 4;
    ASSERT_EQ(source.Recorder().Steps()[0]->kind, 0);   // the first step is a page
    ASSERT_GT(good.size(), 500);

    TestDoc doc;
    doc.NewPage(Color(255, 255, 255, 255));
    doc.AddObjectToPage(richdoc::Freehand(1, 10, 10, 5));
    doc.NewPage(Color(255, 0, 0, 0));
    doc.StartRecording();
    doc.StopRecorder();
    doc.SelectPage(0);
    const QByteArray before = DocumentBytes(doc);
    int cases = 0;
    for (const BadFile& bad : BadFiles(good, recordingAt)) {
        SCOPED_TRACE(bad.name);
        const QString path = Write("bad.inkd", bad.bytes);
        EXPECT_FALSE(doc.LoadFile(path));
        doc.openName = path;
        doc.messages.clear();
        // Refused at once, or when the page that cannot be read is reached: said once either
        // way, and the document is as it was.
        if (doc.Open())
            EXPECT_FALSE(doc.FinishReading());
        EXPECT_EQ(doc.messages.size(), 1u);
        ASSERT_EQ(DocumentBytes(doc), before);
        // Nothing a refused load extracted stays behind.
        ASSERT_EQ(TempEntries(), QStringList());
        ++cases;
    }
    EXPECT_GT(cases, 400);

    // A missing file, too.
    EXPECT_FALSE(doc.LoadFile(dir_ + "/missing.inkd"));
    doc.openName = dir_ + "/missing.inkd";
    EXPECT_FALSE(doc.Open());
    EXPECT_EQ(DocumentBytes(doc), before);
}

TEST_F(DocumentFile, RecordedTicksSurviveAsText)
{
    TestDoc doc;
    doc.NewPage(Color(255, 255, 255, 255));
    clock.now = 3000000000u;
    doc.StartRecording();
    clock.now = 3000000500u;
    doc.AddObjectToPage(richdoc::Freehand(1, 1, 1, 3));
    const QByteArray bytes = DocumentBytes(doc);
    EXPECT_TRUE(bytes.contains(RecordBuilder().Text("-1294967296").Bytes()));
    TestDoc loaded;
    ASSERT_TRUE(loaded.LoadFile(Write("ticks.inkd", bytes)));
    ASSERT_EQ(loaded.Recorder().Steps().size(), 2u);
    EXPECT_EQ(loaded.Recorder().Steps()[0]->kind, 0);
    EXPECT_EQ(loaded.Recorder().Steps()[0]->time, 3000000000u);
    EXPECT_EQ(loaded.Recorder().Steps()[1]->kind, 1);
    EXPECT_EQ(loaded.Recorder().Steps()[1]->time, 3000000500u);
}

// ---- Save As ----

TEST_F(DocumentFile, SaveAsProposesATimeStampAndClearsTheFlagOnlyWhenSaved)
{
    EXPECT_EQ(FileNode::TimeStampName(QDateTime(QDate(2026, 12, 3), QTime(9, 5, 7))), "2026-12-3-9-5-7");

    TestDoc doc;
    doc.defaultFolder = dir_ + "/profile/docs";
    doc.NewPage(Color(255, 255, 255, 255));
    ASSERT_EQ(doc.IsModified(), 1);

    EXPECT_FALSE(doc.SaveAs());   // cancelled
    EXPECT_EQ(doc.IsModified(), 1);
    EXPECT_TRUE(QFileInfo(doc.defaultFolder).isDir());
    const QString stamp = doc.proposedSave.mid(doc.defaultFolder.size() + 1);
    EXPECT_TRUE(doc.proposedSave.startsWith(doc.defaultFolder + "/"));
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{1,2}-\\d{1,2}-\\d{1,2}-\\d{1,2}-\\d{1,2}$").match(stamp).hasMatch())
        << stamp.toStdString();

    Write("blocker", "x");
    doc.saveName = dir_ + "/blocker/doc";
    EXPECT_FALSE(doc.SaveAs());   // cannot be written
    EXPECT_EQ(doc.IsModified(), 1);
    EXPECT_EQ(doc.messages.size(), 1u);

    doc.saveName = dir_ + "/lesson";
    EXPECT_TRUE(doc.SaveAs());
    EXPECT_EQ(doc.IsModified(), 0);
    EXPECT_TRUE(QFileInfo::exists(dir_ + "/lesson.inkd"));
}

// "Save File" of a short lesson over its old file on a disk without room: the failure is
// said (the disk is full), the lesson stays unsaved in the program and whole on the disk. The autosave over
// the last one fails the same way and keeps it. The kernel refuses the bytes: under a file
// size limit, and on a small file system filled up where mounting is allowed.
TEST_F(DocumentFile, ASaveThatDoesNotFitIsSaidAndKeepsTheFile)
{
    TestDoc doc;
    doc.defaultFolder = dir_;
    richdoc::FillStrokes(doc, 2, 6, 30);
    const QByteArray lesson = DocumentBytes(doc);
    ASSERT_GT(lesson.size(), 4096);
    ASSERT_LT(lesson.size(), 16384);   // short: what a buffered writer keeps until the end
    const QByteArray old = lesson.left(3000);
    // The save as the teacher makes it: the name kept, the replace confirmed, then the
    // message and the document still marked as changed.
    const auto saveFile = [&doc](const QString& path) {
        doc.messages.clear();
        doc.answers = {AnswerYes};
        doc.saveName = path;
        const bool saved = doc.SaveAs();
        return !saved && doc.messages.size() == 2 && doc.messages.back() == FileNode::SaveFailedText(ENOSPC)
               && doc.IsModified() == 1;
    };
    {
        const QString path = Write("lesson.inkd", old);
        const QString autosave = Write("autosave.inkd", old);
        EXPECT_EQ(testsupport::RunWithFileSizeLimit(4096, [&] { return saveFile(path); }), std::optional<bool>(true));
        EXPECT_EQ(testsupport::RunWithFileSizeLimit(4096, [&] { return doc.SaveFile(autosave); }),
                  std::optional<bool>(false));
        for (const QString& kept : {path, autosave})
            EXPECT_EQ(testsupport::Summary(Read(kept)), testsupport::Summary(old));
    }
    testsupport::SmallFileSystem small;
    if (!small.Mounted())
        GTEST_SKIP() << small.WhyNot();
    const QString path = small.Path() + "/lesson.inkd";
    const QString autosave = small.Path() + "/autosave.inkd";
    ASSERT_TRUE(testsupport::WritePlain(path, old));
    ASSERT_TRUE(testsupport::WritePlain(autosave, old));
    ASSERT_TRUE(small.Fill());
    EXPECT_TRUE(saveFile(path));
    EXPECT_FALSE(doc.SaveFile(autosave));
    for (const QString& kept : {path, autosave})
        EXPECT_EQ(testsupport::Summary(Read(kept)), testsupport::Summary(old));
    EXPECT_EQ(QDir(small.Path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{".filler", "autosave.inkd", "lesson.inkd"}));
}

// The dialog asks nothing; the document asks once it has added the extension, about the file
// it writes. No keeps the file and the unsaved state.
TEST_F(DocumentFile, SaveAsAsksAboutTheFileItReallyWrites)
{
    const QByteArray old = "the lesson as it was";
    const struct {
        const char* typed;
        QStringList existing;
        const char* asked;   // the file the question names; empty: no question
        const char* written;
    } cases[] = {
        {"lesson", {"lesson.inkd"}, "lesson.inkd", "lesson.inkd"},
        {"lesson", {"lesson"}, "", "lesson.inkd"},
        {"lesson.inkd", {"lesson.inkd"}, "lesson.inkd", "lesson.inkd"},
        {"notes.inkd", {"notes"}, "", "notes.inkd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        for (const int answer : {int(AnswerNo), int(AnswerYes)}) {
            for (const QString& name : QDir(dir_).entryList(QDir::Files))
                QFile::remove(dir_ + "/" + name);
            for (const QString& name : c.existing)
                Write(name, old);
            TestDoc doc;
            doc.NewPage(Color(255, 255, 255, 255));
            doc.saveName = dir_ + "/" + c.typed;
            doc.answers = {answer};
            const bool saved = doc.SaveAs();
            const bool asked = *c.asked != 0;
            if (!asked) {
                EXPECT_TRUE(doc.messages.empty()) << doc.messages.front().toStdString();
            } else {
                ASSERT_EQ(doc.messages.size(), 1u);
                EXPECT_EQ(doc.lastButtons, int(ButtonsYesNo));
                EXPECT_TRUE(doc.messages.front().endsWith(QString("\n") + c.asked)) << doc.messages.front().toStdString();
            }
            const bool writes = !asked || answer == AnswerYes;
            EXPECT_EQ(saved, writes);
            EXPECT_EQ(doc.IsModified(), writes ? 0 : 1);
            // Either the old file or a document, whole.
            const QByteArray now = Read(dir_ + "/" + c.written);
            EXPECT_EQ(now == old, !writes);
            EXPECT_FALSE(now.isEmpty());
            for (const QString& name : c.existing) {
                if (name != c.written) {
                    EXPECT_EQ(Read(dir_ + "/" + name), old) << name.toStdString();
                }
            }
        }
    }
}

TEST_F(DocumentFile, OpenProposesTheDefaultFolderAndKeepsUndoAndModified)
{
    TestDoc writer;
    writer.NewPage(Color(255, 1, 2, 3));
    const QString path = dir_ + "/one.inkd";
    ASSERT_TRUE(writer.SaveFile(path));

    TestDoc doc;
    doc.defaultFolder = dir_;
    doc.NewPage(Color(255, 255, 255, 255));
    doc.SaveUndoState();
    doc.SetModified(0);
    doc.openName = path;
    ASSERT_TRUE(doc.Open());
    EXPECT_EQ(doc.proposedOpen, dir_ + "/1");
    EXPECT_EQ(doc.GetPageCount(), 1);
    EXPECT_EQ(doc.GetCurrentPage()->GetBackgroundColor(), Color(255, 1, 2, 3));
    EXPECT_EQ(doc.GetUndoRing().Count(), 1);
    EXPECT_EQ(doc.IsModified(), 0);
}

// All the extracted files of every kind that embeds one (page link sound, media, office
// file) in one folder per load, which goes with the document.
TEST_F(DocumentFile, ExtractedFilesLiveInOneFolderPerLoadAndGoWithTheDocument)
{
    const QString rich = dir_ + "/rich.inkd";
    {
        TestDoc source;
        richdoc::Fill(source, dir_);
        ASSERT_TRUE(source.SaveFile(rich));
    }
    ASSERT_EQ(TempEntries(), QStringList());
    {
        TestDoc doc;
        ASSERT_TRUE(doc.LoadFile(rich));
        QStringList entries = TempEntries();
        ASSERT_EQ(entries.size(), 1);
        EXPECT_TRUE(entries[0].startsWith("load-"));
        const QString folder = dir_ + "/temp/" + entries[0];
        EXPECT_EQ(doc.ExtractionFolders(), QStringList{folder});
        int files = 0;
        for (int i = 0; i < doc.GetPageCount(); ++i) {
            if (!doc.GetPage(i)->GetLinkSound().isEmpty()) {
                EXPECT_TRUE(doc.GetPage(i)->GetLinkSound().startsWith(folder + "/"));
                ++files;
            }
            for (const auto& object : doc.GetPage(i)->Objects())
                if (auto* media = dynamic_cast<PenNode_Media*>(object.get())) {
                    EXPECT_TRUE(media->GetPath().startsWith(folder + "/"));
                    EXPECT_EQ(Read(media->GetPath()), QByteArray("FWS\x01 media bytes"));
                    ++files;
                }
        }
        EXPECT_GE(files, 3);

        // A second load into the document brings its own folder.
        ASSERT_TRUE(doc.LoadFile(rich));
        EXPECT_EQ(TempEntries().size(), 2);
        EXPECT_EQ(doc.ExtractionFolders().size(), 2);
        // Opening another document replaces this one: only the new load's folder is left.
        doc.openName = rich;
        ASSERT_TRUE(doc.Open());
        // The replaced document's files stay until the new one is read whole: it comes back
        // if a later page cannot be read.
        EXPECT_EQ(TempEntries().size(), 3);
        ASSERT_TRUE(doc.FinishReading());
        entries = TempEntries();
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(doc.ExtractionFolders(), QStringList{dir_ + "/temp/" + entries[0]});
        // So does a new document.
        doc.answers = {AnswerNo};
        doc.NewFile();
        EXPECT_EQ(TempEntries(), QStringList());
        EXPECT_TRUE(doc.ExtractionFolders().isEmpty());
        ASSERT_TRUE(doc.LoadFile(rich));
        EXPECT_EQ(TempEntries().size(), 1);
    }
    // And the end of the program.
    EXPECT_EQ(TempEntries(), QStringList());
}

TEST_F(DocumentFile, ARefusedLoadOfManyEmbeddedFilesLeavesNone)
{
    const QString attachment = Write("note.txt", "a note");
    const QString many = dir_ + "/many.inkd";
    {
        TestDoc source;
        source.NewPage(Color(255, 255, 255, 255));
        for (int i = 0; i < 300; ++i) {
            auto stroke = richdoc::Freehand(1, i, 10, 2);
            stroke->SetLink(attachment);
            source.AddObjectToPage(std::move(stroke));
        }
        ASSERT_TRUE(source.SaveFile(many));
    }
    const QByteArray whole = Read(many);
    for (double keep : {0.95, 0.5, 0.1}) {
        SCOPED_TRACE(keep);
        const QString cut = Write("cut.inkd", whole.left(qsizetype(double(whole.size()) * keep)));
        TestDoc doc;
        EXPECT_FALSE(doc.LoadFile(cut));
        EXPECT_EQ(TempEntries(), QStringList());
        doc.openName = cut;
        EXPECT_FALSE(doc.Open());
        EXPECT_EQ(TempEntries(), QStringList());
        EXPECT_TRUE(doc.ExtractionFolders().isEmpty());
    }
}

TEST_F(DocumentFile, TheClipboardKeepsTheFilesItRefersToUntilTheEnd)
{
    const QString rich = dir_ + "/rich.inkd";
    const QString plain = dir_ + "/plain.inkd";
    {
        TestDoc source;
        richdoc::Fill(source, dir_);
        ASSERT_TRUE(source.SaveFile(rich));
        TestDoc other;
        other.NewPage(Color(255, 255, 255, 255));
        ASSERT_TRUE(other.SaveFile(plain));
    }
    QString copied;
    {
        TestDoc doc;
        ASSERT_TRUE(doc.LoadFile(rich));
        for (int i = 0; i < doc.GetPageCount() && copied.isEmpty(); ++i) {
            doc.SelectPage(i);
            for (const auto& object : doc.GetPage(i)->Objects())
                if (auto* media = dynamic_cast<PenNode_Media*>(object.get()); media && copied.isEmpty()) {
                    media->SetState(StateSelected);
                    copied = media->GetPath();
                }
        }
        ASSERT_FALSE(copied.isEmpty());
        doc.Copy();
        doc.openName = plain;
        ASSERT_TRUE(doc.Open());
        // The copy can still be pasted with its file.
        EXPECT_TRUE(QFileInfo::exists(copied));
        EXPECT_EQ(TempEntries().size(), 1);
    }
    EXPECT_FALSE(QFileInfo::exists(copied));
    EXPECT_EQ(TempEntries(), QStringList());
}

} // namespace

namespace {

uint32_t Crc32(const QByteArray& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : bytes) {
        crc ^= uint8_t(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray BigEndian(uint32_t v)
{
    const char b[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
}

QByteArray Chunk(const char* type, const QByteArray& data)
{
    const QByteArray body = QByteArray(type) + data;
    return BigEndian(uint32_t(data.size())) + body + BigEndian(Crc32(body));
}

// A PNG that announces its size in its header but holds almost no pixel data: cheap to
// store, and only decoding it would take the memory. A note tells pictures of one size
// apart (a stream counts the same bytes stored again once).
QByteArray AnnouncedPng(int w, int h, int note = 0)
{
    QByteArray header = BigEndian(uint32_t(w)) + BigEndian(uint32_t(h));
    header += QByteArray::fromHex("0806000000"); // 8-bit RGBA, no interlace
    return QByteArray::fromHex("89504E470D0A1A0A") + Chunk("IHDR", header)
        + Chunk("tEXt", QByteArray("Comment") + '\0' + QByteArray::number(note))
        + Chunk("IDAT", QByteArray::fromHex("789C030000000001")) + Chunk("IEND", {});
}

QByteArray LengthPrefixed(const QByteArray& bytes)
{
    const auto n = uint32_t(bytes.size());
    const char b[] = {char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
    return QByteArray(b, 4) + bytes;
}

} // namespace

TEST_F(DocumentFile, PicturesPastTheirLimitsAreRefused)
{
    const int side = 8192; // 64 M pixels
    const struct {
        const char* name;
        std::vector<QSize> pictures;
        bool opens;
    } cases[] = {
        {"one of 64 M pixels", {{side, side}}, true},
        {"one over 64 M pixels", {{side + 1, side}}, false},
        {"eight of 64 M pixels: 512 M together", std::vector<QSize>(8, QSize(side, side)), true},
        {"one pixel more than 512 M together",
         [&] {
             std::vector<QSize> v(8, QSize(side, side));
             v.push_back(QSize(1, 1));
             return v;
         }(),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A document of tiny pictures whose stored bytes are then swapped for the announced ones.
        TestDoc source;
        source.NewPage(Color(255, 255, 255, 255));
        std::vector<QByteArray> tiny;
        for (size_t i = 0; i < c.pictures.size(); ++i) {
            QImage img(1, 1, QImage::Format_ARGB32);
            img.fill(qRgba(int(i) * 20, 1, 2, 255));
            QByteArray png;
            ImageToPngMemory(png, &img);
            tiny.push_back(png);
            auto picture = CreatePenNode(PenNodeType::Image);
            picture->SetProperty(9, {&img});
            source.AddObjectToPage(std::move(picture));
        }
        QByteArray bytes = DocumentBytes(source);
        for (size_t i = 0; i < c.pictures.size(); ++i) {
            const QSize s = c.pictures[i];
            ASSERT_TRUE(bytes.contains(LengthPrefixed(tiny[i])));
            bytes.replace(LengthPrefixed(tiny[i]), LengthPrefixed(AnnouncedPng(s.width(), s.height(), int(i))));
        }
        const QString path = Write("pictures.inkd", bytes);

        TestDoc doc;
        doc.NewPage(Color(255, 0, 0, 0));
        doc.AddObjectToPage(richdoc::Freehand(1, 10, 10, 5));
        const QByteArray before = DocumentBytes(doc);
        doc.openName = path;
        EXPECT_EQ(doc.Open(), c.opens);
        if (c.opens)
            continue;
        EXPECT_EQ(doc.messages, std::vector<QString>{QStringLiteral("The file could not be opened.")});
        EXPECT_EQ(DocumentBytes(doc), before);
        TestDoc fresh;
        EXPECT_FALSE(fresh.LoadFile(path));
        EXPECT_EQ(fresh.GetPageCount(), 0);
    }
}

// A picture that does not decode opens as nothing drawn, is said once for the whole
// document, and goes back into the file as it was stored; copies of it keep it too.
TEST_F(DocumentFile, PicturesThatDoNotDecodeAreKeptAndSaid)
{
    TestDoc source;
    source.NewPage(Color(255, 255, 255, 255));
    std::vector<QByteArray> tiny;
    for (int i = 0; i < 2; ++i) {
        QImage img(1, 1, QImage::Format_ARGB32);
        img.fill(qRgba(i * 90, 1, 2, 255));
        QByteArray png;
        ImageToPngMemory(png, &img);
        tiny.push_back(png);
        auto picture = CreatePenNode(PenNodeType::Image);
        picture->SetProperty(9, {&img});
        source.AddObjectToPage(std::move(picture));
    }
    QByteArray bytes = DocumentBytes(source);
    // Bytes with a picture's header and nothing behind it, and bytes of no picture at all.
    const QByteArray stored[] = {AnnouncedPng(6000, 6000), QByteArray("no picture here")};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(bytes.contains(LengthPrefixed(tiny[size_t(i)])));
        bytes.replace(LengthPrefixed(tiny[size_t(i)]), LengthPrefixed(stored[i]));
    }
    const QString path = Write("undecodable.inkd", bytes);

    TestDoc doc;
    doc.openName = path;
    ASSERT_TRUE(doc.Open());
    ASSERT_EQ(doc.messages.size(), 1u);
    EXPECT_EQ(doc.messages[0], QStringLiteral("Unreadable pictures are kept."));
    const QByteArray saved = DocumentBytes(doc);
    EXPECT_EQ(saved, bytes);
    // A copied page keeps the stored bytes as well.
    const std::unique_ptr<PageNode> copy = doc.GetCurrentPage()->Clone();
    DataStream out;
    SavePageNode(out, copy.get());
    const QByteArray copied = out.ToByteArray();
    for (const QByteArray& s : stored)
        EXPECT_TRUE(copied.contains(LengthPrefixed(s)));

    TestDoc appended;
    ASSERT_TRUE(appended.LoadFile(path));
    EXPECT_EQ(appended.messages.size(), 1u);
}

// Save File of names up to the system's 255 bytes (83 Chinese characters and ".inkd"), new
// and over an older lesson; in a colleague's lesson of a shared group folder, the lesson
// stays the colleague's; a lesson the teacher may not write is refused with the reason.
TEST_F(DocumentFile, SaveFileKeepsLongNamesOwnersAndSaysWhyItFails)
{
    TestDoc doc;
    doc.defaultFolder = dir_;
    richdoc::FillStrokes(doc, 2, 6, 30);
    const QByteArray lesson = DocumentBytes(doc);
    const auto saveFile = [&doc](const QString& path) {
        doc.messages.clear();
        doc.answers = {AnswerYes};
        doc.saveName = path;
        return doc.SaveAs();
    };
    for (const QString& name : {QString(83, QChar(0x8bfe)) + ".inkd", QString(245, 'n') + ".inkd"}) {
        SCOPED_TRACE(name.size());
        const QString path = dir_ + "/" + name;
        EXPECT_TRUE(saveFile(path));
        EXPECT_TRUE(saveFile(path));
        EXPECT_EQ(Read(path), lesson);
        EXPECT_EQ(doc.messages.size(), 1);   // only the replace question
    }
    if (::geteuid() != 0)
        GTEST_SKIP() << "saving as other users needs root";
    ASSERT_EQ(::chmod(QFile::encodeName(dir_).constData(), 0755), 0);
    const QString shared = dir_ + "/shared";
    const QByteArray sharedName = QFile::encodeName(shared);
    ASSERT_TRUE(QDir().mkpath(shared));
    const QString theirs = Write("shared/theirs.inkd", "their lesson");
    const QString closed = Write("shared/closed.inkd", "closed lesson");
    ASSERT_EQ(::chown(sharedName.constData(), 0, 41100), 0);
    ASSERT_EQ(::chmod(sharedName.constData(), 0775), 0);
    for (const QString& file : {theirs, closed})
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 41002, 41100), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(theirs).constData(), 0664), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0644), 0);
    const auto answer = testsupport::RunAsUser(41001, 41001, {41001, 41100}, 022, [&] {
        if (!saveFile(theirs))
            return 1;
        if (saveFile(closed) || doc.messages.back() != FileNode::SaveFailedText(EACCES))
            return 2;
        return 0;
    });
    EXPECT_EQ(answer, std::optional<int>(0));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(theirs).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 41002u);
    EXPECT_EQ(st.st_gid, 41100u);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(Read(theirs), lesson);
    EXPECT_EQ(Read(closed), "closed lesson");
    EXPECT_EQ(QDir(shared).entryList(QDir::Files | QDir::Hidden), (QStringList{"closed.inkd", "theirs.inkd"}));
}
