// The autosave on a really full disk: said once with the reason, the older autosave never
// offered as the latest work, the box never in a stroke's way nor in the timer's; and the
// work in hand kept when the program is asked to end.

#include "MainWindowFixture.h"

#include "PenNodeText.h"
#include "VirEdit.h"
#include "fullfs.h"

#include <QDeadlineTimer>
#include <QKeyEvent>

#include <cerrno>

namespace {

class AutoSaveTest : public MainWindowTest {
protected:
    // A long zigzag: a few of them outgrow any room a file's last block leaves.
    void LongStroke(int y, bool release = true)
    {
        dlg->OnLButtonDown(20, y);
        for (int i = 1; i <= 150; ++i) {
            tick += 10;
            dlg->OnMouseMove(20 + i * 5, y + (i % 2) * 12);
        }
        if (release) {
            tick += 10;
            dlg->OnLButtonUp(770, y);
        }
    }
    static size_t SavedObjects(const QString& path)
    {
        FileNode saved;
        if (!saved.LoadFile(path) || saved.GetPageCount() < 1)
            return size_t(-1);
        return saved.GetPage(0)->Objects().size();
    }
};

// The disk fills after a first autosave: the next one says so once, with the reason, and the
// older file is set aside so that a start after a crash offers it as older work. Once an
// autosave works again it replaces both, and a later failure is said again.
TEST_F(AutoSaveTest, AFullDiskIsSaidOnceAndTheOlderAutosaveIsOfferedAsOlder)
{
    testsupport::SmallFileSystem small(256);
    if (!small.Mounted())
        GTEST_SKIP() << small.WhyNot();
    SetStateHomeForTests(small.Path());
    CTessaroDlg& w = Start();
    const QString current = w.AutoSavePath();
    const QString older = w.OlderAutoSavePath();
    ASSERT_TRUE(current.startsWith(small.Path())) << current.toStdString();
    LongStroke(50);
    w.OnTimer(kTimerAutoSave);
    w.WaitForAutoSave();
    ASSERT_EQ(SavedObjects(current), 1u);

    ASSERT_TRUE(small.Fill());
    for (int y : {150, 250, 350})
        LongStroke(y);
    asked.clear();
    for (int round = 0; round < 3; ++round) {
        w.OnTimer(kTimerAutoSave);
        w.WaitForAutoSave();
        Settle();
    }
    ASSERT_EQ(asked.size(), 1u) << "said once, not at every interval";
    EXPECT_EQ(asked[0].first.toStdString(), CTessaroDlg::AutoSaveFailedText(ENOSPC).toStdString());
    EXPECT_TRUE(asked[0].first.endsWith("\nThe disk is full.")) << asked[0].first.toStdString();
    EXPECT_EQ(asked[0].second, MB_SET_OK);
    EXPECT_FALSE(QFileInfo::exists(current)) << "the older work passes for the latest";
    EXPECT_EQ(SavedObjects(older), 1u);

    // Killed here: the next start says that what it offers is older, and restores it.
    const QDateTime written = QFileInfo(older).lastModified();
    dlg.reset();
    restoreAnswer = true;
    CTessaroDlg& again = Start();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].toStdString(), CTessaroDlg::OlderAutoSaveQuestionText(written).toStdString());
    EXPECT_TRUE(questions[0].startsWith("Your latest work could not be autosaved.")) << questions[0].toStdString();
    EXPECT_EQ(ObjectCount(), 1u);
    EXPECT_TRUE(again.IsModified());

    // Room again: the autosave works, holds everything and replaces the older one, silently.
    ASSERT_TRUE(QFile::remove(small.Path() + "/.filler"));
    LongStroke(150);
    asked.clear();
    again.OnTimer(kTimerAutoSave);
    again.WaitForAutoSave();
    Settle();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(SavedObjects(current), 2u);
    EXPECT_FALSE(QFileInfo::exists(older));

    // Full again after it worked: said again.
    ASSERT_TRUE(small.Fill());
    for (int y : {250, 350, 450})
        LongStroke(y);
    again.OnTimer(kTimerAutoSave);
    again.WaitForAutoSave();
    Settle();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first.toStdString(), CTessaroDlg::AutoSaveFailedText(ENOSPC).toStdString());
    EXPECT_EQ(SavedObjects(older), 2u);

    // An exit that drops the work drops the older autosave too.
    answers = {IDNO};
    again.ExitApplication();
    EXPECT_TRUE(again.IsQuitRequested());
    EXPECT_FALSE(QFileInfo::exists(current));
    EXPECT_FALSE(QFileInfo::exists(older));
}

// The box waits for the end of the stroke being drawn, which goes on and ends on its page;
// and while the box is up the autosave timer keeps running.
TEST_F(AutoSaveTest, TheBoxWaitsForTheStrokeAndHoldsNoTimer)
{
    testsupport::SmallFileSystem small(256);
    if (!small.Mounted())
        GTEST_SKIP() << small.WhyNot();
    SetStateHomeForTests(small.Path());
    qputenv("INKORA_TEST_AUTOSAVE_MS", "500");
    CTessaroDlg& w = Start();
    qunsetenv("INKORA_TEST_AUTOSAVE_MS");
    ASSERT_EQ(w.Timers().Interval(kTimerAutoSave), 500);
    LongStroke(50);
    w.OnTimer(kTimerAutoSave);
    w.WaitForAutoSave();
    ASSERT_TRUE(small.Fill());
    for (int y : {150, 250})
        LongStroke(y);

    LongStroke(350, false);
    ASSERT_TRUE(w.IsPointerDown());
    w.OnTimer(kTimerAutoSave);
    w.WaitForAutoSave();
    Settle(400);
    EXPECT_TRUE(asked.empty()) << "the box came while the stroke was drawn";
    tick += 10;
    w.OnMouseMove(775, 360);
    tick += 10;
    w.OnLButtonUp(780, 365);
    EXPECT_EQ(ObjectCount(), 4u);
    Settle(300);
    ASSERT_EQ(asked.size(), 1u) << "no box after the stroke's end";
    EXPECT_EQ(asked[0].first.toStdString(), CTessaroDlg::AutoSaveFailedText(ENOSPC).toStdString());

    // Room, an autosave that works, the disk full again: this time the timer itself finds it.
    // In the box the disk has room again, and the timer writes while the box is up.
    ASSERT_TRUE(QFile::remove(small.Path() + "/.filler"));
    for (QDeadlineTimer wait(5000); SavedObjects(w.AutoSavePath()) != 4u && !wait.hasExpired();)
        Settle(50);
    ASSERT_EQ(SavedObjects(w.AutoSavePath()), 4u);
    ASSERT_TRUE(small.Fill());
    LongStroke(450);
    LongStroke(550);
    asked.clear();
    bool savedMeanwhile = false;
    CTessaroDlg::SetMessageBoxHook([&](const QString& text, int set) {
        asked.push_back({text, set});
        QFile::remove(small.Path() + "/.filler");
        for (QDeadlineTimer wait(3000); !savedMeanwhile && !wait.hasExpired();) {
            Settle(50);
            savedMeanwhile = SavedObjects(w.AutoSavePath()) == 6u;
        }
        return IDOK;
    });
    for (QDeadlineTimer wait(5000); asked.empty() && !wait.hasExpired();)
        Settle(50);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(savedMeanwhile) << "the autosave timer stood still while the box was up";
}

// Text typed while the autosave fails, or while another notice comes by itself: the box waits
// for the text's end, every letter reaches the text (Return a line of it, not the box's
// answer), and the box comes once the text is on the page.
TEST_F(AutoSaveTest, ABoxWaitsForTheTextBeingTyped)
{
    testsupport::SmallFileSystem small(256);
    if (!small.Mounted())
        GTEST_SKIP() << small.WhyNot();
    struct Case {
        const char* name;
        bool fullDisk;
        std::function<void(CTessaroDlg&)> comes;
        QString text;
    };
    const Case cases[] = {
        {"the autosave's failure", true, [](CTessaroDlg& w) { w.OnTimer(kTimerAutoSave); },
         CTessaroDlg::AutoSaveFailedText(ENOSPC)},
        {"a notice of its own", false, [](CTessaroDlg& w) { w.ShowNoticeWhenFree("A notice"); }, "A notice"},
    };
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    const auto key = [](CTessaroDlg& w, QEvent::Type type, int code, const QString& text) {
        QKeyEvent e(type, code, Qt::NoModifier, text);
        QApplication::sendEvent(&w, &e);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QFile::remove(small.Path() + "/.filler") || !QFileInfo::exists(small.Path() + "/.filler"));
        SetStateHomeForTests(small.Path());
        qputenv("INKORA_TEST_AUTOSAVE_MS", "200");
        CTessaroDlg& w = Start();
        qunsetenv("INKORA_TEST_AUTOSAVE_MS");
        LongStroke(50);
        w.OnTimer(kTimerAutoSave);
        w.WaitForAutoSave();
        if (c.fullDisk)
            ASSERT_TRUE(small.Fill());
        LongStroke(150);
        w.SetTool(ToolId::Text);
        w.BeginTextInput(100, 400);
        ASSERT_TRUE(w.IsTextBeingTyped());
        asked.clear();
        for (int i = 0; i < letters.size(); ++i) {
            key(w, QEvent::KeyPress, Qt::Key_A + i, letters.mid(i, 1));
            key(w, QEvent::KeyRelease, Qt::Key_A + i, letters.mid(i, 1));
            if (i == 2)
                c.comes(w);
            Settle(40);
        }
        key(w, QEvent::KeyPress, Qt::Key_Return, "\r");
        Settle(300);
        EXPECT_TRUE(asked.empty()) << "the box came into the text being typed";
        EXPECT_TRUE(w.TextEditor()->GetText().startsWith(letters)) << w.TextEditor()->GetText().toStdString();

        w.CommitTextInput();
        EXPECT_FALSE(w.IsTextBeingTyped());
        for (QDeadlineTimer wait(10000); asked.empty() && !wait.hasExpired();)
            Settle(50);
        ASSERT_EQ(asked.size(), 1u) << "no box after the text's end";
        EXPECT_EQ(asked[0].first.toStdString(), c.text.toStdString());
        const auto* typed = dynamic_cast<const PenNode_Text*>(w.GetCurrentPage()->Objects().back().get());
        ASSERT_NE(typed, nullptr);
        EXPECT_TRUE(typed->GetText().startsWith(letters)) << typed->GetText().toStdString();
        dlg.reset();
    }
}

// Asked to end (SIGTERM, SIGINT) while something is still in hand: it ends on its page and
// goes into the autosave, even when it is the first change of the session.
TEST_F(AutoSaveTest, TheEndBySignalKeepsWhatIsInHand)
{
    struct Case {
        const char* name;
        bool strokeBefore;
        std::function<void(CTessaroDlg&)> inHand;
        size_t kept;
    };
    const Case cases[] = {
        {"a first stroke held", false, [&](CTessaroDlg&) { LongStroke(300, false); }, 1},
        {"a second stroke held", true, [&](CTessaroDlg&) { LongStroke(300, false); }, 2},
        {"a stroke of a finger", true,
         [](CTessaroDlg& w) {
             w.OnTouchInputs({{10000, 30000, 1, TouchDown}});
             for (int i = 1; i <= 10; ++i)
                 w.OnTouchInputs({{10000 + i * 2000, 30000 + (i % 2) * 1000, 1, TouchMove}});
         },
         2},
        {"text being typed", true,
         [](CTessaroDlg& w) {
             w.SetTool(ToolId::Text);
             w.BeginTextInput(100, 400);
             w.TextEditor()->SetText("typed");
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTessaroDlg& w = Start();
        QFile::remove(w.AutoSavePath());
        if (c.strokeBefore)
            LongStroke(100);
        c.inHand(w);
        asked.clear();
        w.EndOnSignal();
        EXPECT_TRUE(w.IsQuitRequested());
        EXPECT_TRUE(asked.empty());
        EXPECT_EQ(SavedObjects(w.AutoSavePath()), c.kept);
    }
}

} // namespace
