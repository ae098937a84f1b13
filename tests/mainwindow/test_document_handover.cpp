// A document handed over by a second start, and the end asked for by a signal.

#include "MainWindowFixture.h"

#include "DataStream.h"
#include "DialogResults.h"
#include "DrawingHelpers.h"
#include "Language.h"
#include "MessageFrame.h"
#include "Messaging.h"
#include "StartupServices.h"
#include "TessaroApp.h"
#include "TipPopDlg.h"
#include "fullfs.h"
#include "xsupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>

#include <atomic>
#include <cerrno>
#include <optional>
#include <thread>

namespace {

using testsupport::WaitFor;

class HandOver : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        lesson = root + "/docs/lesson.inkd";
        WriteDocument(lesson, 3);
    }

    // Hands path over as the second start does; the answer.
    int32_t Hand(const QString& path)
    {
        return dlg->OnWindowMessage(WM_COPYDATA, 0, kDocumentHandOver, EncodeDocumentHandOver(path));
    }
    // The open runs from the event loop.
    bool Opened() { return WaitFor([&] { return dlg->HandedDocument().isEmpty(); }, 10000); }
    bool ShowsLesson() const { return dlg->GetPageCount() == 3 && !dlg->IsModified(); }

    QString lesson;
};

TEST_F(HandOver, TheDocumentOpensAsOpenOpensIt)
{
    const QString damaged = root + "/docs/damaged.inkd";
    {
        QFile whole(lesson);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        QFile cut(damaged);
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(whole.readAll().left(40));
    }
    const struct {
        const char* name;
        bool modified;
        bool hidden;
        QString path;
        std::vector<int> answers;
        std::vector<QString> asked;
        bool opened;
    } cases[] = {
        {"unmodified board", false, false, lesson, {}, {}, true},
        {"modified, not saved", true, false, lesson, {IDNO}, {"Save this file?"}, true},
        {"modified, cancelled", true, false, lesson, {IDCANCEL}, {"Save this file?"}, false},
        {"a damaged file is said and changes nothing", true, false, damaged, {IDNO, IDOK},
         {"Save this file?", "The file could not be opened."}, false},
        {"a missing file is said", false, false, root + "/docs/none.inkd", {IDOK}, {"The file could not be opened."},
         false},
        {"the board over the desktop comes back", false, true, lesson, {}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTessaroDlg& w = Start();
        w.show();
        if (c.modified)
            Stroke({{10, 10}, {100, 100}});
        const size_t before = ObjectCount();
        if (c.hidden)
            w.hide();
        asked.clear();
        answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(Hand(c.path), 1);
        EXPECT_EQ(w.HandedDocument(), c.path);
        ASSERT_TRUE(Opened());
        std::vector<QString> texts;
        for (const auto& a : asked)
            texts.push_back(a.first);
        EXPECT_EQ(texts, c.asked);
        EXPECT_EQ(ShowsLesson(), c.opened);
        if (!c.opened) {
            EXPECT_EQ(w.GetPageCount(), 1);
            EXPECT_EQ(ObjectCount(), before);
            EXPECT_EQ(bool(w.IsModified()), c.modified);
        }
        EXPECT_TRUE(w.isVisible());
    }
}

TEST_F(HandOver, PayloadsThatAreNoPathAreRefused)
{
    CTessaroDlg& w = Start();
    w.show();
    const QByteArray good = EncodeDocumentHandOver(lesson);
    DataStream withNul;
    withNul.WriteString(lesson + QChar(0) + "x.inkd");
    DataStream relative;
    relative.WriteString(QStringLiteral("docs/lesson.inkd"));
    DataStream tooLong;
    tooLong.WriteString("/" + QString(kMaxHandedPathLength, 'a'));
    const struct {
        const char* name;
        QByteArray payload;
    } cases[] = {
        {"nothing", {}},
        {"a cut string", good.chopped(2)},
        {"bytes after the path", good + "xy"},
        {"a count past the bytes", QByteArray::fromHex("ffffff7f4100")},
        {"an empty string", QByteArray::fromHex("00000000")},
        {"a NUL inside", withNul.ToByteArray()},
        {"a relative path", relative.ToByteArray()},
        {"a path too long", tooLong.ToByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(w.OnWindowMessage(WM_COPYDATA, 0, kDocumentHandOver, c.payload), 0);
        EXPECT_TRUE(w.HandedDocument().isEmpty());
    }
    QApplication::processEvents();
    EXPECT_EQ(w.GetPageCount(), 1);
    EXPECT_TRUE(asked.empty());

    // The sender refuses such paths before sending.
    EXPECT_TRUE(EncodeDocumentHandOver(QStringLiteral("docs/lesson.inkd")).isEmpty());
    EXPECT_TRUE(EncodeDocumentHandOver("/" + QString(kMaxHandedPathLength, 'a')).isEmpty());
    EXPECT_EQ(HandDocumentToWindow(QStringLiteral("Tessaro"), QStringLiteral("relative.inkd"), 1000), 0);
    // And paths of any script come through whole.
    const QString named = root + QStringLiteral("/docs/课堂 ü.inkd");
    EXPECT_EQ(DecodeDocumentHandOver(EncodeDocumentHandOver(named)), named);
}

TEST_F(HandOver, TheOpenWaitsForAModalWindowAndTheLastHandedDocumentWins)
{
    CTessaroDlg& w = Start();
    w.show();
    const QString other = root + "/docs/other.inkd";
    WriteDocument(other, 2);
    QDialog modal(&w);
    modal.setModal(true);
    modal.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &modal);
    EXPECT_EQ(Hand(other), 1);
    QApplication::processEvents();
    EXPECT_EQ(Hand(lesson), 1);
    QApplication::processEvents();
    // Nothing opened beneath the dialog.
    EXPECT_EQ(w.HandedDocument(), lesson);
    EXPECT_EQ(w.GetPageCount(), 1);
    modal.hide();
    ASSERT_TRUE(Opened());
    EXPECT_TRUE(ShowsLesson());
}

// A second start that gave up waiting (this program was busy past its wait) has told the user
// that the document was not taken: when its message is served at last, it is refused.
TEST_F(HandOver, ADocumentHandedAfterItsSenderGaveUpIsRefused)
{
    CTessaroDlg& w = Start();
    w.show();
    const int64_t now = QDeadlineTimer::current().deadline();
    EXPECT_EQ(w.OnWindowMessage(WM_COPYDATA, 0, kDocumentHandOver, EncodeDocumentHandOver(lesson, now - 1)), 0);
    EXPECT_TRUE(w.HandedDocument().isEmpty());
    QApplication::processEvents();
    EXPECT_EQ(w.GetPageCount(), 1);
    EXPECT_TRUE(asked.empty());
    // The time comes through whole; while the sender still waits the document is taken.
    int64_t answerBy = 0;
    EXPECT_EQ(DecodeDocumentHandOver(EncodeDocumentHandOver(lesson, now + 60000), &answerBy), lesson);
    EXPECT_EQ(answerBy, now + 60000);
    EXPECT_EQ(w.OnWindowMessage(WM_COPYDATA, 0, kDocumentHandOver, EncodeDocumentHandOver(lesson, now + 60000)), 1);
    ASSERT_TRUE(Opened());
    EXPECT_TRUE(ShowsLesson());
}

TEST_F(HandOver, ArrivesAcrossTheSocketFromASecondStart)
{
    CTessaroDlg& w = Start();
    w.show();
    // The second start runs on a thread of its own here: this one serves the window.
    std::optional<int32_t> answer;
    std::atomic<bool> done{false};
    std::thread second([&] {
        answer = HandDocumentToWindow(QStringLiteral("Tessaro"), lesson, 10000);
        done = true;
    });
    EXPECT_TRUE(WaitFor([&] { return done && ShowsLesson(); }, 20000));
    second.join();
    EXPECT_EQ(answer, 1);
    // No window of that title: no answer.
    EXPECT_EQ(HandDocumentToWindow(QStringLiteral("NoSuchWindow"), lesson, 300), std::nullopt);
}

// The runtime folder has room for the single-instance lock but not for the window's
// sockets: a second start says so at once instead of waiting and calling the program busy,
// and once room is freed the window listens and takes the document.
TEST_F(HandOver, ASecondStartSaysWhenTheWindowHasNoRoomAndReachesItOnceThereIs)
{
    testsupport::SmallFileSystem small;
    if (!small.Mounted())
        GTEST_SKIP() << small.WhyNot();
    const QString runtime = small.Path() + "/run";
    ASSERT_TRUE(EnsurePrivateFolder(runtime));
    SetRuntimeFolderForTests(runtime);
    ASSERT_TRUE(small.TakeEveryInode());
    CTessaroDlg& w = Start();
    w.show();
    EXPECT_FALSE(FindWindowByTitle(QStringLiteral("Tessaro")));

    std::optional<int32_t> answer = 0;
    int noRoom = 0;
    std::atomic<bool> done{false};
    std::thread second([&] {
        answer = HandDocumentToWindow(QStringLiteral("Tessaro"), lesson, 60000, &noRoom);
        done = true;
    });
    // Well before the wait is over.
    EXPECT_TRUE(WaitFor([&] { return done.load(); }, 20000));
    second.join();
    EXPECT_EQ(answer, std::nullopt);
    EXPECT_EQ(noRoom, ENOSPC);
    EXPECT_EQ(w.GetPageCount(), 1);

    small.FreeRoom();
    EXPECT_TRUE(WaitFor([&] { return FindWindowByTitle(QStringLiteral("Tessaro")); }, 20000));
    done = false;
    std::thread again([&] {
        answer = HandDocumentToWindow(QStringLiteral("Tessaro"), lesson, 10000, &noRoom);
        done = true;
    });
    EXPECT_TRUE(WaitFor([&] { return done && ShowsLesson(); }, 20000));
    again.join();
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(noRoom, 0);
}

// A second start whose document was not taken says so in its message box, whole in either
// language: the box draws its text 50 pixels in from either side and in 40 pixels of height,
// and cuts off what goes past.
TEST_F(MainWindowTest, ANotTakenDocumentIsSaidWholeInTheMessageBox)
{
    const QString path = root + "/docs/a folder with a long name/the lesson of the third week on fractions.inkd";
    const QFontMetrics metrics(CreateTimesFont(11.0f));
    for (const char* language : {"English", "Chinese"}) {
        const QString shipped = QDir::cleanPath(qEnvironmentVariable("WB_TEST_DATA") + "/../../assets/lang/"
                                                + language + ".lng");
        QFile::remove(root + "/prog/" + language + ".lng");
        ASSERT_TRUE(QFile::copy(shipped, root + "/prog/" + language + ".lng"));
        LoadLangFile(QString::fromLatin1(language));
        struct Case {
            bool answered;
            int noRoom;
            int key;
            const char* what;
        };
        for (const Case& c : {Case{false, 0, 322, "no answer"}, Case{true, 0, 323, "refused"},
                              Case{false, ENOSPC, 490, "no room to reach it"}}) {
            SCOPED_TRACE(std::string(language) + ", " + c.what);
            const QString text = CTessaroApp::HandOverFailureText(c.answered, path, c.noRoom);
            EXPECT_EQ(text.section('\n', 0, 0), GetLanguageText(c.key, QString()));
            CTipPopDlg box(nullptr, text, MB_SET_OK);
            const int width = box.Layout().window.Width() - 100;
            const QStringList lines = text.split('\n');
            ASSERT_EQ(lines.size(), 2);
            EXPECT_LE(lines.size() * metrics.lineSpacing(), 40);
            for (const QString& line : lines)
                EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
            // The file's name, its middle left out.
            EXPECT_TRUE(lines[1].startsWith("the lesson")) << lines[1].toStdString();
            EXPECT_TRUE(lines[1].endsWith("fractions.inkd")) << lines[1].toStdString();
        }
    }
}

// SIGTERM and SIGINT reach EndOnSignal (see the process test): nobody answers a question.
TEST_F(MainWindowTest, EndOnSignalKeepsTheWorkInTheAutosaveAndAsksNothing)
{
    for (const bool modified : {false, true}) {
        SCOPED_TRACE(modified ? "modified" : "unmodified");
        CTessaroDlg& w = Start();
        WriteDocument(AutoSavePath(), 2);
        if (modified) {
            Stroke({{10, 10}, {100, 100}});
            Stroke({{20, 10}, {110, 100}});
        }
        const size_t drawn = ObjectCount();
        asked.clear();
        w.EndOnSignal();
        EXPECT_TRUE(w.IsQuitRequested());
        EXPECT_TRUE(asked.empty());
        // Exit asked for afterwards changes nothing more.
        answers = {IDNO};
        w.ExitApplication();
        EXPECT_TRUE(asked.empty());
        FileNode kept;
        ASSERT_TRUE(kept.LoadFile(AutoSavePath()));
        // Unmodified: the earlier autosave stays as it was; modified: the work is in it.
        EXPECT_EQ(kept.GetPageCount(), modified ? 1 : 2);
        EXPECT_EQ(kept.GetPage(0)->Objects().size(), modified ? drawn : 1u);
    }
}

TEST_F(MainWindowTest, ASignalDuringTheExitQuestionKeepsTheAutosave)
{
    CTessaroDlg& w = Start();
    Stroke({{10, 10}, {100, 100}});
    const size_t drawn = ObjectCount();
    ASSERT_GT(drawn, 0u);
    CTessaroDlg::SetMessageBoxHook([&](const QString& text, int) {
        asked.push_back({text, 0});
        w.EndOnSignal();
        return IDNO;
    });
    w.ExitApplication();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(w.IsQuitRequested());
    FileNode kept;
    ASSERT_TRUE(kept.LoadFile(AutoSavePath()));
    EXPECT_EQ(kept.GetPage(0)->Objects().size(), drawn);
}

} // namespace
