// A recorded lesson in its file: page steps of a picture page store no second copy of the
// picture, files that stored it again still open as they did, and a lesson that a file cannot
// hold says so, with the lesson kept and savable without its recording.
#include "DocHost.h"

#include "DataStream.h"
#include "PageNode.h"
#include "PenNodeType.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Pixels a PNG encoder cannot shrink: the picture's record is about width x height x 3 bytes.
QImage Noise(int width, int height, uint32_t seed)
{
    QImage picture(width, height, QImage::Format_RGB32);
    uint32_t state = seed;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            picture.setPixel(x, y, qRgb(int(state >> 24), int(state >> 16) & 0xFF, int(state >> 8) & 0xFF));
        }
    return picture;
}

std::unique_ptr<PenNode> Line()
{
    std::unique_ptr<PenNode> n = CreatePenNode(PenNodeType::Line);
    n->AddPointXY(20, 20, 1, 0);
    n->AddPointXY(200, 120, 1, 0);
    n->SetColor(Color(255, 220, 0, 0));
    n->RecalcBounds();
    return n;
}

int PageSteps(const StepList& steps)
{
    int n = 0;
    for (const auto& s : steps)
        n += s->kind == 0 && s->page ? 1 : 0;
    return n;
}

class RecordingFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetScreenSizeForTests(QSize(320, 240));
        dir_ = testsupport::scratchDir();
    }
    void TearDown() override
    {
        DataStream::SetLengthLimitForTests(0);
        SetScreenSizeForTests(QSize());
    }
    // The lesson, small: a picture page, a line on a second page, and a recording of
    // page turns between them.
    void RecordPageTurns(TestDoc& doc, const QImage& picture, int turns)
    {
        ASSERT_TRUE(doc.NewImagePage(picture));
        doc.NewPage(Color(255, 255, 255, 255));
        doc.AddObjectToPage(Line());
        doc.GotoPage(0);
        doc.StartRecording();
        for (int i = 0; i < turns; ++i)
            doc.GotoPage(1 - doc.GetCurrentIndex());
        doc.StopRecorder();
    }
    // The file opens whole and in parts with was's pages and steps; check looks at each.
    static void ExpectOpensAs(const QString& path, TestDoc& was, const std::function<void(TestDoc&)>& check)
    {
        for (const bool inParts : {false, true}) {
            SCOPED_TRACE(inParts ? "in parts" : "whole");
            TestDoc back;
            ASSERT_TRUE(inParts ? back.LoadFileInParts(path) : back.LoadFile(path));
            back.FinishReading();
            ASSERT_EQ(back.GetPageCount(), was.GetPageCount());
            ASSERT_EQ(back.Recorder().Steps().size(), was.Recorder().Steps().size());
            check(back);
        }
    }
    static int64_t StreamLength(TestDoc& doc, bool withRecording)
    {
        DataStream ds;
        doc.SaveToStream(ds, withRecording);
        return ds.GetLength();
    }
    QString dir_;
};

TEST_F(RecordingFile, PageTurnsStoreThePictureOnceAndReplayIt)
{
    const QImage picture = Noise(200, 150, 7);
    TestDoc doc;
    RecordPageTurns(doc, picture, 32);
    ASSERT_GE(PageSteps(doc.Recorder().Steps()), 17);
    const QString path = dir_ + "/turns.inkd";
    ASSERT_TRUE(doc.SaveFile(path));

    DataStream one;
    one.WriteImage(&picture);
    // Without the references every picture page step held the picture's 90 KB again.
    const int64_t recording = QFileInfo(path).size() - StreamLength(doc, false);
    EXPECT_LT(recording, one.GetLength() / 2);

    TestDoc back;
    ASSERT_TRUE(back.LoadFile(path));
    ASSERT_EQ(back.Recorder().Steps().size(), doc.Recorder().Steps().size());
    const auto* page = dynamic_cast<const PageNode_Image*>(back.GetPage(0));
    ASSERT_TRUE(page && page->GetImage());
    EXPECT_EQ(page->GetImage()->convertToFormat(QImage::Format_RGB32), picture);
    int pictures = 0;
    for (const auto& step : back.Recorder().Steps())
        if (const auto* shown = dynamic_cast<const PageNode_Image*>(step->page.get())) {
            ASSERT_TRUE(shown->GetImage());
            EXPECT_EQ(shown->GetImage()->cacheKey(), page->GetImage()->cacheKey());   // decoded once
            ++pictures;
        }
    EXPECT_GE(pictures, 8);
}

TEST_F(RecordingFile, AFileThatStoredThePictureAgainOpensAsBefore)
{
    const QImage picture = Noise(120, 90, 11);
    TestDoc doc;
    RecordPageTurns(doc, picture, 6);
    // Written as before: every page step with the picture's bytes again.
    DataStream ds;
    ds.WriteInt(FileNode::kVersion).WriteInt(doc.GetPageCount());
    for (int i = 0; i < doc.GetPageCount(); ++i)
        SavePageNode(ds, doc.GetPage(i));
    ds.WriteInt(0);
    doc.Recorder().Save(ds);
    DataStream one;
    one.WriteImage(&picture);
    ASSERT_GT(ds.GetLength(), 4 * one.GetLength());
    const QString path = dir_ + "/before.inkd";
    ASSERT_TRUE(ds.SaveFile(path));

    ASSERT_EQ(doc.GetPageCount(), 2);
    ExpectOpensAs(path, doc, [&](TestDoc& back) {
        const auto* page = dynamic_cast<const PageNode_Image*>(back.GetPage(0));
        ASSERT_TRUE(page && page->GetImage());
        for (size_t i = 0; i < back.Recorder().Steps().size(); ++i) {
            const RecData& was = *doc.Recorder().Steps()[i];
            const RecData& is = *back.Recorder().Steps()[i];
            EXPECT_EQ(is.kind, was.kind);
            EXPECT_EQ(is.time, was.time);
            if (const auto* shown = dynamic_cast<const PageNode_Image*>(is.page.get())) {
                ASSERT_TRUE(shown->GetImage());
                EXPECT_EQ(shown->GetImage()->convertToFormat(QImage::Format_RGB32), picture);
            }
        }
        // Saved again, it refers back and is smaller.
        EXPECT_LT(StreamLength(back, true), ds.GetLength() - 3 * one.GetLength());
    });
}

// The lesson: a photo under two names, a picture page of each, drawn on while
// recording. The two pictures are two objects of equal pixels.
class PhotoUnderTwoNames : public RecordingFile {
protected:
    void SetUp() override
    {
        RecordingFile::SetUp();
        photo_ = Noise(96, 64, 5);
        const QString first = dir_ + "/photo.png", second = dir_ + "/photo copy.png";
        ASSERT_TRUE(photo_.save(first));
        ASSERT_TRUE(QFile::copy(first, second));
        ASSERT_TRUE(doc_.NewImagePage(first));
        doc_.StartRecording();
        ASSERT_TRUE(doc_.NewImagePage(second));
        for (int i = 0; i < 4; ++i) {
            doc_.AddObjectToPage(Line());
            doc_.GotoPage(1 - doc_.GetCurrentIndex());
        }
        doc_.StopRecorder();
        const auto* one = dynamic_cast<const PageNode_Image*>(doc_.GetPage(0));
        const auto* two = dynamic_cast<const PageNode_Image*>(doc_.GetPage(1));
        ASSERT_TRUE(one && two && one->GetImage() && two->GetImage());
        ASSERT_NE(one->GetImage()->cacheKey(), two->GetImage()->cacheKey());
        ASSERT_GE(PageSteps(doc_.Recorder().Steps()), 4);
    }
    // The file opens, whole and in parts, with both pages and every step, each picture the photo.
    void ExpectOpens(const QString& path)
    {
        ExpectOpensAs(path, doc_, [&](TestDoc& back) {
            std::vector<const QImage*> pictures;
            for (int i = 0; i < 2; ++i)
                if (const auto* page = dynamic_cast<const PageNode_Image*>(back.GetPage(i)))
                    pictures.push_back(page->GetImage());
            for (const auto& step : back.Recorder().Steps())
                if (const auto* shown = dynamic_cast<const PageNode_Image*>(step->page.get()))
                    pictures.push_back(shown->GetImage());
            ASSERT_EQ(pictures.size(), size_t(2 + PageSteps(doc_.Recorder().Steps())));
            for (const QImage* picture : pictures) {
                ASSERT_TRUE(picture);
                EXPECT_EQ(picture->convertToFormat(QImage::Format_RGB32), photo_);
            }
            EXPECT_FALSE(CStepRecorder::PlanReplay(back.Recorder().Steps()).empty());
        });
    }
    QImage photo_;
    TestDoc doc_;
};

TEST_F(PhotoUnderTwoNames, TheSavedAndTheAutosavedLessonOpenWithTheirRecording)
{
    const QString saved = dir_ + "/lesson.inkd", autosaved = dir_ + "/autosave.inkd";
    ASSERT_TRUE(doc_.SaveFile(saved));
    ASSERT_EQ(doc_.AutoSaveFile(autosaved), FileNode::Written::Saved);
    // The photo's bytes (the file's own, as taken in) once: every other picture refers to them.
    EXPECT_LT(QFileInfo(saved).size(), 2 * QFileInfo(dir_ + "/photo.png").size());
    ExpectOpens(saved);
    ExpectOpens(autosaved);
}

// What the writer before made of this lesson: the second page's picture stored again, and
// page steps referring to either record.
TEST_F(PhotoUnderTwoNames, AFileThatRefersToEitherOfTwoEqualRecordsOpens)
{
    DataStream ds;
    ds.WriteInt(FileNode::kVersion).WriteInt(doc_.GetPageCount());
    for (int i = 0; i < doc_.GetPageCount(); ++i)
        SavePageNode(ds, doc_.GetPage(i));
    ds.WriteInt(0);
    ds.SetPictureReferences(true);
    doc_.Recorder().Save(ds);
    DataStream one;
    one.WriteImage(&photo_);
    ASSERT_GT(ds.GetLength(), 2 * one.GetLength());
    ASSERT_LT(ds.GetLength(), 3 * one.GetLength());
    const QString path = dir_ + "/before.inkd";
    ASSERT_TRUE(ds.SaveFile(path));
    ExpectOpens(path);
}

// A lesson whose recording holds a picture no page holds any more (a page recorded, then
// deleted), with the most a stream may hold set between the lesson without and with it.
class TooLargeLesson : public RecordingFile {
protected:
    void SetUp() override
    {
        RecordingFile::SetUp();
        // Each picture is over the first 1 MiB of the save's stream, so a limit holds.
        ASSERT_TRUE(doc_.NewImagePage(Noise(800, 600, 3)));
        doc_.StartRecording();
        ASSERT_TRUE(doc_.NewImagePage(Noise(800, 600, 5)));
        doc_.DeleteCurrentPage();
        doc_.StopRecorder();
        steps_ = doc_.Recorder().Steps().size();
        ASSERT_GE(steps_, 2u);
        without_ = StreamLength(doc_, false);
        with_ = StreamLength(doc_, true);
        ASSERT_GT(without_, 1 << 20);
        ASSERT_GT(with_, without_ + (1 << 20));
        path_ = dir_ + "/lesson.inkd";
        doc_.saveName = path_;
        doc_.SetModified(1);
    }
    void ExpectLessonKept()
    {
        EXPECT_EQ(doc_.GetPageCount(), 1);
        EXPECT_EQ(doc_.Recorder().Steps().size(), steps_);
    }
    TestDoc doc_;
    size_t steps_ = 0;
    int64_t without_ = 0;
    int64_t with_ = 0;
    QString path_;
};

TEST_F(TooLargeLesson, SaveAsAsksToLeaveTheRecordingOut)
{
    struct Case {
        const char* what;
        int answer;
        bool saved;
    };
    for (const Case& c : {Case{"No keeps everything as it was", AnswerNo, false},
                          Case{"Yes saves the lesson without the recording", AnswerYes, true}}) {
        SCOPED_TRACE(c.what);
        QFile::remove(path_);
        doc_.SetModified(1);
        doc_.messages.clear();
        DataStream::SetLengthLimitForTests(int32_t((without_ + with_) / 2));
        doc_.answers = {c.answer};
        EXPECT_EQ(doc_.SaveAs(), c.saved);
        ASSERT_EQ(doc_.messages.size(), 1u);
        EXPECT_EQ(doc_.messages[0], FileNode::RecordingTooLargeText());
        EXPECT_EQ(doc_.lastButtons, ButtonsYesNo);
        EXPECT_EQ(doc_.IsModified(), c.saved ? 0 : 1);
        EXPECT_EQ(QFile::exists(path_), c.saved);
        ExpectLessonKept();
        DataStream::SetLengthLimitForTests(0);
        if (c.saved) {
            TestDoc back;
            ASSERT_TRUE(back.LoadFile(path_));
            EXPECT_EQ(back.GetPageCount(), 1);
            EXPECT_TRUE(back.Recorder().Steps().empty());
        }
    }
}

TEST_F(TooLargeLesson, ALessonTooLargeWithoutItsRecordingSaysWhy)
{
    DataStream::SetLengthLimitForTests(int32_t(without_ - 1000));
    EXPECT_FALSE(doc_.SaveAs());
    ASSERT_EQ(doc_.messages.size(), 1u);
    EXPECT_EQ(doc_.messages[0], FileNode::SaveFailedText() + "\n" + FileNode::LessonTooLargeText());
    EXPECT_EQ(doc_.lastButtons, ButtonsOk);
    EXPECT_FALSE(QFile::exists(path_));
    EXPECT_EQ(doc_.IsModified(), 1);
    ExpectLessonKept();
}

TEST_F(TooLargeLesson, MailingAsksAsSaveAsDoes)
{
    doc_.defaultFolder = dir_;
    DataStream::SetLengthLimitForTests(int32_t((without_ + with_) / 2));
    doc_.answers = {AnswerNo};
    doc_.SendByMail();
    ASSERT_EQ(doc_.messages.size(), 1u);
    EXPECT_EQ(doc_.messages[0], FileNode::RecordingTooLargeText());
    EXPECT_TRUE(QDir(dir_).entryList({"*.inkd"}, QDir::Files).isEmpty());
    ExpectLessonKept();
}

TEST_F(TooLargeLesson, TheAutosaveKeepsThePagesAndSaysSoOncePerRecording)
{
    DataStream::SetLengthLimitForTests(int32_t((without_ + with_) / 2));
    EXPECT_EQ(doc_.AutoSaveFile(path_), FileNode::Written::Saved);
    EXPECT_EQ(doc_.AutoSaveFile(path_), FileNode::Written::Saved);
    ASSERT_EQ(doc_.messages.size(), 1u);
    EXPECT_EQ(doc_.messages[0], FileNode::AutoSavedWithoutRecordingText());
    EXPECT_EQ(QFileInfo(path_).size(), without_);
    ExpectLessonKept();
    EXPECT_EQ(doc_.IsModified(), 1);
}

} // namespace
