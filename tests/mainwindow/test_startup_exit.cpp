// The main window from start-up to exit: the first document, the autosave offer, the
// settings, autosave and the exit question.

#include "MainWindowFixture.h"
#include "MessageFrame.h"
#include "Messaging.h"
#include "SettingDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

namespace {

TEST_F(MainWindowTest, CoversTheScreenFramelessAndNotTopmost)
{
    CTessaroDlg& w = Start();
    EXPECT_EQ(w.geometry(), QRect(0, 0, 800, 600));
    EXPECT_EQ(w.windowTitle(), "Tessaro");
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w.FrontImage().size(), QSize(800, 600));
}

TEST_F(MainWindowTest, StartupPageChoosesTheFirstPage)
{
    struct Case { int startupPage; int pages; int kind; };
    const Case cases[] = {{0, 1, PageKind_Board}, {1, 1, PageKind_Transparent}, {2, 1, PageKind_Screen},
                          {3, 1, PageKind_Image}, {7, 0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startupPage);
        WriteSettings("StartupPage=" + QByteArray::number(c.startupPage) + "\n");
        CTessaroDlg& w = Start();
        EXPECT_EQ(w.GetPageCount(), c.pages);
        EXPECT_EQ(w.GetPageKind(), c.kind);
        EXPECT_FALSE(w.IsModified());
        if (c.startupPage == 0) {
            EXPECT_EQ(w.GetCurrentPage()->GetBackgroundColor(), Color(255, 250, 250, 255));
        }
        // Drawing on a window without a page changes nothing and does not crash.
        Stroke({{10, 10}, {50, 50}, {90, 20}});
    }
}

TEST_F(MainWindowTest, SettingsAreReadAtStartAndTheAutosaveTimerRuns)
{
    struct Case { const char* value; int period; };
    const Case cases[] = {{"10", 600000}, {"0", 300000}, {"-3", 300000}, {"99999", 300000}, {"abc", 300000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        WriteSettings(QByteArray("AutoSaveTime=") + c.value + "\nGusture=1\n");
        CTessaroDlg& w = Start();
        EXPECT_EQ(w.Settings().Gusture, 1);
        EXPECT_TRUE(w.Timers().IsActive(kTimerAutoSave));
        EXPECT_EQ(w.Timers().Interval(kTimerAutoSave), c.period);
    }
}

TEST_F(MainWindowTest, FileDefaultsApplyWithoutASettingsFile)
{
    CTessaroDlg& w = Start();
    EXPECT_EQ(w.Settings().Gusture, 0);
    EXPECT_EQ(w.Settings().RecTime, 800);
    EXPECT_FALSE(QFileInfo::exists(SettingsPath()));   // reading never writes
}

TEST_F(MainWindowTest, PenColourWordStillOffersTheAutosaveAndMakesTheStartPage)
{
    WriteDocument(AutoSavePath(), 2);
    restoreAnswer = false;
    CTessaroDlg& w = Start("PenBlue");
    EXPECT_EQ(w.GetPenColor(), Color(0xFF0000FFu));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Continue last operate?");
    EXPECT_EQ(w.GetPageCount(), 1);
    EXPECT_EQ(w.GetPageKind(), PageKind_Board);
    EXPECT_EQ(w.GetTool(), ToolId::Curve);
}

TEST_F(MainWindowTest, QuotedDocumentPathOpensItWithTheSelectTool)
{
    const QString path = root + "/docs/lesson.inkd";
    WriteDocument(path, 3);
    WriteDocument(AutoSavePath(), 1);
    CTessaroDlg& w = Start("\"" + path + "\"");
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(w.GetPageCount(), 3);
    EXPECT_EQ(w.GetCurrentIndex(), 0);
    EXPECT_EQ(w.GetTool(), ToolId::Select);
    EXPECT_FALSE(w.IsModified());
    EXPECT_TRUE(w.Timers().IsActive(kTimerLaser));
    EXPECT_EQ(w.Timers().Interval(kTimerLaser), 600);
    EXPECT_EQ(ObjectCount(), 1u);
}

TEST_F(MainWindowTest, DocumentThatCannotBeReadLeavesNoPage)
{
    const QString path = root + "/docs/broken.inkd";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("not a document");
    f.close();
    CTessaroDlg& w = Start("\"" + path + "\"");
    EXPECT_EQ(w.GetPageCount(), 0);
    EXPECT_EQ(w.GetTool(), ToolId::Select);
    Stroke({{10, 10}, {40, 40}});
    w.OnTimer(kTimerAutoSave);
}

TEST_F(MainWindowTest, AutosaveOfferYesRestoresAndCountsAsUnsaved)
{
    WriteDocument(AutoSavePath(), 2);
    restoreAnswer = true;
    CTessaroDlg& w = Start();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(w.GetPageCount(), 2);
    EXPECT_EQ(w.GetCurrentIndex(), 0);
    EXPECT_TRUE(w.IsModified());
    // Exit therefore asks before the autosave file goes.
    answers = {IDCANCEL};
    w.ExitApplication();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(AutoSavePath()));
}

TEST_F(MainWindowTest, AutosaveOfferNoMakesTheStartPage)
{
    WriteDocument(AutoSavePath(), 2);
    restoreAnswer = false;
    CTessaroDlg& w = Start();
    EXPECT_EQ(w.GetPageCount(), 1);
    EXPECT_FALSE(w.IsModified());
}

TEST_F(MainWindowTest, AutosaveTimerWritesALoadableDocument)
{
    CTessaroDlg& w = Start();
    Stroke({{10, 10}, {100, 100}, {200, 50}});
    EXPECT_FALSE(QFileInfo::exists(AutoSavePath()));
    w.OnTimer(kTimerAutoSave);
    ASSERT_TRUE(QFileInfo::exists(AutoSavePath()));
    FileNode back;
    ASSERT_TRUE(back.LoadFile(AutoSavePath()));
    EXPECT_EQ(back.GetPageCount(), 1);
    EXPECT_EQ(back.GetPage(0)->Objects().size(), 1u);
    // A second autosave replaces the first whole.
    Stroke({{300, 300}, {400, 350}});
    w.OnTimer(kTimerAutoSave);
    FileNode again;
    ASSERT_TRUE(again.LoadFile(AutoSavePath()));
    EXPECT_EQ(again.GetPage(0)->Objects().size(), 2u);
}

struct ExitCase {
    const char* name;
    bool modified;
    std::vector<int> answers;
    const char* saveTo;   // file chosen in the save dialog, relative to the scratch folder; "" cancels
    bool quits;
    bool autosaveKept;
    size_t questions;
};

TEST_F(MainWindowTest, ExitAnswersTable)
{
    const ExitCase cases[] = {
        {"unmodified asks nothing", false, {}, "", true, false, 0},
        {"no", true, {IDNO}, "", true, false, 1},
        {"cancel", true, {IDCANCEL}, "", false, true, 1},
        {"enter is not no", true, {IDOK}, "", false, true, 1},
        {"yes with a cancelled save as", true, {IDYES}, "", false, true, 1},
        // The failed save is reported in a second box.
        {"yes with a failed save as", true, {IDYES, IDOK}, "/docs/plain.txt/saved.inkd", false, true, 2},
        {"yes and saved", true, {IDYES}, "/docs/saved.inkd", true, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        CTessaroDlg& w = Start();
        if (c.modified)
            Stroke({{10, 10}, {100, 100}});
        ASSERT_EQ(bool(w.IsModified()), c.modified);
        w.OnTimer(kTimerAutoSave);
        ASSERT_TRUE(QFileInfo::exists(AutoSavePath()));
        answers.assign(c.answers.begin(), c.answers.end());
        savePath = *c.saveTo ? root + c.saveTo : QString();
        QFile::remove(root + "/docs/saved.inkd");
        QFile plain(root + "/docs/plain.txt");
        plain.open(QIODevice::WriteOnly);
        plain.close();
        w.ExitApplication();
        EXPECT_EQ(asked.size(), c.questions);
        if (!asked.empty()) {
            EXPECT_EQ(asked[0].first, "Save this file?");
            EXPECT_EQ(asked[0].second, MB_SET_YESNOCANCEL);
        }
        EXPECT_EQ(w.IsQuitRequested(), c.quits);
        EXPECT_EQ(QFileInfo::exists(AutoSavePath()), c.autosaveKept);
        if (c.quits && *c.saveTo) {
            FileNode saved;
            EXPECT_TRUE(saved.LoadFile(savePath));
        }
    }
}

TEST_F(MainWindowTest, EscAndTheTrayQuestionLeadToExit)
{
    CTessaroDlg& w = Start();
    answers = {IDNO};
    w.OnTrayIcon();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, "Exit?");
    EXPECT_EQ(asked[0].second, MB_SET_YESNO);
    EXPECT_FALSE(w.IsQuitRequested());
    answers = {IDYES};
    w.OnTrayIcon();
    EXPECT_TRUE(w.IsQuitRequested());

    CTessaroDlg& again = Start();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&again, &esc);
    EXPECT_TRUE(again.IsQuitRequested());
}

TEST_F(MainWindowTest, SettingsDialogSaveAppliesAndWritesTheFile)
{
    CTessaroDlg& w = Start();
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<CSettingDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        qobject_cast<QAbstractButton*>(dlg->Control(1015))->setChecked(true);
        qobject_cast<QComboBox*>(dlg->Control(1028))->setEditText("20");
        qobject_cast<QAbstractButton*>(dlg->Control(1029))->click();
    });
    w.ShowSettingsDialog();
    EXPECT_EQ(w.Settings().StartupPage, 1);
    EXPECT_EQ(w.Settings().AutoSaveTime, 20);
    EXPECT_EQ(w.Timers().Interval(kTimerAutoSave), 20 * 60000);
    InkoraSettings stored;
    stored.Load(SettingsPath());
    EXPECT_EQ(stored.StartupPage, 1);
    EXPECT_EQ(stored.AutoSaveTime, 20);

    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<CSettingDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        qobject_cast<QComboBox*>(dlg->Control(1028))->setEditText("3");
        qobject_cast<QAbstractButton*>(dlg->Control(1030))->click();
    });
    w.ShowSettingsDialog();
    EXPECT_EQ(w.Settings().AutoSaveTime, 20);
}

TEST_F(MainWindowTest, RegistersWithTheServerOnce)
{
    std::vector<std::array<int32_t, 3>> got;
    MessageEndpoint server("TVR_Server", [&](int32_t m, int32_t wp, int32_t lp, const QByteArray&) {
        got.push_back({m, wp, lp});
        return 1;
    });
    ASSERT_TRUE(server.listen());
    CTessaroDlg& w = Start();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0][0], WM_SERVER_REGISTER);
    EXPECT_EQ(got[0][1], 102);
    EXPECT_EQ(uint32_t(got[0][2]), w.WindowHandle());
    EXPECT_NE(w.WindowHandle(), 0u);
    EXPECT_TRUE(FindWindowByTitle("Tessaro"));
}

} // namespace
