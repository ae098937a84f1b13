// Picture files the user chooses (Import File, Insert pictures, background pages) are
// decoded on a worker, as converted documents are: meanwhile the window serves its events
// and shows how far the work got, the pages come in the order chosen, and work cut short
// by the program's end adds nothing.

#include "EditDoc.h"

#include "PageNode.h"
#include "PenNodeImage.h"
#include "Worker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <vector>

namespace {

// A document that keeps what its progress box showed.
class ProgressDoc : public EditDoc {
public:
    void ShowProgress(const QString& text, int done, int total) override
    {
        texts << text;
        shownDone = done;
        shownTotal = total;
    }
    void HideProgress() override { shown = false; }

    QStringList texts;
    std::atomic<int> shownDone{-1};
    std::atomic<int> shownTotal{-1};
    bool shown = true;
};

const QColor kColours[] = {QColor(200, 30, 30), QColor(30, 200, 30), QColor(30, 30, 200)};

struct Way {
    const char* name;
    std::function<void(ProgressDoc&, const QStringList&)> act;
    int files;   // how many of the pictures it takes
};

const std::vector<Way>& Ways()
{
    static const std::vector<Way> ways = {
        {"Import File", [](ProgressDoc& d, const QStringList& p) { d.ImportFiles(p); }, 3},
        {"background pages",
         [](ProgressDoc& d, const QStringList& p) {
             d.backgroundFiles = p;
             d.NewBackgroundPages();
         },
         3},
        {"Insert pictures",
         [](ProgressDoc& d, const QStringList& p) {
             d.answers.push_back({p.front()});
             d.InsertPictures();
         },
         1},
    };
    return ways;
}

class PictureWorker : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString dir = testsupport::scratchDir();
        for (int i = 0; i < 3; ++i) {
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(kColours[i]);
            files_ << dir + QStringLiteral("/p%1.png").arg(i);
            ASSERT_TRUE(picture.save(files_.back()));
        }
    }
    void TearDown() override { FileNode::SetPictureDecodePauseForTests({}); }

    QStringList files_;
};

// Before each picture is decoded, the worker waits until the window has served an event
// posted to it and shown how many pictures there are and how many are decoded: without a
// window that answers meanwhile, it would wait in vain.
TEST_F(PictureWorker, PicturesAreDecodedOnAWorkerWhileTheWindowAnswersAndShowsProgress)
{
    for (const Way& way : Ways()) {
        SCOPED_TRACE(way.name);
        ProgressDoc doc;
        doc.NewPage(Color(255, 255, 255, 255));
        QThread* const window = QThread::currentThread();
        std::vector<bool> onWorker, answered, progressed;
        FileNode::SetPictureDecodePauseForTests([&](int i) {
            onWorker.push_back(QThread::currentThread() != window);
            std::atomic<bool> served{false};
            QTimer::singleShot(0, qApp, [&served] { served = true; });
            answered.push_back(WaitFor([&served] { return served.load(); }));
            progressed.push_back(WaitFor([&doc, i, files = way.files] {
                return doc.shownDone.load() >= i && doc.shownTotal.load() == files;
            }));
        });
        way.act(doc, files_);
        FileNode::SetPictureDecodePauseForTests({});

        const std::vector<bool> all(size_t(way.files), true);
        EXPECT_EQ(onWorker, all);
        EXPECT_EQ(answered, all);
        EXPECT_EQ(progressed, all);
        EXPECT_EQ(doc.texts.value(0), FileNode::ImportingText());
        EXPECT_FALSE(doc.shown);
        EXPECT_EQ(doc.messages, QStringList());
        // In the order chosen, after the page that was current.
        if (way.files == 1) {
            ASSERT_EQ(doc.Count(), 1);
            const auto* picture = dynamic_cast<const PenNode_Image*>(doc.At(0));
            ASSERT_NE(picture, nullptr);
            ASSERT_NE(picture->GetImage(), nullptr);
            EXPECT_EQ(picture->GetImage()->pixelColor(5, 5), kColours[0]);
            continue;
        }
        ASSERT_EQ(doc.GetPageCount(), 1 + way.files);
        for (int i = 0; i < way.files; ++i) {
            const auto* page = dynamic_cast<const PageNode_Image*>(doc.GetPage(1 + i));
            ASSERT_NE(page, nullptr) << i;
            ASSERT_NE(page->GetImage(), nullptr) << i;
            EXPECT_EQ(page->GetImage()->pixelColor(5, 5), kColours[i]) << i;
        }
    }
}

// The program asked to end while the pictures decode: the work stops, and its pictures
// are dropped; nothing is added or said.
TEST_F(PictureWorker, PicturesDecodingWhenTheProgramEndsAreDropped)
{
    for (const Way& way : Ways()) {
        SCOPED_TRACE(way.name);
        ProgressDoc doc;
        doc.NewPage(Color(255, 255, 255, 255));
        std::atomic<bool> sawCancel{false};
        FileNode::SetPictureDecodePauseForTests([&](int i) {
            if (i != way.files - 1)
                return;
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            sawCancel = WaitFor([] { return IsWorkCancelled(); });
        });
        way.act(doc, files_);
        FileNode::SetPictureDecodePauseForTests({});
        EXPECT_TRUE(sawCancel);
        EXPECT_EQ(doc.GetPageCount(), 1);
        EXPECT_EQ(doc.Count(), 0);
        EXPECT_EQ(doc.messages, QStringList());
        EXPECT_FALSE(doc.shown);
        // The exit request ends with the event loop that takes it.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
}

} // namespace
