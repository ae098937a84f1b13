// Saving a lesson writes the bytes its pictures were read or imported with, or first
// encoded to: every kind of picture a lesson holds is encoded once however often it is
// saved, a lesson read and saved again is the same file, an imported PNG file is stored as
// its own bytes, and a picture changed since is encoded afresh. A save that takes long
// encodes and writes on a worker behind the progress box while the window answers, and
// keeps every outcome a save had.

#include "EditDoc.h"
#include "PictureWays.h"

#include "../document/RichDocument.h"

#include "BaseHelpers.h"
#include "PageNode.h"
#include "PenNodeImage.h"
#include "WholeFile.h"
#include "Worker.h"
#include "noisepicture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cerrno>

namespace {

// A document that keeps what its progress box showed.
class SaveDoc : public EditDoc {
public:
    void ShowProgress(const QString& text, int done, int total) override
    {
        (void)done;
        (void)total;
        texts << text;
        shown = true;
    }
    void HideProgress() override { shown = false; }

    // The texts shown, each once.
    QStringList Texts() const
    {
        QStringList once = texts;
        once.removeDuplicates();
        return once;
    }

    QStringList texts;
    std::atomic<bool> shown{false};
};

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using testsupport::NoisePicture;

class PictureSave : public ::testing::Test {
protected:
    void SetUp() override { dir_ = testsupport::scratchDir(); }
    void TearDown() override
    {
        FileNode::SetLongSaveForTests(0, 0);
        FileNode::SetSavePauseForTests({});
    }
    QString dir_;
};

// Pages, fills, stamps, textures, covers, groups and a recording's page steps: the second
// save encodes nothing and writes the same file; so does a save of the lesson read back.
TEST_F(PictureSave, EveryPictureIsEncodedOnceAndALessonReadBackSavesTheSameFile)
{
    EditDoc doc;
    richdoc::Fill(doc, dir_);
    const QString first = dir_ + "/first.inkd", again = dir_ + "/again.inkd", back = dir_ + "/back.inkd";
    const int before = PictureEncodeCount();
    ASSERT_TRUE(doc.SaveFile(first));
    EXPECT_GT(PictureEncodeCount(), before);
    const int encoded = PictureEncodeCount();
    ASSERT_TRUE(doc.SaveFile(again));
    EXPECT_EQ(PictureEncodeCount(), encoded);
    EXPECT_EQ(FileBytes(again), FileBytes(first));

    EditDoc read;
    ASSERT_TRUE(read.LoadFile(first));
    ASSERT_TRUE(read.SaveFile(back));
    EXPECT_EQ(PictureEncodeCount(), encoded);
    EXPECT_EQ(FileBytes(back), FileBytes(first));
}

// A PNG file taken in as a page or as a picture object is stored as its own bytes (here
// written at a compression of their own), and nothing is encoded for it.
TEST_F(PictureSave, AnImportedPngIsStoredAsItsOwnBytes)
{
    const QString png = dir_ + "/own.png";
    ASSERT_TRUE(NoisePicture(60, 40, 7).save(png, "PNG", 100));
    const QByteArray own = FileBytes(png);
    for (const PictureWay& way : PictureWays()) {
        SCOPED_TRACE(way.name);
        EditDoc doc;
        doc.NewPage(Color(255, 255, 255, 255));
        way.take(doc, png);
        const int before = PictureEncodeCount();
        const QString saved = dir_ + "/imported.inkd";
        ASSERT_TRUE(doc.SaveFile(saved));
        EXPECT_EQ(PictureEncodeCount(), before);
        EXPECT_TRUE(FileBytes(saved).contains(own));
    }
}

// A picture changed after a save (its transparency set) is saved changed: the lesson read
// back shows the change.
TEST_F(PictureSave, APictureChangedSinceTheLastSaveIsSavedChanged)
{
    EditDoc doc;
    doc.NewPage(Color(255, 255, 255, 255));
    const QImage picture = NoisePicture(40, 30, 9);
    auto object = CreatePenNode(PenNodeType::Image);
    object->SetProperty(9, {const_cast<QImage*>(&picture)});
    PenNode* placed = doc.Add(std::move(object));
    const QString path = dir_ + "/changed.inkd";
    ASSERT_TRUE(doc.SaveFile(path));
    placed->SetAlpha(100);
    ASSERT_TRUE(doc.SaveFile(path));

    EditDoc read;
    ASSERT_TRUE(read.LoadFile(path));
    const auto* image = dynamic_cast<const PenNode_Image*>(read.At(0));
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->GetImage(), nullptr);
    EXPECT_EQ(qAlpha(image->GetImage()->pixel(3, 3)), 100);
}

struct LongWay {
    const char* name;
    int64_t pixels;   // the long save's limits: what makes it long
    int64_t bytes;
};

// Pictures to encode, or a file to write, past what a quick save takes: the work runs on a
// worker while the window serves its events and the progress box shows "Saving…", and the
// file is as a quick save writes it. A quick save shows no box.
TEST_F(PictureSave, ALongSaveRunsOnAWorkerBehindTheProgressBoxWhileTheWindowAnswers)
{
    const std::vector<LongWay> ways = {{"encoding", 1, int64_t(1) << 40}, {"writing", int64_t(1) << 40, 1}};
    for (const LongWay& way : ways) {
        SCOPED_TRACE(way.name);
        SaveDoc doc;
        const QImage picture = NoisePicture(50 + int(way.pixels % 7), 30, 11);
        ASSERT_TRUE(doc.NewImagePage(picture));
        const QString quick = dir_ + "/quick.inkd", slow = dir_ + "/slow.inkd";
        QThread* const window = QThread::currentThread();
        std::vector<bool> onWorker, answered, boxed;
        FileNode::SetLongSaveForTests(way.pixels, way.bytes);
        FileNode::SetSavePauseForTests([&] {
            onWorker.push_back(QThread::currentThread() != window);
            std::atomic<bool> served{false};
            QTimer::singleShot(0, qApp, [&served] { served = true; });
            answered.push_back(WaitFor([&served] { return served.load(); }));
            boxed.push_back(doc.shown.load());
        });
        ASSERT_TRUE(doc.SaveFile(slow));
        FileNode::SetSavePauseForTests({});
        EXPECT_EQ(onWorker, std::vector<bool>({true}));
        EXPECT_EQ(answered, std::vector<bool>({true}));
        EXPECT_EQ(boxed, std::vector<bool>({true}));
        EXPECT_EQ(doc.Texts(), QStringList({FileNode::SavingText()}));
        EXPECT_FALSE(doc.shown);

        FileNode::SetLongSaveForTests(0, 0);
        doc.texts.clear();
        ASSERT_TRUE(doc.SaveFile(quick));
        EXPECT_EQ(doc.texts, QStringList());
        EXPECT_EQ(FileBytes(slow), FileBytes(quick));
    }
}

// An autosave that comes while a long save runs (its box is up, the window serves the
// timers) writes on a worker too, instead of holding the window.
TEST_F(PictureSave, ASaveWhileAnotherLongSaveRunsWritesOnAWorkerToo)
{
    SaveDoc doc;
    ASSERT_TRUE(doc.NewImagePage(NoisePicture(40, 30, 13)));
    FileNode::SetLongSaveForTests(int64_t(1) << 40, 1);
    QThread* const window = QThread::currentThread();
    std::vector<bool> onWorker;
    std::atomic<bool> innerDone{false};
    bool innerSaved = false;
    const QString outer = dir_ + "/outer.inkd", inner = dir_ + "/inner.inkd";
    FileNode::SetSavePauseForTests([&] {
        onWorker.push_back(QThread::currentThread() != window);
        if (onWorker.size() == 1) {
            QTimer::singleShot(0, qApp, [&] {
                innerSaved = doc.SaveFile(inner);
                innerDone = true;
            });
            WaitFor([&] { return innerDone.load(); });
        }
    });
    ASSERT_TRUE(doc.SaveFile(outer));
    FileNode::SetSavePauseForTests({});
    EXPECT_TRUE(innerDone);
    EXPECT_TRUE(innerSaved);
    EXPECT_EQ(onWorker, std::vector<bool>({true, true}));
    EXPECT_EQ(FileBytes(inner), FileBytes(outer));
}

// The program's end while a long write runs cuts the worker's write short: the lesson is
// written whole on the window's thread before the program ends, never an empty file.
TEST_F(PictureSave, ALongWriteCutShortByTheProgramsEndIsWrittenWhole)
{
    SaveDoc doc;
    ASSERT_TRUE(doc.NewImagePage(NoisePicture(40, 30, 17)));
    const QString quick = dir_ + "/quick.inkd", cut = dir_ + "/cut.inkd";
    ASSERT_TRUE(doc.SaveFile(quick));
    FileNode::SetLongSaveForTests(int64_t(1) << 40, 1);
    bool sawCancel = false;
    FileNode::SetSavePauseForTests([&] {
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        sawCancel = WaitFor([] { return IsWorkCancelled(); });
    });
    EXPECT_TRUE(doc.SaveFile(cut));
    FileNode::SetSavePauseForTests({});
    EXPECT_TRUE(sawCancel);
    EXPECT_EQ(FileBytes(cut), FileBytes(quick));
    // The exit request ends with the event loop that takes it.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// A long write that fails says why, as a quick one does; a failed save leaves the file
// that was there.
TEST_F(PictureSave, ALongWriteThatFailsSaysWhy)
{
    SaveDoc doc;
    doc.NewPage(Color(255, 255, 255, 255));
    FileNode::SetLongSaveForTests(int64_t(1) << 40, 1);
    // A folder where the file should be: the write is refused.
    const QString path = dir_ + "/taken.inkd";
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_EQ(doc.WriteDocumentFile(path), FileNode::Written::Failed);
    EXPECT_NE(doc.LastSaveError(), 0);
    EXPECT_EQ(doc.Texts(), QStringList({FileNode::SavingText()}));
    EXPECT_FALSE(doc.SaveFileAsking(path));
    EXPECT_EQ(doc.messages.value(0), FileNode::SaveFailedText(doc.LastSaveError()));
}

} // namespace
