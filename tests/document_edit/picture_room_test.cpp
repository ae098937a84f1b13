// Pictures coming into a lesson: every way in keeps the lesson within what a lesson may hold
// (else it saves but never opens again), and a picture file that gives no picture adds
// nothing and says so.

#include "EditDoc.h"

#include "DataStream.h"
#include "PageNode.h"
#include "PenNodeImage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <deque>
#include <functional>

namespace {

constexpr int kSide = 100;
constexpr int64_t kPicture = int64_t(kSide) * kSide;

class PictureRoom : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = testsupport::scratchDir();
        picture_ = QImage(kSide, kSide, QImage::Format_RGB32);
        picture_.fill(QColor(20, 120, 220));
        ASSERT_TRUE(picture_.save(PicturePath()));
        // A PNG cut off in its pixel data: the header reads, the picture does not decode.
        QImage big(300, 300, QImage::Format_RGB32);
        for (int y = 0; y < big.height(); ++y)
            for (int x = 0; x < big.width(); ++x)
                big.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
        ASSERT_TRUE(big.save(dir_ + "/whole.png"));
        QFile whole(dir_ + "/whole.png");
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        QFile cut(BrokenPath());
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(bytes.left(bytes.size() / 2));
    }
    void TearDown() override { FileNode::SetPictureBudgetForTests(0); }

    QString PicturePath() const { return dir_ + "/picture.png"; }
    QString BrokenPath() const { return dir_ + "/broken.png"; }

    // A page holding one selected picture object.
    void HoldOnePicture(EditDoc& doc)
    {
        doc.NewPage(Color(255, 255, 255, 255));
        ASSERT_NE(doc.InsertImageObject(&picture_, RectLTRB(10, 10, 10 + kSide, 10 + kSide)), nullptr);
        ASSERT_EQ(doc.PicturePixels(), kPicture);
        ASSERT_EQ(doc.Page()->CountSelected(), 1);
    }

    QString dir_;
    QImage picture_;
};

struct Way {
    const char* name;
    std::function<void(EditDoc&, const QImage&, const QString&)> act;
    bool import;   // says that the rest of an import was left out
};

const std::vector<Way>& WaysIn()
{
    static const std::vector<Way> ways = {
        {"Import File", [](EditDoc& d, const QImage&, const QString& p) { d.ImportFiles({p}); }, true},
        {"Insert pictures",
         [](EditDoc& d, const QImage&, const QString& p) {
             d.answers.push_back({p});
             d.InsertPictures();
         },
         false},
        {"a picture object (drop, library, capture)",
         [](EditDoc& d, const QImage& i, const QString&) { d.InsertImageObject(&i, RectLTRB(300, 10, 400, 110)); },
         false},
        {"a picture page from a file (drop, camera)",
         [](EditDoc& d, const QImage&, const QString& p) { d.NewImagePage(p); }, false},
        {"a picture page", [](EditDoc& d, const QImage& i, const QString&) { d.NewImagePage(i); }, false},
        {"background pages",
         [](EditDoc& d, const QImage&, const QString& p) {
             d.backgroundFiles = {p};
             d.NewBackgroundPages();
         },
         false},
        {"Paste",
         [](EditDoc& d, const QImage&, const QString&) {
             d.Copy();
             d.Paste();
         },
         false},
        {"Clone", [](EditDoc& d, const QImage&, const QString&) { d.CloneSelectedOffset(); }, false},
        {"Mirror", [](EditDoc& d, const QImage&, const QString&) { d.MirrorHorizontal(); }, false},
        {"a copy dragged off", [](EditDoc& d, const QImage&, const QString&) { d.DragCopySelected(); }, false},
        {"an object handed over",
         [](EditDoc& d, const QImage&, const QString&) { d.AddObjectToPage(d.At(0)->Clone()); }, false},
    };
    return ways;
}

// The lesson holds one picture; each way brings one more. With room for it, it comes; with
// room for less, nothing changes, the user is told, and what is saved opens again.
TEST_F(PictureRoom, EveryWayInKeepsTheLessonWithinWhatItMayHold)
{
    for (const Way& way : WaysIn()) {
        for (const bool room : {true, false}) {
            SCOPED_TRACE(std::string(way.name) + (room ? ", with room" : ", without room"));
            FileNode::SetPictureBudgetForTests(room ? 2 * kPicture + 10 : 2 * kPicture - 10);
            EditDoc doc;
            HoldOnePicture(doc);
            const int pages = doc.GetPageCount();
            // Which objects and where; an insert deselects first, as it always does.
            const auto objects = [&doc] {
                std::string d = Describe(doc.Page());
                std::erase(d, '*');
                return d;
            };
            const std::string before = objects();
            way.act(doc, picture_, PicturePath());
            if (room) {
                EXPECT_EQ(doc.PicturePixels(), 2 * kPicture);
                EXPECT_EQ(doc.messages, QStringList());
            } else {
                EXPECT_EQ(doc.PicturePixels(), kPicture);
                EXPECT_EQ(doc.GetPageCount(), pages);
                EXPECT_EQ(doc.GetCurrentIndex(), pages - 1);
                EXPECT_EQ(objects(), before);
                EXPECT_EQ(doc.messages, QStringList{way.import ? FileNode::PicturesLeftOutText()
                                                               : FileNode::PictureTooMuchText()});
            }
            EXPECT_NE(SavedAndOpened(doc), nullptr);
        }
    }
}

// Of several pictures imported at once, those that fit come in order; from the first that
// does not, the rest are left out, said once.
TEST_F(PictureRoom, AnImportTakesPicturesInOrderUntilTheLessonIsFull)
{
    FileNode::SetPictureBudgetForTests(3 * kPicture + 10);
    QImage red(kSide, kSide, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir_ + "/red.png"));
    QImage small(10, 10, QImage::Format_RGB32);
    small.fill(Qt::green);
    ASSERT_TRUE(small.save(dir_ + "/small.png"));
    EditDoc doc;
    doc.NewPage(Color(255, 255, 255, 255));
    doc.ImportFiles({PicturePath(), dir_ + "/red.png", PicturePath(), PicturePath(), dir_ + "/small.png"});
    ASSERT_EQ(doc.GetPageCount(), 4);
    EXPECT_EQ(doc.PicturePixels(), 3 * kPicture);
    const auto* second = dynamic_cast<const PageNode_Image*>(doc.GetPage(2));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetImage()->pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(doc.messages, QStringList{FileNode::PicturesLeftOutText()});
    auto opened = SavedAndOpened(doc);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetPageCount(), 4);
}

// A step back or forward that brings back pictures another page took the room of meanwhile
// (pages come and go outside the undo ring): refused, said, nothing changes, and the ring
// stays, so that the same step works once room is made. What is saved opens again.
TEST_F(PictureRoom, UndoAndRedoBringBackOnlyWhatTheLessonCanHold)
{
    struct Step {
        const char* name;
        std::function<void(EditDoc&)> takeOut;   // the picture leaves the page, undoably
        std::function<void(EditDoc&)> bringBack;
    };
    const Step steps[] = {
        {"Undo of a delete",
         [](EditDoc& d) {
             d.DeleteSelected();
             d.SaveUndoState();
         },
         [](EditDoc& d) { d.Undo(); }},
        {"Undo of a cleared page holding the picture in a group",
         [](EditDoc& d) {
             d.InsertCombination();
             d.SaveUndoState();
             ASSERT_EQ(d.At(0)->GetType(), PenNodeType::Combination);
             d.ClearPage();
             d.SaveUndoState();
         },
         [](EditDoc& d) { d.Undo(); }},
        {"Redo of the insert", [](EditDoc& d) { d.Undo(); }, [](EditDoc& d) { d.Redo(); }},
    };
    QImage other(kSide, kSide, QImage::Format_RGB32);
    other.fill(Qt::red);
    for (const Step& step : steps) {
        for (const bool room : {true, false}) {
            SCOPED_TRACE(std::string(step.name) + (room ? ", with room" : ", without room"));
            FileNode::SetPictureBudgetForTests(room ? 2 * kPicture + 10 : 2 * kPicture - 10);
            EditDoc doc;
            HoldOnePicture(doc);
            step.takeOut(doc);
            ASSERT_EQ(doc.PicturePixels(), 0);
            // Another picture: a file keeps a repeated one once.
            ASSERT_TRUE(doc.NewImagePage(other));
            const int cursor = doc.GetUndoRing().Cursor();
            step.bringBack(doc);
            if (room) {
                EXPECT_EQ(doc.messages, QStringList());
                EXPECT_EQ(doc.PicturePixels(), 2 * kPicture);
                EXPECT_EQ(doc.GetCurrentIndex(), 0);
                EXPECT_NE(SavedAndOpened(doc), nullptr);
                continue;
            }
            EXPECT_EQ(doc.messages, QStringList{FileNode::PictureTooMuchText()});
            EXPECT_EQ(doc.PicturePixels(), kPicture);
            EXPECT_EQ(doc.GetUndoRing().Cursor(), cursor);
            EXPECT_EQ(doc.GetCurrentIndex(), 1);
            EXPECT_EQ(doc.GetPage(0)->Objects().size(), 0u);
            auto opened = SavedAndOpened(doc);
            ASSERT_NE(opened, nullptr);
            EXPECT_EQ(opened->PicturePixels(), kPicture);
            // Room made: the same step brings the picture back.
            doc.messages.clear();
            doc.DeletePage(1);
            ASSERT_EQ(doc.PicturePixels(), 0);
            step.bringBack(doc);
            EXPECT_EQ(doc.messages, QStringList());
            EXPECT_EQ(doc.PicturePixels(), kPicture);
            EXPECT_EQ(doc.GetCurrentIndex(), 0);
            EXPECT_EQ(doc.Count(), 1);
            EXPECT_NE(SavedAndOpened(doc), nullptr);
        }
    }
}

// A recording goes into the file with the lesson and keeps the pictures it saw: one that
// left the pages still takes its room, so nothing new passes what the file may hold; undoing
// its delete takes no more room. A replay changes nothing of the lesson.
TEST_F(PictureRoom, ARecordingKeepsThePicturesItSawWithinWhatTheLessonMayHold)
{
    FileNode::SetPictureBudgetForTests(2 * kPicture - 10);
    QImage other(kSide, kSide, QImage::Format_RGB32);
    other.fill(Qt::red);
    EditDoc doc;
    std::deque<std::function<void()>> frames;
    doc.Recorder().SetScheduler([&frames](int, QObject*, std::function<void()> frame) {
        frames.push_back(std::move(frame));
    });
    doc.NewPage(Color(255, 255, 255, 255));
    doc.StartRecording();
    ASSERT_NE(doc.InsertImageObject(&picture_, RectLTRB(10, 10, 10 + kSide, 10 + kSide)), nullptr);
    doc.DeleteSelected();
    doc.SaveUndoState();
    EXPECT_EQ(doc.Count(), 0);
    EXPECT_EQ(doc.PicturePixels(), kPicture);
    EXPECT_FALSE(doc.NewImagePage(other));
    EXPECT_EQ(doc.GetPageCount(), 1);
    EXPECT_EQ(doc.messages, QStringList{FileNode::PictureTooMuchText()});
    doc.Undo();
    EXPECT_EQ(doc.Count(), 1);
    EXPECT_EQ(doc.PicturePixels(), kPicture);
    EXPECT_EQ(doc.messages.size(), 1);
    doc.StopRecorder();

    const std::string before = Describe(doc.Page());
    doc.PlayRecording();
    for (int i = 0; i < 1000 && !frames.empty(); ++i) {
        std::function<void()> frame = std::move(frames.front());
        frames.pop_front();
        frame();
    }
    EXPECT_EQ(doc.Recorder().IsReplaying(), 0);
    EXPECT_EQ(doc.GetPageCount(), 1);
    EXPECT_EQ(Describe(doc.Page()), before);
    EXPECT_EQ(doc.PicturePixels(), kPicture);

    auto opened = SavedAndOpened(doc);
    ASSERT_NE(opened, nullptr);
    EXPECT_FALSE(opened->Recorder().Steps().empty());
    EXPECT_EQ(opened->PicturePixels(), kPicture);
}

// A picture file cut short: every way that takes a picture file says it could not be
// opened and adds no object, page or undo step.
TEST_F(PictureRoom, APictureFileThatGivesNoPictureAddsNothing)
{
    struct FileWay {
        const char* name;
        std::function<void(EditDoc&, const QString&)> act;
    };
    const FileWay ways[] = {
        {"Insert pictures",
         [](EditDoc& d, const QString& p) {
             d.answers.push_back({p});
             EXPECT_EQ(d.InsertPictures(), nullptr);
         }},
        {"Import File", [](EditDoc& d, const QString& p) { d.ImportFiles({p}); }},
        {"background pages",
         [](EditDoc& d, const QString& p) {
             d.backgroundFiles = {p};
             d.NewBackgroundPages();
         }},
    };
    for (const FileWay& way : ways) {
        SCOPED_TRACE(way.name);
        EditDoc doc;
        doc.NewPage(Color(255, 255, 255, 255));
        doc.SaveUndoState();
        const int undoSteps = doc.GetUndoRing().Count();
        way.act(doc, BrokenPath());
        EXPECT_EQ(doc.GetPageCount(), 1);
        EXPECT_EQ(doc.Count(), 0);
        EXPECT_EQ(doc.GetUndoRing().Count(), undoSteps);
        EXPECT_EQ(doc.messages, QStringList{FileNode::OpenFailedText()});
    }
}

} // namespace
