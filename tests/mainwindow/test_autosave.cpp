// The autosave on a really full disk: said once with the reason, the older autosave never
// offered as the latest work, the box never in a stroke's way nor in the timer's; the work
// in hand kept when the program is asked to end; and an autosave offered at start that
// cannot be read, said and kept.

#include "../document/LaterPicturesLesson.h"
#include "MainWindowFixture.h"

#include "PenNodeText.h"
#include "VirEdit.h"
#include "fullfs.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QKeyEvent>
#include <QTest>
#include <QThread>

#include <cerrno>

#include <sys/stat.h>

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

// An autosave offered at start that cannot be read, after a Yes: nothing of it is loaded and
// the board starts as without it; why is said once, over the board; its bytes are set aside
// whole beside it, where neither the autosave period nor a later start (after a crash too)
// writes over them or offers them again.
TEST_F(AutoSaveTest, AnUnreadableAutosaveIsSaidOnceAndKeptAside)
{
    const auto bytesOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    };
    const auto put = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(bytes);
    };
    const QString lessonPath = root + "/docs/lesson.inkd";
    WriteDocument(lessonPath, 5);
    const QByteArray lesson = bytesOf(lessonPath);
    const QByteArray cutAtStart = lesson.left(6);
    const QByteArray cutAt60 = lesson.left(lesson.size() * 6 / 10);
    WriteDocument(lessonPath, 2);
    const QByteArray twoPages = bytesOf(lessonPath);
    // The lesson cut at 60 % given at start: its first page is read and shown, then it fails.
    const QString givenPath = root + "/docs/given.inkd";
    put(givenPath, cutAt60);
    {
        FileNode node;
        ASSERT_FALSE(node.LoadFile(givenPath));
        ASSERT_TRUE(node.LoadFileInParts(givenPath));
        EXPECT_EQ(node.GetPageCount(), 5);
        EXPECT_FALSE(node.FinishReading());
    }
    const QString folder = root + "/state/Inkora/";
    const QString latest = folder + "AutoSave.inkd";
    const QString older = folder + "AutoSave.older.inkd";
    const QString aside = folder + "AutoSave.damaged.inkd";
    const QString aside2 = folder + "AutoSave.damaged-2.inkd";
    const QByteArray earlier = "what was set aside at an earlier start";
    const QString olderQuestion = "Your latest work could not be autosaved. Continue with the older autosave of";
    struct Case {
        const char* name;
        QByteArray latest, older, asideBefore;   // empty: no such file
        QStringList arguments;
        bool denied;
        QString keptAt;   // where the unreadable one is set aside
        QStringList questions, saidFirst;
        int pages;   // on the board once the start has settled
        QStringList questionsNextStart;
    };
    const Case cases[] = {
        {"cut at the start", cutAtStart, {}, {}, {}, false, aside, {"Continue last operate?"}, {}, 1, {}},
        {"cut at 60 %", cutAt60, {}, {}, {}, false, aside, {"Continue last operate?"}, {}, 1, {}},
        {"the older autosave cut at 60 %", {}, cutAt60, {}, {}, false, aside, {olderQuestion}, {}, 1, {}},
        {"the latest cut, the older whole", cutAt60, twoPages, {}, {}, false, aside,
         {"Continue last operate?", olderQuestion}, {}, 2, {olderQuestion}},
        {"one set aside at an earlier start", cutAt60, {}, earlier, {}, false, aside2, {"Continue last operate?"},
         {}, 1, {}},
        {"not to be read by the user", lesson, {}, {}, {}, true, aside, {"Continue last operate?"}, {}, 1, {}},
        {"after a lesson given at start that fails later", cutAt60, {}, {}, {givenPath}, false, aside,
         {"Continue last operate?"}, {"The file could not be opened."}, 1, {}},
    };
    // The board when each box came: it comes over the board as it will stay.
    std::vector<int> pagesWhenSaid;
    CTessaroDlg::SetMessageBoxHook([&](const QString& text, int set) {
        asked.push_back({text, set});
        pagesWhenSaid.push_back(dlg ? dlg->GetPageCount() : -1);
        return IDOK;
    });
    // A failed case goes on to the next.
    const auto run = [&](const Case& c) {
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QByteArray damaged = c.latest.isEmpty() ? c.older : c.latest;
        if (!c.latest.isEmpty())
            put(latest, c.latest);
        if (!c.older.isEmpty())
            put(older, c.older);
        if (!c.asideBefore.isEmpty())
            put(aside, c.asideBefore);
        if (c.denied) {
            ::chmod(QFile::encodeName(latest).constData(), 0);
            if (QFile(latest).open(QIODevice::ReadOnly))   // running as root
                return;
        }
        questions.clear();
        asked.clear();
        pagesWhenSaid.clear();
        restoreAnswer = true;

        CTessaroDlg& w = StartBeforeFirstFrame(c.arguments);
        EXPECT_TRUE(asked.empty()) << "said before the board shows";
        w.FinishStartUp();
        const size_t said = size_t(c.saidFirst.size()) + 1;
        EXPECT_TRUE(QTest::qWaitFor([&] { return asked.size() >= said && !w.IsReadingPages(); }));
        Settle(100);
        // Said once, with why.
        const QString text = CTessaroDlg::AutoSaveUnreadableText(c.denied);
        EXPECT_EQ(text.toStdString(), ("The autosave of your last work could not be read.\n" +
                                       QString(c.denied ? "You may not read it." : "The file is damaged."))
                                          .toStdString());
        ASSERT_EQ(asked.size(), said);
        for (int i = 0; i < c.saidFirst.size(); ++i)
            EXPECT_EQ(asked[size_t(i)].first, c.saidFirst[i]);
        EXPECT_EQ(asked.back().first.toStdString(), text.toStdString());
        EXPECT_EQ(asked.back().second, MB_SET_OK);
        EXPECT_EQ(pagesWhenSaid.back(), c.pages);
        ASSERT_EQ(questions.size(), size_t(c.questions.size()));
        for (int i = 0; i < c.questions.size(); ++i)
            EXPECT_TRUE(questions[size_t(i)].startsWith(c.questions[i])) << questions[size_t(i)].toStdString();
        // Its bytes whole where it is kept, out of the autosave's way; one kept before stays.
        if (c.denied)
            ::chmod(QFile::encodeName(c.keptAt).constData(), 0600);
        EXPECT_EQ(bytesOf(c.keptAt), damaged);
        if (!c.asideBefore.isEmpty()) {
            EXPECT_EQ(bytesOf(aside), c.asideBefore);
        }
        EXPECT_FALSE(QFileInfo::exists(latest));
        // The board is as without it, or holds the older work restored; it takes strokes.
        EXPECT_EQ(w.GetPageCount(), c.pages);
        EXPECT_EQ(w.IsModified(), c.pages > 1);
        if (c.pages == 1) {
            EXPECT_EQ(w.GetPageKind(), PageKind_Board);
        }
        const size_t before = ObjectCount();
        Stroke({{100, 100}, {200, 150}});
        EXPECT_EQ(ObjectCount(), before + 1);

        // Killed before the autosave period: the next start offers nothing of it.
        dlg.reset();
        questions.clear();
        asked.clear();
        CTessaroDlg& next = Start();
        Settle(50);
        ASSERT_EQ(questions.size(), size_t(c.questionsNextStart.size()));
        for (int i = 0; i < c.questionsNextStart.size(); ++i)
            EXPECT_TRUE(questions[size_t(i)].startsWith(c.questionsNextStart[i]));
        EXPECT_TRUE(asked.empty());
        // The autosave period writes the work beside it, never over it.
        Stroke({{100, 300}, {200, 350}});
        next.OnTimer(kTimerAutoSave);
        next.WaitForAutoSave();
        Settle();
        EXPECT_TRUE(asked.empty());
        EXPECT_EQ(bytesOf(c.keptAt), damaged);
        FileNode saved;
        ASSERT_TRUE(saved.LoadFile(latest));
        EXPECT_EQ(saved.GetPageCount(), c.pages);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c);
        dlg.reset();
    }
}

} // namespace

// Yes to the last session's work restores it as an open is read: its first page shows, the
// rest is read on a worker once the board is up, and its large pictures are decoded on
// another after that, while the window answers. The autosave runs once it is all in.
TEST_F(AutoSaveTest, ARestoreShowsItsFirstPageAndReadsTheRestOnWorkers)
{
    ASSERT_TRUE(QDir().mkpath(root + "/state/Inkora"));
    ASSERT_TRUE(laterlesson::SaveLesson(AutoSavePath()));
    restoreAnswer = true;
    testsupport::ReadGate reading;
    testsupport::DecodeGate decoding;
    CTessaroDlg& w = Start();
    ASSERT_EQ(questions, std::vector<QString>{"Continue last operate?"});
    ASSERT_TRUE(reading.Held());
    EXPECT_TRUE(w.IsReadingPages());
    EXPECT_EQ(w.GetPageCount(), 4);
    EXPECT_EQ(w.GetCurrentIndex(), 0);
    EXPECT_EQ(ObjectCount(), 1u);
    EXPECT_EQ(w.IsModified(), 1);
    EXPECT_FALSE(w.Timers().IsActive(kTimerAutoSave));

    reading.Open();
    // The autosave timer is set by what follows the reading's end, from the event loop.
    ASSERT_TRUE(ServeUntil([&] { return w.IsReadingSettled(); }));
    ASSERT_TRUE(decoding.Held());
    EXPECT_TRUE(w.ArePicturesComing());
    EXPECT_TRUE(w.Timers().IsActive(kTimerAutoSave));
    decoding.Open();
    ASSERT_TRUE(ServeUntil([&] { return !w.ArePicturesComing(); }));
    const auto* photo = dynamic_cast<PageNode_Image*>(w.GetPage(1));
    ASSERT_NE(photo, nullptr);
    ASSERT_NE(photo->GetImage(), nullptr);
    EXPECT_EQ(photo->GetImage()->size(), QSize(laterlesson::kW, laterlesson::kH));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(w.IsModified(), 1);
}
