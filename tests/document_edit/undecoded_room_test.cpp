// A lesson opened with pictures that do not decode keeps their stored bytes, and its file
// still holds them: they count against what a lesson may hold as the file's reader charges
// them (the pixels their header announces), wherever they are kept. So a picture that would
// fit only if they counted nothing is refused, and whatever is taken opens again.

#include "EditDoc.h"

#include "DataStream.h"
#include "PenNodeImage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <functional>

namespace {

constexpr int kSide = 100;
constexpr int64_t kPicture = int64_t(kSide) * kSide;

// Every PNG picture the file stores damaged in place, so that every record keeps its length
// and a later record's reference back to it still finds it: its second half zeroed (its
// header still tells its size, its pixels do not decode), or, with tells false, all of it
// bytes of no picture at all.
QByteArray Damaged(QByteArray file, bool tells)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    for (qsizetype at = file.lastIndexOf(signature); at >= 4; at = file.lastIndexOf(signature, at - 1)) {
        const auto* length = reinterpret_cast<const uchar*>(file.constData() + at - 4);
        const qsizetype n = qsizetype(length[0] | length[1] << 8 | length[2] << 16 | uint32_t(length[3]) << 24);
        if (at + n > file.size())
            continue;
        const QByteArray stored = tells ? file.mid(at, n / 2) + QByteArray(n - n / 2, '\0') : QByteArray(n, 'x');
        file.replace(at, n, stored);
    }
    return file;
}

class UndecodedRoom : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = testsupport::scratchDir();
        // Pixels that do not compress away, so that half the file cuts into them.
        lessonPicture_ = QImage(kSide, kSide, QImage::Format_RGB32);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                lessonPicture_.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
        newPicture_ = QImage(kSide, kSide, QImage::Format_RGB32);
        newPicture_.fill(QColor(20, 120, 220));
        ASSERT_TRUE(newPicture_.save(NewPicturePath()));
    }
    void TearDown() override { FileNode::SetPictureBudgetForTests(0); }

    QString NewPicturePath() const { return dir_ + "/new.png"; }

    // The lesson saved, its pictures damaged in the file, and the file opened again.
    std::unique_ptr<EditDoc> OpenedDamaged(EditDoc& lesson, bool tells)
    {
        const QString path = dir_ + "/damaged.inkd";
        if (!lesson.SaveFile(path))
            return nullptr;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        const QByteArray bytes = Damaged(file.readAll(), tells);
        file.close();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return nullptr;
        file.close();
        auto opened = std::make_unique<EditDoc>();
        if (!opened->LoadFile(path))
            return nullptr;
        return opened;
    }

    QString dir_;
    QImage lessonPicture_;
    QImage newPicture_;
};

void AddSelected(EditDoc& doc, int kind)
{
    doc.Page()->DeselectAll();
    doc.Add(Bar(kind, 300, 200, 380, 280))->SetState(StateSelected);
}

struct Place {
    const char* name;
    std::function<void(EditDoc&, const QImage&)> keep;   // the picture, on a page of its own
    bool tells = true;                                   // whether the damaged bytes tell a size
    int64_t counted = kPicture;                          // what the file's reader charges for it
};

struct Way {
    const char* name;
    std::function<void(EditDoc&, const QImage&, const QString&)> add;
    bool import = false;   // says that the rest of an import was left out
};

// Every place a lesson keeps a picture in, its pictures damaged in the file; every way a
// new picture comes in. With room for the new one (besides what the damaged ones are
// charged) it comes; with room for less it is refused and said, and nothing changes. Either
// way the lesson saved opens again, holding what the lesson counted.
TEST_F(UndecodedRoom, PicturesThatDoNotDecodeCountAsTheFileIsReadAndWhatIsTakenOpensAgain)
{
    const Place places[] = {
        {"a picture object",
         [](EditDoc& d, const QImage& i) { d.InsertImageObject(&i, RectLTRB(10, 10, 10 + kSide, 10 + kSide)); }},
        {"two picture objects sharing one picture",
         [](EditDoc& d, const QImage& i) {
             d.InsertImageObject(&i, RectLTRB(10, 10, 10 + kSide, 10 + kSide));
             d.CloneSelectedOffset();
         }},
        {"a picture page", [](EditDoc& d, const QImage& i) { d.NewImagePage(i); }},
        {"the fill of a figure",
         [](EditDoc& d, const QImage& i) {
             AddSelected(d, PenNodeType::TriFigure);
             d.SetImageOfSelected(&i);
         }},
        {"a texture stroke",
         [](EditDoc& d, const QImage& i) {
             AddSelected(d, PenNodeType::Texture);
             d.SetTextureOfSelected(&i);
         }},
        {"stamp strokes",
         [](EditDoc& d, const QImage& i) {
             d.SetStampImage(&i);
             d.SetTool(ToolId::Stamp);
             DrawStroke(d, 100);
             DrawStroke(d, 300);
         }},
        {"the recording alone",
         [](EditDoc& d, const QImage& i) {
             d.StartRecording();
             d.InsertImageObject(&i, RectLTRB(10, 10, 10 + kSide, 10 + kSide));
             d.DeleteSelected();
             d.SaveUndoState();
             d.StopRecorder();
         }},
        {"bytes that tell no size",
         [](EditDoc& d, const QImage& i) { d.InsertImageObject(&i, RectLTRB(10, 10, 10 + kSide, 10 + kSide)); },
         false, 0},
    };
    const Way ways[] = {
        {"a picture object",
         [](EditDoc& d, const QImage& i, const QString&) { d.InsertImageObject(&i, RectLTRB(300, 10, 400, 110)); }},
        {"a picture page", [](EditDoc& d, const QImage& i, const QString&) { d.NewImagePage(i); }},
        {"the fill of a figure",
         [](EditDoc& d, const QImage& i, const QString&) {
             AddSelected(d, PenNodeType::FixFigure);
             d.SetImageOfSelected(&i);
         }},
        {"Import File", [](EditDoc& d, const QImage&, const QString& p) { d.ImportFiles({p}); }, true},
        {"Insert pictures",
         [](EditDoc& d, const QImage&, const QString& p) {
             d.answers.push_back({p});
             d.InsertPictures();
         }},
        {"background pages",
         [](EditDoc& d, const QImage&, const QString& p) {
             d.backgroundFiles = {p};
             d.NewBackgroundPages();
         }},
    };
    for (const Place& place : places) {
        for (const Way& way : ways) {
            for (const bool room : {true, false}) {
                SCOPED_TRACE(std::string(place.name) + ", " + way.name + (room ? ", with room" : ", without room"));
                FileNode::SetPictureBudgetForTests(0);
                EditDoc lesson;
                lesson.NewPage(Color(255, 255, 255, 255));
                place.keep(lesson, lessonPicture_);
                ASSERT_EQ(lesson.messages, QStringList());
                FileNode::SetPictureBudgetForTests(place.counted + kPicture + (room ? 10 : -10));
                const std::unique_ptr<EditDoc> doc = OpenedDamaged(lesson, place.tells);
                ASSERT_NE(doc, nullptr);
                ASSERT_EQ(doc->messages, QStringList{QStringLiteral("Unreadable pictures are kept.")});
                doc->messages.clear();
                EXPECT_EQ(doc->PicturePixels(), place.counted);
                const int pages = doc->GetPageCount();

                way.add(*doc, newPicture_, NewPicturePath());
                if (room) {
                    EXPECT_EQ(doc->messages, QStringList());
                    EXPECT_EQ(doc->PicturePixels(), place.counted + kPicture);
                } else {
                    EXPECT_EQ(doc->messages, QStringList{way.import ? FileNode::PicturesLeftOutText()
                                                                    : FileNode::PictureTooMuchText()});
                    EXPECT_EQ(doc->PicturePixels(), place.counted);
                    EXPECT_EQ(doc->GetPageCount(), pages);
                }
                const std::unique_ptr<EditDoc> again = SavedAndOpened(*doc);
                EXPECT_NE(again, nullptr);
                if (again)
                    EXPECT_EQ(again->PicturePixels(), doc->PicturePixels());
            }
        }
    }
}

} // namespace
