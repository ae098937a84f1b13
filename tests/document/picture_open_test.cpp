// A lesson whose pictures pass what a lesson may hold (written before every way in kept
// to it) cannot be opened: the open says so and the lesson that was open stays as it was,
// whichever page the read fails at and whatever reaches it.
#include "DocHost.h"
#include "RichDocument.h"

#include "PageNode.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

constexpr int kSide = 120;
constexpr int64_t kPicture = int64_t(kSide) * kSide;

class PictureOpen : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetScreenSizeForTests(QSize(320, 240));
        dir_ = testsupport::scratchDir();
    }
    void TearDown() override
    {
        FileNode::SetPictureBudgetForTests(0);
        FileNode::SetReadAheadForTests(0);
        SetScreenSizeForTests(QSize());
    }
    // Pages of pictures, each another colour, saved while the budget allowed them all.
    QString WritePictures(int pages)
    {
        const QString path = dir_ + QStringLiteral("/pictures%1.inkd").arg(pages);
        TestDoc source;
        for (int p = 0; p < pages; ++p) {
            QImage picture(kSide, kSide, QImage::Format_RGB32);
            picture.fill(QColor(10 * p, 200 - 10 * p, 90));
            EXPECT_TRUE(source.NewImagePage(picture));
        }
        source.SelectPage(0);
        EXPECT_TRUE(source.SaveFile(path));
        return path;
    }
    QString dir_;
};

TEST_F(PictureOpen, AFailedOpenKeepsTheLessonThatWasOpen)
{
    const QString path = WritePictures(6);
    // Read again where the lesson may hold only four of them.
    FileNode::SetPictureBudgetForTests(4 * kPicture + 10);
    {
        TestDoc whole;
        EXPECT_FALSE(whole.LoadFile(path));
    }
    for (int ahead : {0, 16}) {
        FileNode::SetReadAheadForTests(ahead);
        for (const int reach : {0, 1, 2}) {
            SCOPED_TRACE("read ahead " + std::to_string(ahead) + ", way " + std::to_string(reach));
            TestDoc doc;
            doc.NewPage(Color(255, 255, 255, 255));
            doc.AddObjectToPage(richdoc::Freehand(1, 10, 10, 5));
            doc.NewPage(Color(255, 0, 0, 255));
            doc.AddObjectToPage(richdoc::Freehand(2, 40, 30, 5));
            doc.SetModified(1);
            const QByteArray before = DocumentBytes(doc);

            doc.openName = path;
            ASSERT_TRUE(doc.Open());
            EXPECT_EQ(doc.GetPageCount(), 6);
            doc.SetModified(0);   // as the window does after an open
            if (reach == 0)
                doc.FinishReading();
            else if (reach == 1)
                doc.GotoPage(5);
            else
                ReadWhileIdle(doc);
            EXPECT_FALSE(doc.IsReadingPages());
            ASSERT_EQ(doc.messages.size(), 1u);
            EXPECT_EQ(doc.messages[0], FileNode::OpenFailedText());
            EXPECT_EQ(doc.GetPageCount(), 2);
            EXPECT_EQ(doc.GetCurrentIndex(), 1);
            EXPECT_EQ(doc.IsModified(), 1);
            EXPECT_EQ(DocumentBytes(doc), before);
        }
    }
}

} // namespace
