#pragma once
// A main window in a private world: its own Documents, temporary, runtime and program
// folders, a fixed screen, scripted message boxes and file dialogs, and a tick the test
// turns by hand.

#include "Clock.h"
#include "DialogResults.h"
#include "FileNode.h"
#include "Folders.h"
#include "LangId.h"
#include "Language.h"
#include "PenNodeLine.h"
#include "PenNodeTriFigure.h"
#include "TessaroDlg.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

class MainWindowTest : public ::testing::Test {
protected:
    // Objects to put on a page: a triangle figure of a kind in its box, a straight line.
    static std::unique_ptr<PenNode> TriangleFigure(int kind, RectLTRB rect)
    {
        auto t = std::make_unique<PenNode_TriFigure>();
        t->SetProperty(13, {&kind});
        t->SetProperty(15, {&rect});
        return t;
    }
    static std::unique_ptr<PenNode> StraightLine(int x1, int y1, int x2, int y2)
    {
        auto l = std::make_unique<PenNode_Line>();
        l->AddPointXY(x1, y1, 1, 0);
        l->AddPointXY(x2, y2, 1, 0);
        l->RecalcBounds();
        return l;
    }

    // The language the user's system names, chosen afresh as at a first start (no
    // Language.ini yet).
    void UseSystemLanguage(uint16_t langId)
    {
        ResetLanguageState();
        SetLangSettingsFile(root + "/Language.ini");
        QFile::remove(root + "/Language.ini");
        SetUserDefaultLangIdForTests(langId);
        InitLangFile();
    }

    void SetUp() override
    {
        root = testsupport::scratchDir();
        for (const char* sub : {"docs", "tmp", "run", "prog"})
            EnsurePrivateFolder(root + "/" + sub);
        SetDocumentsFolderForTests(root + "/docs");
        SetPrivateTempFolderForTests(root + "/tmp/");
        SetRuntimeFolderForTests(root + "/run");
        SetStateHomeForTests(root + "/state");
        SetProgramFolderForTests(root + "/prog");
        SetScreenSizeForTests(QSize(800, 600));
        ResetLanguageState();
        tick = 100000;
        SetTickSource([this] { return tick; });
        CTessaroDlg::SetMessageBoxHook([this](const QString& text, int set) {
            asked.push_back({text, set});
            if (answers.empty())
                return IDCANCEL;
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
        CTessaroDlg::SetSystemQuestionHook([this](const QString& text, const QString&) {
            questions.push_back(text);
            return restoreAnswer;
        });
        CTessaroDlg::SetFileDialogHook([this](const QString&, bool) { return savePath; });
        CTessaroDlg::SetButtonStateHook([this] { return buttonDown; });
        // No board devices of the machine; the guard starts afresh.
        CTessaroDlg::SetBoardKeySource({});
        CTessaroDlg::ResetKeyRepeatGuard();
    }

    void TearDown() override
    {
        dlg.reset();
        CTessaroDlg::SetMessageBoxHook({});
        CTessaroDlg::SetSystemQuestionHook({});
        CTessaroDlg::SetFileDialogHook({});
        CTessaroDlg::SetButtonStateHook({});
        CTessaroDlg::SetBoardKeySource([] { return CreateHidrawBackend(); });
        SetTickSource(nullptr);
        SetScreenSizeForTests(QSize());
        SetDocumentsFolderForTests({});
        SetPrivateTempFolderForTests({});
        SetRuntimeFolderForTests({});
        SetStateHomeForTests({});
        SetProgramFolderForTests({});
    }

    // Started as the program starts, with what follows its first frame done too.
    CTessaroDlg& Start(const QStringList& arguments = {})
    {
        StartBeforeFirstFrame(arguments);
        dlg->FinishStartUp();
        return *dlg;
    }
    CTessaroDlg& StartBeforeFirstFrame(const QStringList& arguments = {})
    {
        dlg = std::make_unique<CTessaroDlg>();
        dlg->SetCommandLine(arguments);
        dlg->OnInitDialog();
        return *dlg;
    }

    // Made on first use, as the program makes it.
    QString AutoSavePath() const
    {
        EXPECT_EQ(UserStateFolder("Inkora"), root + "/state/Inkora");
        return root + "/state/Inkora/AutoSave.inkd";
    }
    QString SettingsPath() const { return root + "/docs/Inkora/Setting.ini"; }

    void WriteSettings(const QByteArray& body)
    {
        QDir().mkpath(root + "/docs/Inkora");
        QFile f(SettingsPath());
        f.open(QIODevice::WriteOnly);
        f.write("[SettingData]\n" + body);
    }

    // A document file of `pages` plain pages, the first holding one stroke.
    static void WriteDocument(const QString& path, int pages)
    {
        FileNode doc;
        for (int i = 0; i < pages; ++i)
            doc.NewPage(Color(255, 255, 255, 255));
        doc.SelectPage(0);
        std::unique_ptr<PenNode> stroke;
        doc.BeginObject(stroke, 0);
        doc.TrackObject(stroke, PointI(10, 10), 0);
        doc.TrackObject(stroke, PointI(60, 40), 0);
        doc.AddObjectToPage(std::move(stroke));
        ASSERT_TRUE(doc.SaveFile(path));
    }

    void Stroke(std::initializer_list<QPoint> points)
    {
        auto it = points.begin();
        dlg->OnLButtonDown(it->x(), it->y());
        for (++it; it != points.end(); ++it) {
            tick += 10;
            dlg->OnMouseMove(it->x(), it->y());
        }
        tick += 10;
        dlg->OnLButtonUp((points.end() - 1)->x(), (points.end() - 1)->y());
    }

    // Lets queued calls and the timers due within ms run.
    static void Settle(int ms = 30)
    {
        QElapsedTimer clock;
        clock.start();
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        } while (clock.elapsed() < ms);
    }
    // Serves events until done() or a minute passed.
    static bool ServeUntil(const std::function<bool()>& done)
    {
        for (QDeadlineTimer deadline(std::chrono::seconds(60)); !done() && !deadline.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        return done();
    }

    size_t ObjectCount() const
    {
        PageNode* page = dlg->GetCurrentPage();
        return page ? page->Objects().size() : 0;
    }

    QString root;
    uint32_t tick = 0;
    std::unique_ptr<CTessaroDlg> dlg;
    std::vector<std::pair<QString, int>> asked;
    std::deque<int> answers;
    std::vector<QString> questions;
    bool restoreAnswer = false;
    QString savePath;
    bool buttonDown = false;
};
