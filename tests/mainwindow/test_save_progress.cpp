// A save that takes long (fresh large pictures to encode, a large file to write) shows the
// window's progress box while the window keeps answering; the autosave shows none, leaves
// the pen to the teacher, writes nothing when nothing changed, and an end waits for it.

#include "MainWindowFixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <sys/stat.h>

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

// The autosave is the program's own business, however large the lesson: no box, and the
// pen stays the teacher's. A stroke drawn while it writes is on the page and in the next
// autosave; fresh pictures are encoded on the worker too.
TEST_F(SaveProgressTest, TheAutosaveShowsNoBoxAndAStrokeDrawnWhileItWritesIsKept)
{
    CTessaroDlg& w = Start();
    w.show();
    AddPicturePage();
    // Its picture's bytes kept, by a save before.
    ASSERT_TRUE(w.SaveFile(root + "/docs/before.inkd"));
    Stroke({{10, 10}, {100, 100}});
    // Every save counts as long: Save File would show its box.
    FileNode::SetLongSaveForTests(1, 1);
    std::atomic<bool> release{false};
    std::atomic<int> entered{0};
    FileNode::SetSavePauseForTests([&] {
        onWorker.push_back(QThread::currentThread() != qApp->thread());
        ++entered;
        for (QDeadlineTimer wait(10000); !release && !wait.hasExpired();)
            QThread::msleep(2);
    });
    w.OnTimer(kTimerAutoSave);
    ASSERT_TRUE(QTest::qWaitFor([&] { return entered.load() == 1; }));
    EXPECT_TRUE(w.IsAutoSaving());
    EXPECT_FALSE(BoxShown());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(w.IsBusy());
    // The pen, while the file is written.
    Stroke({{200, 200}, {300, 250}});
    EXPECT_EQ(ObjectCount(), 2u);
    release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.IsAutoSaving(); }));
    EXPECT_EQ(onWorker, std::vector<bool>({true}));
    EXPECT_FALSE(BoxShown());
    const auto savedObjects = [&] {
        FileNode back;
        EXPECT_TRUE(back.LoadFile(AutoSavePath()));
        size_t objects = 0;
        for (int i = 0; i < back.GetPageCount(); ++i)
            objects += back.GetPage(i)->Objects().size();
        return objects;
    };
    EXPECT_EQ(savedObjects(), 1u) << "the lesson as it was when the autosave began";

    // The next one has it. A fresh picture (no bytes kept) is encoded on the worker first.
    QImage fresh(80, 60, QImage::Format_RGB32);
    fresh.fill(QColor(200, 40, 40));
    ASSERT_TRUE(w.NewImagePage(fresh));
    onWorker.clear();
    entered = 0;
    w.OnTimer(kTimerAutoSave);
    EXPECT_FALSE(BoxShown());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.IsAutoSaving(); }));
    EXPECT_EQ(onWorker, std::vector<bool>({true, true})) << "encoded and written on workers";
    EXPECT_EQ(savedObjects(), 2u);
    FileNode back;
    ASSERT_TRUE(back.LoadFile(AutoSavePath()));
    EXPECT_EQ(back.GetPageCount(), w.GetPageCount());

    // The timer while one is written: no second writer; the next follows it, with what was
    // drawn meanwhile.
    Stroke({{200, 300}, {300, 350}});
    release = false;
    entered = 0;
    const int writes = w.AutoSaveWrites();
    w.OnTimer(kTimerAutoSave);
    ASSERT_TRUE(QTest::qWaitFor([&] { return entered.load() == 1; }));
    Stroke({{200, 400}, {300, 450}});
    w.OnTimer(kTimerAutoSave);
    QCoreApplication::processEvents();
    EXPECT_EQ(entered.load(), 1);
    release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.IsAutoSaving(); }));
    EXPECT_EQ(entered.load(), 2);
    EXPECT_EQ(w.AutoSaveWrites(), writes + 2);
    EXPECT_EQ(savedObjects(), 4u);
}

// A lesson unchanged since the last autosave is not written again; each kind of change is.
TEST_F(SaveProgressTest, AnUnchangedLessonIsNotWrittenAgain)
{
    CTessaroDlg& w = Start();
    struct Change {
        const char* name;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"a stroke", [&] { Stroke({{10, 10}, {100, 100}}); }},
        {"undo", [&] { w.Undo(); }},
        {"redo", [&] { w.Redo(); }},
        {"a new page", [&] { w.NewPage(Color(255, 255, 255, 255)); }},
        {"a page turn", [&] { w.SelectPage(0); }},
        {"a key", [&] {
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
             QApplication::sendEvent(&w, &press);
         }},
    };
    const auto autosave = [&] {
        w.OnTimer(kTimerAutoSave);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.IsAutoSaving(); }));
    };
    const auto identity = [&] {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(AutoSavePath()).constData(), &st), 0);
        return std::make_pair(st.st_ino, st.st_mtim.tv_nsec + st.st_mtim.tv_sec * 1000000000LL);
    };
    autosave();
    int writes = w.AutoSaveWrites();
    ASSERT_EQ(writes, 1);
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.make();
        autosave();
        EXPECT_EQ(w.AutoSaveWrites(), ++writes);
        const auto written = identity();
        autosave();
        autosave();
        EXPECT_EQ(w.AutoSaveWrites(), writes);
        EXPECT_EQ(identity(), written);
    }
}

// The end comes while an autosave is written: it waits for it, so one writer at a time
// leaves one sound file (SIGTERM: with what was drawn meanwhile; Exit without saving:
// none, not one brought back by the worker's rename).
TEST_F(SaveProgressTest, AnEndDuringTheAutosavesWriteWaitsForIt)
{
    struct Case {
        const char* name;
        std::function<void(CTessaroDlg&)> end;
        size_t kept;   // objects in the autosave; 0: no autosave left
    };
    const Case cases[] = {
        {"SIGTERM", [](CTessaroDlg& w) { w.EndOnSignal(); }, 2},
        {"Exit, not saved",
         [this](CTessaroDlg& w) {
             answers = {IDNO};
             w.ExitApplication();
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTessaroDlg& w = Start();
        Stroke({{10, 10}, {100, 100}});
        FileNode::SetLongSaveForTests(int64_t(1) << 40, 1);
        std::vector<std::string> order;
        std::mutex orderLock;
        std::atomic<bool> release{false};
        std::atomic<int> entered{0};
        FileNode::SetSavePauseForTests([&] {
            const bool worker = QThread::currentThread() != qApp->thread();
            {
                const std::lock_guard<std::mutex> lock(orderLock);
                order.push_back(worker ? "worker" : "window");
            }
            if (!worker)
                return;
            ++entered;
            for (QDeadlineTimer wait(10000); !release && !wait.hasExpired();)
                QThread::msleep(2);
        });
        w.OnTimer(kTimerAutoSave);
        ASSERT_TRUE(QTest::qWaitFor([&] { return entered.load() == 1; }));
        Stroke({{200, 200}, {300, 250}});
        // Let go once the end is under way (or not yet: either way one writer at a time).
        std::thread releaser([&] {
            QThread::msleep(100);
            release = true;
        });
        c.end(w);
        releaser.join();
        EXPECT_TRUE(w.IsQuitRequested());
        EXPECT_FALSE(w.IsAutoSaving());
        const std::vector<std::string> ended =
            c.kept ? std::vector<std::string>{"worker", "window"} : std::vector<std::string>{"worker"};
        EXPECT_EQ(order, ended);
        const QStringList left = QDir(QFileInfo(AutoSavePath()).path()).entryList(QDir::Files);
        if (c.kept) {
            EXPECT_EQ(left, QStringList({"AutoSave.inkd"}));
            FileNode back;
            ASSERT_TRUE(back.LoadFile(AutoSavePath()));
            EXPECT_EQ(back.GetPage(back.GetCurrentIndex())->Objects().size(), c.kept);
        } else {
            EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
        }
        FileNode::SetSavePauseForTests({});
        FileNode::SetLongSaveForTests(0, 0);
        dlg.reset();
    }
}

} // namespace
