// A save that takes long (fresh large pictures to encode, a large file to write) shows the
// window's progress box while the window keeps answering, for Save As and for the
// autosave alike; the autosave waits for a stroke being drawn to end before it does.

#include "MainWindowFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {

class SaveProgressTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        FileNode::SetLongSaveForTests(0, 0);
        FileNode::SetSavePauseForTests({});
        MainWindowTest::TearDown();
    }
    // Whether the window shows its progress box now (on the window's thread).
    bool BoxShown() const
    {
        for (const QProgressDialog* box : dlg->findChildren<QProgressDialog*>())
            if (box->isVisible())
                return true;
        return false;
    }
    // Holds the save's worker until the window has served an event and shown its box there.
    void HoldWorker()
    {
        FileNode::SetSavePauseForTests([this] {
            onWorker.push_back(QThread::currentThread() != qApp->thread());
            std::atomic<int> seen{-1};
            QTimer::singleShot(0, qApp, [this, &seen] { seen = BoxShown() ? 1 : 0; });
            QElapsedTimer clock;
            clock.start();
            while (seen.load() < 0 && clock.elapsed() < 5000)
                QThread::msleep(2);
            boxWhileHeld.push_back(seen.load());
        });
    }
    void AddPicturePage()
    {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(20, 120, 220));
        ASSERT_TRUE(dlg->NewImagePage(picture));
    }

    std::vector<bool> onWorker;
    std::vector<int> boxWhileHeld;
};

TEST_F(SaveProgressTest, ALongSaveAsShowsTheProgressBoxWhileTheWindowAnswers)
{
    CTessaroDlg& w = Start();
    AddPicturePage();
    // Only the picture to encode makes it long.
    FileNode::SetLongSaveForTests(1, int64_t(1) << 40);
    HoldWorker();
    savePath = root + "/docs/lesson.inkd";
    ASSERT_TRUE(w.SaveAs());
    EXPECT_EQ(onWorker, std::vector<bool>({true}));
    EXPECT_EQ(boxWhileHeld, std::vector<int>({1}));
    EXPECT_FALSE(BoxShown());
    EXPECT_FALSE(w.IsModified());
    FileNode back;
    ASSERT_TRUE(back.LoadFile(savePath));
    EXPECT_EQ(back.GetPageCount(), w.GetPageCount());
}

TEST_F(SaveProgressTest, TheAutosaveWaitsForTheStrokeBeingDrawnBeforeItShowsTheBox)
{
    CTessaroDlg& w = Start();
    AddPicturePage();
    FileNode::SetLongSaveForTests(int64_t(1) << 40, 1);
    HoldWorker();
    dlg->OnLButtonDown(100, 100);
    tick += 10;
    dlg->OnMouseMove(140, 120);
    w.OnTimer(kTimerAutoSave);
    QTest::qWait(300);
    EXPECT_TRUE(onWorker.empty()) << "no box while the pen draws";
    EXPECT_FALSE(QFileInfo::exists(AutoSavePath()));
    tick += 10;
    dlg->OnLButtonUp(160, 130);
    QElapsedTimer clock;
    clock.start();
    while (onWorker.empty() && clock.elapsed() < 5000)
        QTest::qWait(30);
    EXPECT_EQ(onWorker, std::vector<bool>({true}));
    EXPECT_EQ(boxWhileHeld, std::vector<int>({1}));
    EXPECT_FALSE(BoxShown());
    FileNode back;
    ASSERT_TRUE(back.LoadFile(AutoSavePath()));
    EXPECT_EQ(back.GetPageCount(), w.GetPageCount());
}

} // namespace
