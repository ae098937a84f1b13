// The first input after an open, while the rest of the lesson is still read on a worker:
// the window waits a moment for it and the input then acts on the whole lesson; past the
// moment the window keeps answering behind the reading's box, which takes the input, and a
// later page that cannot be read fails the open before the input changed anything.
#include "../document/LaterPicturesLesson.h"
#include "FormulaHandOver.h"
#include "MainWindowFixture.h"
#include "MainMenuDlg.h"
#include "MainToolBar.h"
#include "PenNodeType.h"
#include "StartupServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using testsupport::ReadGate;

class ReadingInputTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The generated toolbar layout of the build's program folder: its menu button.
        SetProgramFolderForTests(QString());
        lesson = root + "/docs/photos.inkd";
        ASSERT_TRUE(laterlesson::SaveLesson(lesson));
    }
    void TearDown() override
    {
        CTessaroDlg::SetReadingMomentForTests(0);
        MainWindowTest::TearDown();
    }

    // Pointer input as the window system gives it: a window under a modal box never has it.
    void Press(QPoint at) { QTest::mousePress(dlg->windowHandle(), Qt::LeftButton, {}, at); }
    void Release(QPoint at) { QTest::mouseRelease(dlg->windowHandle(), Qt::LeftButton, {}, at); }
    void Draw(QPoint from, QPoint to)
    {
        Press(from);
        QTest::mouseMove(dlg->windowHandle(), (from + to) / 2);
        QTest::mouseMove(dlg->windowHandle(), to);
        Release(to);
    }
    // A click on the main toolbar's menu button.
    void ClickMenuButton()
    {
        CMainToolBar* bar = dlg->MainToolBar();
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(bar->windowHandle(), nullptr);
        const RectLTRB button = bar->GetButtonRect(170);
        ASSERT_FALSE(button.IsRectEmpty());
        QTest::mouseClick(bar->windowHandle(), Qt::LeftButton, {},
                          QPoint((button.left + button.right) / 2, (button.top + button.bottom) / 2));
    }
    bool MenuShown() const { return dlg->MainMenu() && dlg->MainMenu()->isVisible(); }

    // The lesson cut at 90 %: its first page reads, a later one does not.
    QString CutLesson(const QString& path)
    {
        QFile source(lesson);
        EXPECT_TRUE(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.left(bytes.size() * 9 / 10));
        return path;
    }
    static QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Runs then() once the reading's box is up, from the event loop.
    struct OnBox {
        explicit OnBox(std::function<void()> then)
        {
            QObject::connect(&poll, &QTimer::timeout, [this, then = std::move(then)] {
                if (shown || !qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()))
                    return;
                shown = true;
                then();
            });
            poll.start(10);
        }
        QTimer poll;
        bool shown = false;
    };
    std::vector<QString> Asked() const
    {
        std::vector<QString> texts;
        for (const auto& a : asked)
            texts.push_back(a.first);
        return texts;
    }

    // The board with the lesson opened from the menu, or given at start, the pen in hand.
    CTessaroDlg& Open(bool atStart, const QString& path)
    {
        if (atStart) {
            Start({path});
        } else {
            Start();
            dlg->SetModified(0);
            EXPECT_TRUE(dlg->OpenDocument(path));
        }
        dlg->show();
        dlg->SetTool(ToolId::Curve);
        return *dlg;
    }

    QString lesson;
};

} // namespace

// The rest still being read when the pen comes down: the press waits for it, then draws on
// the lesson read whole. Opened from the menu or given at start.
TEST_F(ReadingInputTest, APressAtOnceAfterAnOpenDrawsOnceTheRestIsIn)
{
    // However long the worker takes here, it is within the moment.
    CTessaroDlg::SetReadingMomentForTests(60000);
    for (const bool atStart : {false, true}) {
        SCOPED_TRACE(atStart ? "given at start" : "opened from the menu");
        ReadGate gate;
        CTessaroDlg& w = Open(atStart, lesson);
        ASSERT_TRUE(gate.Held());
        ASSERT_TRUE(w.IsReadingPages());
        const size_t before = ObjectCount();
        // Let on while the press waits for it.
        std::thread opener([&gate] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            gate.Open();
        });
        Press(QPoint(100, 100));
        opener.join();
        EXPECT_FALSE(w.IsReadingPages());
        EXPECT_EQ(w.GetPageCount(), 4);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        QTest::mouseMove(w.windowHandle(), QPoint(150, 120));
        QTest::mouseMove(w.windowHandle(), QPoint(200, 150));
        Release(QPoint(200, 150));
        EXPECT_EQ(ObjectCount(), before + 1);
        EXPECT_TRUE(asked.empty());
        dlg.reset();
    }
}

// The rest held past the moment: a press, then a click on the menu and a key, come while it
// is read. The press brings the reading's box; the window answers meanwhile (its timers
// run); the box takes the press, the click and the key, and nothing of them acts. Once the
// rest is in, the box stands half a second at least, then goes, the lesson is whole and the
// next stroke and click act at once.
// The program's end asked for under the box ends it.
TEST_F(ReadingInputTest, PastAMomentTheReadingsBoxTakesTheInputWhileTheWindowAnswers)
{
    // The program's end comes last: nothing runs an event loop after it.
    for (const bool end : {false, true}) {
        SCOPED_TRACE(end ? "the program's end" : "the rest comes in");
        ReadGate gate;
        CTessaroDlg& w = Open(false, lesson);
        ASSERT_TRUE(gate.Held());
        const size_t before = ObjectCount();
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(10);
        QString boxText;
        bool menuUnderBox = true;
        QElapsedTimer boxUp;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (!box || !boxText.isEmpty())
                return;
            boxUp.start();
            boxText = box->labelText();
            poll.stop();
            ClickMenuButton();
            QTest::keyClick(w.windowHandle(), Qt::Key_Right);
            QCoreApplication::processEvents();
            menuUnderBox = MenuShown();
            EXPECT_TRUE(w.IsReadingPages());
            gate.Open();
            if (end)
                w.EndOnSignal();
        });
        poll.start(10);
        Press(QPoint(100, 100));
        poll.stop();
        EXPECT_EQ(boxText.toStdString(), "Opening\u2026");
        // The rest came in as soon as the box was up: the box that took the input stood
        // long enough to be read all the same.
        if (!end)
            EXPECT_GE(boxUp.elapsed(), 450);
        EXPECT_GT(ticks, 0) << "the window did not answer while the rest was read";
        EXPECT_FALSE(menuUnderBox);
        if (end) {
            EXPECT_TRUE(w.IsQuitRequested());
            EXPECT_TRUE(asked.empty());
            break;
        }
        EXPECT_FALSE(w.IsReadingPages());
        EXPECT_EQ(w.GetPageCount(), 4);
        EXPECT_EQ(w.GetCurrentIndex(), 0) << "the key acted under the box";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // The press drew nothing, and neither does its release.
        QTest::mouseMove(w.windowHandle(), QPoint(200, 150));
        Release(QPoint(200, 150));
        EXPECT_FALSE(w.IsPointerDown());
        EXPECT_EQ(ObjectCount(), before);
        Draw(QPoint(100, 300), QPoint(200, 350));
        EXPECT_EQ(ObjectCount(), before + 1);
        ClickMenuButton();
        EXPECT_TRUE(MenuShown());
        EXPECT_TRUE(asked.empty());
        dlg.reset();
    }
}

// A later page that cannot be read, found while the reading's box took the press: the open
// fails as a whole after the box, the board is as before the open, and the press drew
// nothing. Found within the moment, the press acts on the board as before the open.
TEST_F(ReadingInputTest, ALaterPageThatFailsLeavesTheBoardAsBeforeTheOpen)
{
    const QString cut = CutLesson(root + "/docs/cut.inkd");
    for (const bool withinAMoment : {false, true}) {
        SCOPED_TRACE(withinAMoment ? "within a moment" : "behind the box");
        CTessaroDlg::SetReadingMomentForTests(withinAMoment ? 60000 : 0);
        ReadGate gate;
        asked.clear();
        CTessaroDlg& w = Open(false, cut);
        ASSERT_TRUE(gate.Held());
        ASSERT_EQ(w.GetPageCount(), 4);
        if (withinAMoment) {
            gate.Open();
            Press(QPoint(100, 100));
        } else {
            bool boxShown = false;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (boxShown || !qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()))
                    return;
                boxShown = true;
                gate.Open();
            });
            poll.start(10);
            Press(QPoint(100, 100));
            EXPECT_TRUE(boxShown);
        }
        EXPECT_FALSE(w.IsReadingPages());
        EXPECT_EQ(w.GetPageCount(), 1);
        QTest::mouseMove(w.windowHandle(), QPoint(200, 150));
        Release(QPoint(200, 150));
        // The failure is said once, after the stroke the press began, if any.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.empty(); }));
        QTest::qWait(150);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].first, "The file could not be opened.");
        EXPECT_EQ(ObjectCount(), withinAMoment ? 1u : 0u);
        dlg.reset();
    }
}

// The last session's work restored, and a later page of it cannot be read. A press that comes
// as the reading fails, within the moment, is never drawn on the board the failure takes
// away: it is the failure's box's, which comes at once; the board starts on its start page,
// where the next stroke draws, and the file set aside holds the autosave's bytes.
TEST_F(ReadingInputTest, APressAsARestoreFailsIsTakenByTheFailuresBox)
{
    ASSERT_TRUE(QDir().mkpath(root + "/state/Inkora"));
    const QByteArray damaged = Bytes(CutLesson(AutoSavePath()));
    CTessaroDlg::SetReadingMomentForTests(60000);
    restoreAnswer = true;
    ReadGate gate;
    CTessaroDlg& w = Start();
    w.show();
    w.SetTool(ToolId::Curve);
    ASSERT_TRUE(gate.Held());
    ASSERT_EQ(w.GetPageCount(), 4);
    gate.Open();
    Press(QPoint(100, 100));
    EXPECT_FALSE(w.IsReadingPages());
    EXPECT_FALSE(w.IsPointerDown()) << "the press draws on a board that goes";
    QTest::mouseMove(w.windowHandle(), QPoint(200, 150));
    Release(QPoint(200, 150));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.empty(); }));
    EXPECT_EQ(Asked(), std::vector<QString>{CTessaroDlg::AutoSaveUnreadableText(false)});
    EXPECT_TRUE(w.IsReadingSettled());
    EXPECT_EQ(w.GetPageCount(), 1);
    const size_t start = ObjectCount();
    Draw(QPoint(100, 300), QPoint(200, 350));
    EXPECT_EQ(ObjectCount(), start + 1);
    EXPECT_EQ(Bytes(root + "/state/Inkora/AutoSave.damaged.inkd"), damaged);
}

// A formula handed over while a restored lesson is still read waits for the reading and what
// its end says, then lands on the lesson that stays: the restored one, or the start page when
// a later page of it cannot be read.
TEST_F(ReadingInputTest, AFormulaHandedOverDuringTheReadingLandsOnTheLessonThatStays)
{
    ASSERT_TRUE(QDir().mkpath(root + "/state/Inkora"));
    restoreAnswer = true;
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "a later page fails" : "read whole");
        QFile::remove(AutoSavePath());
        if (fails)
            CutLesson(AutoSavePath());
        else
            ASSERT_TRUE(QFile::copy(lesson, AutoSavePath()));
        asked.clear();
        ReadGate gate;
        CTessaroDlg& w = Start();
        w.show();
        ASSERT_TRUE(gate.Held());
        const auto formulas = [&] {
            size_t n = 0;
            if (PageNode* page = w.GetCurrentPage())
                for (const auto& object : page->Objects())
                    n += object->GetType() == PenNodeType::Formula ? 1 : 0;
            return n;
        };
        EXPECT_EQ(w.OnWindowMessage(WM_COPYDATA, 0, 101, FormulaPayload()), 1);
        EXPECT_EQ(formulas(), 0u) << "placed on a lesson still being read";
        gate.Open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.IsReadingSettled() && formulas() == 1; }, 20000));
        EXPECT_EQ(w.GetPageCount(), fails ? 1 : 4);
        EXPECT_EQ(w.GetCurrentIndex(), 0);
        EXPECT_EQ(asked.size(), fails ? 1u : 0u);
        dlg.reset();
    }
}

// A second start hands a lesson over while the rest of another is still read: the window
// answers, the reading's box comes, and once the rest is in the handed lesson opens.
TEST_F(ReadingInputTest, ALessonHandedOverDuringTheReadingWaitsBehindTheBox)
{
    const QString small = root + "/docs/small.inkd";
    WriteDocument(small, 2);
    ReadGate gate;
    CTessaroDlg& w = Open(false, lesson);
    ASSERT_TRUE(gate.Held());
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    int ticksAtBox = 0;
    OnBox box([&] {
        ticksAtBox = ticks;
        gate.Open();
    });
    EXPECT_EQ(w.OnWindowMessage(WM_COPYDATA, 0, kDocumentHandOver, EncodeDocumentHandOver(small)), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.HandedDocument().isEmpty() && w.IsReadingSettled(); }, 20000));
    EXPECT_TRUE(box.shown);
    EXPECT_GT(ticksAtBox, 0) << "the window did not answer while it waited";
    EXPECT_EQ(w.GetPageCount(), 2);
    EXPECT_TRUE(asked.empty());
}

// The board holds an unsaved stroke, and a lesson whose later page cannot be read is opened
// over it (not saved). The end asked for while the rest is read, by the window's close or by
// a signal, reads it first (the close behind the reading's box): the failure puts the board
// back, and the end asks about, or autosaves, the stroke.
TEST_F(ReadingInputTest, TheEndDuringAnOpenThatFailsKeepsTheWorkItPutsBack)
{
    const QString cut = CutLesson(root + "/docs/cut.inkd");
    for (const bool signal : {false, true}) {
        SCOPED_TRACE(signal ? "a signal" : "the window's close");
        CTessaroDlg& w = Start();
        w.show();
        w.SetTool(ToolId::Curve);
        Draw(QPoint(100, 100), QPoint(200, 150));
        ASSERT_TRUE(w.IsModified());
        asked.clear();
        answers = {IDNO};
        ReadGate gate;
        ASSERT_TRUE(w.OpenDocument(cut));
        ASSERT_TRUE(gate.Held());
        ASSERT_FALSE(w.IsModified());
        if (signal) {
            gate.Open();
            w.EndOnSignal();
            EXPECT_TRUE(w.IsQuitRequested());
            EXPECT_EQ(Asked(), std::vector<QString>{"Save this file?"});
            FileNode kept;
            ASSERT_TRUE(kept.LoadFile(AutoSavePath()));
            ASSERT_EQ(kept.GetPageCount(), 1);
            EXPECT_EQ(kept.GetPage(0)->Objects().size(), 1u);
            break;
        }
        // Asked with the board put back; the end then says nothing of the failed open.
        size_t objectsWhenAsked = 0;
        CTessaroDlg::SetMessageBoxHook([&](const QString& text, int) {
            asked.push_back({text, 0});
            objectsWhenAsked = w.GetPageCount() == 1 ? ObjectCount() : 0;
            return IDNO;
        });
        OnBox box([&] { gate.Open(); });
        w.close();
        EXPECT_TRUE(box.shown);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.IsQuitRequested(); }, 20000));
        QTest::qWait(100);
        EXPECT_EQ(Asked(), (std::vector<QString>{"Save this file?", "Save this file?"}));
        EXPECT_EQ(objectsWhenAsked, 1u);
        dlg.reset();
    }
}
