// The large pictures of a lesson's later pages are decoded on a worker: the reading, and
// whatever the teacher does meanwhile, goes on without waiting for them, and each shows
// where it belongs once it comes. A gate holds the worker before each picture, so that
// what the teacher sees while one decodes is seen without any timing.
#include "DocHost.h"
#include "LaterPicturesLesson.h"
#include "RichDocument.h"
#include "damagedpictures.h"

#include "PenNodeImage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace laterlesson;

// Serves events until the document's pictures came.
bool PicturesCame(const FileNode& doc)
{
    QDeadlineTimer deadline(std::chrono::seconds(60));
    while (doc.ArePicturesComing() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return !doc.ArePicturesComing();
}

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QRgb Middle(const QImage& image)
{
    return image.pixel(image.width() / 2, image.height() / 2) & 0xffffff;
}

class LaterPicturesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetScreenSizeForTests(QSize(320, 240));
        dir_ = testsupport::scratchDir();
        path_ = dir_ + "/photos.inkd";
        ASSERT_TRUE(SaveLesson(path_));
    }
    void TearDown() override { SetScreenSizeForTests(QSize()); }

    // Every picture of the lesson past its first page, with the colour it shows.
    static std::vector<std::pair<const QImage*, QRgb>> Pictures(FileNode& doc)
    {
        const auto object = [&](int page) {
            return static_cast<const PenNode_Image*>(doc.GetPage(page)->Objects().front().get())->GetImage();
        };
        return {{static_cast<PageNode_Image*>(doc.GetPage(1))->GetImage(), kBackground},
                {object(2), kObject},
                {object(3), kBackground}};
    }

    QString dir_;
    QString path_;
};

// The reading ends, and the event loop turns, while the worker holds the first picture;
// the pictures come after, each with its pixels. Read at once, or while idle as the
// window reads (the pictures' bytes then copied ahead).
TEST_F(LaterPicturesTest, TheWindowAnswersWhileTheyDecode)
{
    for (const bool idle : {false, true}) {
    SCOPED_TRACE(idle ? "read while idle" : "read at once");
    DecodeGate gate;
    TestDoc doc;
    doc.openName = path_;
    ASSERT_TRUE(doc.Open());
    if (idle)
        ReadWhileIdle(doc);
    else
        doc.FinishReading();
    EXPECT_FALSE(doc.IsReadingPages());
    ASSERT_TRUE(gate.Held());
    EXPECT_TRUE(doc.ArePicturesComing());
    for (const auto& [picture, colour] : Pictures(doc)) {
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(IsPictureToCome(picture));
    }
    bool ticked = false;
    QTimer::singleShot(0, [&] { ticked = true; });
    while (!ticked)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    gate.Open();
    ASSERT_TRUE(PicturesCame(doc));
    for (const auto& [picture, colour] : Pictures(doc)) {
        ASSERT_EQ(picture->size(), QSize(kW, kH));
        EXPECT_EQ(picture->convertToFormat(QImage::Format_RGB32), Solid(colour));
    }
    EXPECT_TRUE(doc.messages.empty());
    }
}

// A page turned to before its picture came shows the page without it, then, redrawn when
// the picture comes, with it; a copy of the page taken meanwhile gets the picture too, and
// so does a later page that refers to the same picture.
TEST_F(LaterPicturesTest, APageTurnedToEarlyShowsItsPictureWhenItComes)
{
    DecodeGate gate;
    TestDoc doc;
    doc.openName = path_;
    ASSERT_TRUE(doc.Open());
    doc.GotoPage(1);
    ASSERT_TRUE(gate.Held());
    doc.Redraw();
    EXPECT_EQ(Middle(doc.GetBackBuffer()), qRgb(255, 255, 255) & 0xffffff);
    const std::unique_ptr<PageNode> copy = doc.GetPage(1)->Clone();

    gate.Open();
    ASSERT_TRUE(PicturesCame(doc));
    EXPECT_EQ(Middle(doc.GetBackBuffer()), kBackground & 0xffffff);
    const QImage* copied = static_cast<PageNode_Image*>(copy.get())->GetImage();
    EXPECT_EQ(copied->convertToFormat(QImage::Format_RGB32), Solid(kBackground));
    for (const auto& [picture, colour] : Pictures(doc))
        EXPECT_EQ(picture->convertToFormat(QImage::Format_RGB32), Solid(colour));
}

// A save while the pictures are still to come, and one after they came, write the bytes
// of the file that was read.
TEST_F(LaterPicturesTest, ASaveMeanwhileWritesTheBytesRead)
{
    DecodeGate gate;
    TestDoc doc;
    doc.openName = path_;
    ASSERT_TRUE(doc.Open());
    doc.FinishReading();
    ASSERT_TRUE(gate.Held());
    const QString meanwhile = dir_ + "/meanwhile.inkd";
    ASSERT_TRUE(doc.SaveFile(meanwhile));
    EXPECT_TRUE(doc.ArePicturesComing());
    EXPECT_EQ(Read(meanwhile), Read(path_));

    gate.Open();
    ASSERT_TRUE(PicturesCame(doc));
    const QString after = dir_ + "/after.inkd";
    ASSERT_TRUE(doc.SaveFile(after));
    EXPECT_EQ(Read(after), Read(path_));
}

// Another lesson opened, or the document gone, while a picture decodes: the picture is
// dropped, and the document that follows is not touched by it.
TEST_F(LaterPicturesTest, ALessonClosedMeanwhileDropsThem)
{
    const QString other = dir_ + "/other.inkd";
    {
        TestDoc source;
        source.NewPage(Color(255, 255, 255, 255));
        ASSERT_TRUE(source.NewImagePage(richdoc::Picture(40, 30)));
        ASSERT_TRUE(source.SaveFile(other));
    }
    for (const bool gone : {false, true}) {
        SCOPED_TRACE(gone ? "document gone" : "another lesson");
        DecodeGate gate;
        auto doc = std::make_unique<TestDoc>();
        doc->openName = path_;
        ASSERT_TRUE(doc->Open());
        doc->FinishReading();
        ASSERT_TRUE(gate.Held());
        const QImage* held = static_cast<PageNode_Image*>(doc->GetPage(1))->GetImage();
        EXPECT_TRUE(IsPictureToCome(held));
        if (gone) {
            gate.Open();
            doc.reset();
            continue;
        }
        doc->openName = other;
        doc->SetModified(0);
        ASSERT_TRUE(doc->Open());
        doc->FinishReading();
        const QByteArray before = DocumentBytes(*doc);
        gate.Open();
        ASSERT_TRUE(PicturesCame(*doc));
        EXPECT_EQ(DocumentBytes(*doc), before);
        EXPECT_TRUE(doc->messages.empty());
    }
}

// A large picture whose bytes do not decode is said to be kept, as a whole read says, once
// the worker finds it out, and a save writes its bytes as they were read.
TEST_F(LaterPicturesTest, APictureThatDoesNotDecodeIsKept)
{
    QByteArray bytes;
    {
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(Solid(kObject).save(&out, "PNG"));
    }
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x55);   // a damaged picture
    const QString damaged = dir_ + "/damaged.inkd";
    ASSERT_TRUE(testsupport::WriteLessonOfPictures(damaged, {bytes}));
    TestDoc whole;
    ASSERT_TRUE(whole.LoadFile(damaged));
    ASSERT_EQ(whole.messages.size(), 1u);

    TestDoc doc;
    doc.openName = damaged;
    ASSERT_TRUE(doc.Open());
    ReadWhileIdle(doc);
    ASSERT_TRUE(PicturesCame(doc));
    EXPECT_EQ(doc.messages, whole.messages);
    const auto* object = static_cast<const PenNode_Image*>(doc.GetPage(1)->Objects().front().get());
    EXPECT_TRUE(object->GetImage()->isNull());
    EXPECT_FALSE(IsPictureToCome(object->GetImage()));
    const QString saved = dir_ + "/saved.inkd";
    ASSERT_TRUE(doc.SaveFile(saved));
    EXPECT_EQ(Read(saved), Read(damaged));
}

// Lets one held picture through and serves events until it came.
bool NextDelivery(const FileNode& doc, DecodeGate& gate)
{
    const uint64_t before = doc.PicturesCame();
    gate.Pass();
    QDeadlineTimer deadline(std::chrono::seconds(60));
    while (doc.PicturesCame() == before && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return doc.PicturesCame() > before;
}

// A lesson whose later pages hold several pictures that do not decode says so once, whether
// the reader finds them, the worker does, in one delivery after another, or both, and
// whether the worker decodes them before the reading ends (they are given after it) or
// after. Opened again, it says so again.
TEST_F(LaterPicturesTest, PicturesThatDoNotDecodeAreSaidOncePerOpen)
{
    const QByteArray large = testsupport::StripedPng(kW, kH, kObject);
    const QByteArray small = testsupport::StripedPng(200, 100, kObject);
    struct Case {
        const char* name;
        bool smallToo;           // a small one, which the reader decodes itself
        int decodedWhileReading;   // pictures decoded before the reading ends
    };
    const Case cases[] = {
        {"the worker's, after the reading", false, 0},
        {"the worker's, while and after it reads", false, 2},
        {"the reader's and the worker's, after the reading", true, 0},
        {"the reader's and the worker's, while it reads", true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QByteArray> pictures = {testsupport::CutShort(large), testsupport::WithFlippedPixelData(large),
                                            testsupport::WithFlippedPixelData(testsupport::CutShort(large))};
        if (c.smallToo)
            pictures.push_back(testsupport::WithFlippedPixelData(small));
        const QString path = dir_ + "/damaged.inkd";
        ASSERT_TRUE(testsupport::WriteLessonOfPictures(path, pictures));
        DecodeGate gate;
        TestDoc doc;
        doc.openName = path;
        for (const int open : {1, 2}) {
            SCOPED_TRACE(open);
            doc.SetModified(0);
            ASSERT_TRUE(doc.Open());
            // The pages read on the worker queue their pictures.
            doc.ReadRestOnWorker();
            for (int i = 0; i < c.decodedWhileReading; ++i) {
                ASSERT_TRUE(gate.HeldAt((open - 1) * 3 + i + 1));
                gate.Pass();
            }
            doc.FinishReading();
            for (int i = c.decodedWhileReading; i < 3; ++i)
                ASSERT_TRUE(NextDelivery(doc, gate));
            ASSERT_TRUE(PicturesCame(doc));
            EXPECT_EQ(doc.messages.size(), size_t(open));
            for (const QString& said : doc.messages)
                EXPECT_EQ(said.toStdString(), "Unreadable pictures are kept.");
        }
    }
}

} // namespace
