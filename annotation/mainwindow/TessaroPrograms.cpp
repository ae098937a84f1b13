// Outside programs, help, the about box and the switch between the board and the desktop.
#include "TessaroDlg.h"

#include "DialogResults.h"
#include "ExportServices.h"

#include "AboutDlg.h"
#include "BaseHelpers.h"
#include "Desktop.h"
#include "Erasers.h"
#include "Folders.h"
#include "Language.h"
#include "MainToolBar.h"
#include "TopLevelWindows.h"
#include "WindowStyles.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// Each hook lives in a function-local static and stays empty until set. While it is empty, the
// callers below fall back to the system: they start a process, open the file with the desktop, or
// look for a keyboard window.
std::function<bool(const QString&)>& StartProgramHook()
{
    static std::function<bool(const QString&)> hook;
    return hook;
}
std::function<bool(const QString&)>& OpenFileHook()
{
    static std::function<bool(const QString&)> hook;
    return hook;
}

std::function<bool()>& RaiseKeyboardHook()
{
    static std::function<bool()> hook;
    return hook;
}
std::function<bool()>& StartKeyboardHook()
{
    static std::function<bool()> hook;
    return hook;
}

// With no hook, only an existing executable file is started. It runs detached, with its own folder
// as the working directory. A missing or non-executable path returns false without any launch
// being tried.
bool StartProgram(const QString& path)
{
    if (StartProgramHook())
        return StartProgramHook()(path);
    const QFileInfo file(path);
    if (!file.isFile() || !file.isExecutable())
        return false;
    return QProcess::startDetached(file.absoluteFilePath(), {}, file.absolutePath());
}

// The path goes to the desktop's default handler as a local file URL, and the result is whatever
// the hook or the desktop services report.
bool OpenFile(const QString& path)
{
    if (OpenFileHook())
        return OpenFileHook()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace

void CTessaroDlg::SetStartProgramHook(std::function<bool(const QString&)> hook)
{
    StartProgramHook() = std::move(hook);
}
void CTessaroDlg::SetOpenFileHook(std::function<bool(const QString&)> hook)
{
    OpenFileHook() = std::move(hook);
}

// Both hooks are replaced together, and passing empty functions brings back the default raise and
// start paths.
void CTessaroDlg::SetKeyboardHooks(std::function<bool()> raiseRunning, std::function<bool()> start)
{
    RaiseKeyboardHook() = std::move(raiseRunning);
    StartKeyboardHook() = std::move(start);
}

void CTessaroDlg::LaunchToolProgram(const QString& fileName)
{
    // The running program's window carries the file's own name.
    const QString title = QFileInfo(fileName).fileName();
    // A copy that is already running is brought forward instead of a second one being started.
    if (RaiseWindowByTitle(title))
        return;
    // The file name may hold subfolders. For example, "ToolBox/Recorder/Inkora Recorder" is
    // started from ProgramFolder()/ToolBox/Recorder/Inkora Recorder, while the title searched for
    // above is only "Inkora Recorder".
    const QString path = ProgramFolder() + QLatin1Char('/') + fileName;
    if (StartProgram(path))
        return;
    // A button that does nothing looks broken: say which program is missing or would not run.
    // The message box holds one short line: the program's name, not its folder.
    const QString name = QFileInfo(path).fileName();
    // A file that exists but did not start gets the second message, not the first.
    if (!QFileInfo(path).isFile())
        ShowMessage(GetLanguageText(340, QStringLiteral("Not installed: %1"), name), MB_SET_OK);
    else
        ShowMessage(GetLanguageText(341, QStringLiteral("Cannot start: %1"), name), MB_SET_OK);
}

bool CTessaroDlg::StartKeyboard()
{
    // When the hook is set, it alone decides whether the keyboard started.
    const bool started = StartKeyboardHook() ? StartKeyboardHook()() : ShowOnScreenKeyboard();
    if (started)
        return true;
    // On failure, the first listed program found on the search path picks the message. If none is
    // found, the keyboard is reported as not installed; otherwise that program is named as one
    // that would not start.
    const QStringList programs = OnScreenKeyboardPrograms();
    QString installed;
    for (const QString& name : programs) {
        if (!QStandardPaths::findExecutable(name).isEmpty()) {
            installed = name;
            break;
        }
    }
    if (installed.isEmpty())
        ShowMessage(GetLanguageText(342, QStringLiteral("No on-screen keyboard installed")), MB_SET_OK);
    else
        ShowMessage(GetLanguageText(341, QStringLiteral("Cannot start: %1"), installed), MB_SET_OK);
    return false;
}

void CTessaroDlg::ShowTextKeyboard()
{
    // A keyboard that is already open is only raised, and starting one is the fallback.
    const bool raised =
        RaiseKeyboardHook() ? RaiseKeyboardHook()() : RaiseWindowByClass(OnScreenKeyboardPrograms());
    if (!raised)
        StartKeyboard();
}

void CTessaroDlg::LaunchRecorder()
{
    LaunchToolProgram(QStringLiteral("ToolBox/Recorder/Inkora Recorder"));
}

void CTessaroDlg::ShowHelp()
{
    const QString language = GetLangFilePath();
    // The language file's path, minus its last four characters, names a help file beside it: a
    // path such as X.abc becomes X.chm. Paths of four characters or fewer skip this step.
    if (language.size() > 4) {
        const QString chm = language.left(language.size() - 4) + QStringLiteral(".chm");
        if (QFileInfo(chm).isFile()) {
            OpenFile(chm);
            return;
        }
    }
    const QString english = ProgramFolder() + QStringLiteral("/English.chm");
    if (QFileInfo(english).isFile()) {
        OpenFile(english);
        return;
    }
    // This is the last fallback after the English help, and it is opened without checking that it
    // exists.
    OpenFile(ProgramFolder() + QStringLiteral("/Help.pdf"));
}

void CTessaroDlg::ShowAboutBox()
{
    CAboutDlg about(this);
    // The call is modal and returns only after the about box closes.
    about.DoModal();
}

void CTessaroDlg::ToggleBoardDesktop()
{
    if (!m_mainToolBar)
        return;
    // The custom-key bar stays over the desktop: it must exist before the board goes.
    FinishStartUp();
    m_mainToolBar->ToggleAutoHide();
    // ToggleAutoHide flips the bar's state, and auto-hide being on after the flip means the user
    // is going back to the board.
    if (m_mainToolBar->IsAutoHide()) {
        // Back on the board: ReturnPage 0 keeps the page, 1 and 2 add one. An unknown value
        // keeps the page too: the bar in board state over no board would strand the user.
        ReturnToBoard();
        return;
    }
    // On leaving for the desktop, the board window hides. The toolbar is shown and raised last, so
    // it ends above the custom-key bar and takes the keyboard focus.
    OnPageChanged();
    hide();
    if (m_customKeys && m_customKeys->isVisible())
        m_customKeys->raise();
    m_mainToolBar->show();
    m_mainToolBar->raise();
    m_mainToolBar->activateWindow();
    m_mainToolBar->setFocus();
}

void CTessaroDlg::SaveNotesToOffice()
{
    IExportServices* services = ExportServices();
    // Without export services, neither kind of document counts as open, so the no-documents
    // message is shown.
    const bool word = services && services->IsWordDocumentOpen();
    const bool excel = services && services->IsExcelWorkbookOpen();
    if (!word && !excel) {
        ShowMessage(GetLanguageText(278, QStringLiteral("No being edited documents")), MB_SET_OK);
        return;
    }
    if (ShowMessage(GetLanguageText(283, QStringLiteral("Save Notes?")), MB_SET_YESNO) != IDYES)
        return;
    // Both exports run when both kinds of document are open.
    if (word)
        ExportStrokesToWord();
    if (excel)
        ExportStrokesToExcel();
    OnFunctionButton(122);
}

void CTessaroDlg::SetEraserSize(int edge)
{
    // The eraser is made on first use and kept, so later calls only resize it.
    if (!m_eraser)
        m_eraser = std::make_unique<EraserRect>(this);
    m_eraser->SetSize(edge);
}

void CTessaroDlg::SetCoverImage()
{
    // A readable cover picture becomes the stamp; if it is missing or empty, ChooseStampImage(0)
    // is called instead.
    const std::unique_ptr<QImage> cover = LoadImageFromFile(ProgramFolder() + QStringLiteral("/UI/Icon/Cover.bmp"));
    if (cover && !cover->isNull()) {
        SetStampImage(cover.get());
        return;
    }
    ChooseStampImage(0);
}
