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
    // A copy shares the picture, which the file stores once; it still needs the room a
    // picture of its own takes, as it may be changed alone later.
    bool copy = false;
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
         false, true},
        {"Clone", [](EditDoc& d, const QImage&, const QString&) { d.CloneSelectedOffset(); }, false, true},
        {"Mirror", [](EditDoc& d, const QImage&, const QString&) { d.MirrorHorizontal(); }, false, true},
        {"a copy dragged off", [](EditDoc& d, const QImage&, const QString&) { d.DragCopySelected(); }, false, true},
        {"an object handed over",
         [](EditDoc& d, const QImage& i, const QString&) {
             std::unique_ptr<PenNode> object = d.At(0)->Clone();
             object->SetProperty(9, {const_cast<QImage*>(&i)});
             d.AddObjectToPage(std::move(object));
         },
         false},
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
            // A picture of its own: the same picture again the file would store once.
            way.act(doc, picture_.copy(), PicturePath());
            if (room) {
                EXPECT_EQ(doc.PicturePixels(), way.copy ? kPicture : 2 * kPicture);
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

// A selected object of the kind, at x (its letter in Describe); the picture object is left
// unselected, so that only the new object takes the new picture.
PenNode* AddSelected(EditDoc& doc, int kind, int x)
{
    doc.At(0)->SetState(StateNormal);
    PenNode* n = doc.Add(Bar(kind, x, 200, x + 80, 280));
    n->SetState(StateSelected);
    return n;
}

struct Keeper {
    const char* name;
    std::function<void(EditDoc&)> setUp;   // besides the picture the lesson holds
    std::function<void(EditDoc&, const QImage&)> act;
    int64_t replaced = 0;   // pixels of a picture the new one takes the place of
};

// Pictures objects and pages keep besides picture objects: fills, textures, stamps and a
// picture page's picture. The lesson holds one picture; each way brings one more (shared
// where several objects take it, which the file stores once). With room it comes; with
// room for less, nothing changes, the user is told; what is saved opens again and holds
// what the lesson counted.
TEST_F(PictureRoom, EveryPictureAnObjectKeepsIsCountedAndComesOnlyWithRoom)
{
    const auto fill = [](EditDoc& d, const QImage& i) { d.SetImageOfSelected(&i); };
    const auto texture = [](EditDoc& d, const QImage& i) { d.SetTextureOfSelected(&i); };
    const Keeper keepers[] = {
        {"the fill of a triangle figure", [](EditDoc& d) { AddSelected(d, PenNodeType::TriFigure, 300); }, fill},
        {"the fill of a fixed figure", [](EditDoc& d) { AddSelected(d, PenNodeType::FixFigure, 300); }, fill},
        {"the fill of two figures",
         [](EditDoc& d) {
             AddSelected(d, PenNodeType::TriFigure, 300);
             AddSelected(d, PenNodeType::FixFigure, 500);
         },
         fill},
        {"the picture of a picture page",
         [](EditDoc& d) {
             QImage dot(1, 1, QImage::Format_RGB32);
             dot.fill(Qt::black);
             ASSERT_TRUE(d.NewImagePage(dot));
         },
         fill, 1},
        {"the texture of a texture stroke", [](EditDoc& d) { AddSelected(d, PenNodeType::Texture, 300); }, texture},
        {"the picture of a stamp stroke", [](EditDoc& d) { AddSelected(d, PenNodeType::Object, 300); }, texture},
        {"the texture of two strokes",
         [](EditDoc& d) {
             AddSelected(d, PenNodeType::Texture, 300);
             AddSelected(d, PenNodeType::Object, 500);
         },
         texture},
        {"stamp strokes drawn", [](EditDoc& d) { d.SetTool(ToolId::Stamp); },
         [](EditDoc& d, const QImage& i) {
             d.SetStampImage(&i);
             DrawStroke(d, 300);
             DrawStroke(d, 320);
         }},
        {"texture strokes drawn", [](EditDoc& d) { d.SetTool(ToolId::Texture); },
         [](EditDoc& d, const QImage& i) {
             d.SetStampImage(&i);
             DrawStroke(d, 300);
             DrawStroke(d, 320);
         }},
    };
    QImage other(kSide, kSide, QImage::Format_RGB32);
    other.fill(Qt::red);
    for (const Keeper& keeper : keepers) {
        for (const bool room : {true, false}) {
            SCOPED_TRACE(std::string(keeper.name) + (room ? ", with room" : ", without room"));
            FileNode::SetPictureBudgetForTests(room ? 2 * kPicture + 10 : 2 * kPicture - 10);
            EditDoc doc;
            HoldOnePicture(doc);
            keeper.setUp(doc);
            const int64_t held = doc.PicturePixels();
            ASSERT_LE(held, kPicture + 1);
            const int pages = doc.GetPageCount();
            const std::string before = Describe(doc.Page());
            keeper.act(doc, other);
            if (room) {
                EXPECT_EQ(doc.PicturePixels(), held + kPicture - keeper.replaced);
                EXPECT_EQ(doc.messages, QStringList());
            } else {
                EXPECT_EQ(doc.PicturePixels(), held);
                EXPECT_EQ(doc.GetPageCount(), pages);
                EXPECT_EQ(Describe(doc.Page()), before);
                EXPECT_EQ(doc.messages.value(0), FileNode::PictureTooMuchText());
            }
            auto opened = SavedAndOpened(doc);
            EXPECT_NE(opened, nullptr);
            if (opened)
                EXPECT_EQ(opened->PicturePixels(), doc.PicturePixels());
        }
    }
}

// Copies share their picture, which the file stores once; made transparent alone, a copy
// holds a picture of its own, which then needs its room: without it, nothing changes and the
// user is told. What is saved opens again.
TEST_F(PictureRoom, TransparencyThatPartsASharedPictureNeedsRoomForIt)
{
    struct Sharer {
        const char* name;
        std::function<void(EditDoc&)> share;   // two objects sharing one picture, the second selected
    };
    const Sharer sharers[] = {
        {"a cloned picture",
         [](EditDoc& d) {
             d.Add(d.At(0)->Clone());
             d.At(0)->SetState(StateNormal);
         }},
        {"strokes of one stamp",
         [](EditDoc& d) {
             d.DeleteSelected();
             QImage stamp(kSide, kSide, QImage::Format_ARGB32);
             stamp.fill(Qt::blue);
             d.SetStampImage(&stamp);
             d.SetTool(ToolId::Stamp);
             DrawStroke(d, 100);
             DrawStroke(d, 300);
             ASSERT_EQ(d.Count(), 2);
             d.At(1)->SetState(StateSelected);
         }},
    };
    for (const Sharer& sharer : sharers) {
        for (const bool room : {true, false}) {
            SCOPED_TRACE(std::string(sharer.name) + (room ? ", with room" : ", without room"));
            FileNode::SetPictureBudgetForTests(room ? 2 * kPicture + 10 : 2 * kPicture - 10);
            EditDoc doc;
            HoldOnePicture(doc);
            sharer.share(doc);
            ASSERT_EQ(doc.PicturePixels(), kPicture);
            doc.SetAlphaOfSelected(50);
            EXPECT_EQ(doc.PicturePixels(), room ? 2 * kPicture : kPicture);
            EXPECT_EQ(doc.messages, room ? QStringList() : QStringList{FileNode::PictureTooMuchText()});
            auto opened = SavedAndOpened(doc);
            EXPECT_NE(opened, nullptr);
            if (opened)
                EXPECT_EQ(opened->PicturePixels(), doc.PicturePixels());
        }
    }
}

// A stamp or texture chosen from a file: one the lesson has no room for is refused, said,
// and the stamp stays what it was.
TEST_F(PictureRoom, AStampIsChosenOnlyWithRoomForIt)
{
    for (const bool room : {true, false}) {
        SCOPED_TRACE(room ? "with room" : "without room");
        FileNode::SetPictureBudgetForTests(room ? 2 * kPicture + 10 : 2 * kPicture - 10);
        EditDoc doc;
        HoldOnePicture(doc);
        QImage dot(1, 1, QImage::Format_ARGB32);
        dot.fill(Qt::black);
        doc.SetStampImage(&dot);
        doc.answers.push_back({PicturePath()});
        EXPECT_EQ(doc.ChooseStampImage(1), room ? 1 : 0);
        ASSERT_NE(doc.GetStampImage(), nullptr);
        EXPECT_EQ(doc.GetStampImage()->size(), room ? QSize(kSide, kSide) : QSize(1, 1));
        EXPECT_EQ(doc.messages, room ? QStringList() : QStringList{FileNode::PictureTooMuchText()});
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
