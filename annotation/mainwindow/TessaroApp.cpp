#include "TessaroApp.h"

#include "BaseHelpers.h"
#include "Clock.h"
#include "DataStream.h"
#include "DialogResults.h"
#include "DrawingHelpers.h"
#include "EndSignals.h"
#include "FeatureModule.h"
#include "Folders.h"
#include "HWRecognizer.h"
#include "Language.h"
#include "MainToolBar.h"
#include "PathUtils.h"
#include "PixelRatio.h"
#include "Settings.h"
#include "SingleInstance.h"
#include "StartupServices.h"
#include "TessaroDlg.h"
#include "TipPopDlg.h"

#include "ProgramFonts.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>

#include <cstdio>
#include <cstring>

namespace {

// The window's picture, the picture composed for it and the page's own, each the size of
// the screen: made while the language and the fonts are read.
void PrepareScreenPictures()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen)
        pixels::PreparePictures(pixels::DeviceSize(ScreenSize(), screen->devicePixelRatio()), 3);
}

void InitLanguage(bool onWorker = false)
{
    const QString languageIni = GetUserDataFolder() + QStringLiteral("/Language.ini");
    CreateFolderTree(languageIni);
    SetLangSettingsFile(languageIni);
    if (onWorker)
        StartInitLangFile();
    else
        InitLangFile();
}

} // namespace

int CTessaroApp::InitInstance(const QStringList& arguments)
{
    // Held until the process ends.
    static SingleInstance instance{QString::fromLatin1(kMutexName)};
    if (!instance.tryLock()) {
        // No other Inkora holds it: the lock cannot be made, or something stands in its place.
        if (!instance.errorString().isEmpty())
            return LockFailed(instance.errorString(), instance.errorNumber());
        const CommandLineRequest request = ParseCommandLine(arguments.mid(1));
        if (request.kind != CommandLineRequest::Document)
            return 0;
        return HandOverDocument(QFileInfo(request.path).absoluteFilePath());
    }

    // Both on workers while the language is read and the window made: the window waits for
    // the fonts before its first text, and for each of the toolbar's pictures as it takes it.
    StartInstallingProgramFonts();
    CMainToolBar::PreloadImages();
    PrepareScreenPictures();
    // Chosen on a worker too; the first text asked for waits for it.
    InitLanguage(true);
    // Extracted files of documents that a killed Inkora had open.
    RemoveFoldersOfEndedProcesses(PrivateTempFolder(), QLatin1String(DataStream::kExtractionPrefix));

    CTessaroDlg::SetRecognizerSource([] { return std::make_unique<CHWRecognizer>(); });
    CTessaroDlg dlg;
    // Written once per user, and it starts two programs: a fork of this process makes every
    // page it writes afterwards a copy, so it waits until the window shows.
    dlg.SetAfterStartUp([] { RegisterDocumentType(QCoreApplication::applicationFilePath()); });
    EndSignalWatcher endSignals([&dlg] {
        // From here the program ends by its exit path: a later signal, of the same session's
        // end or not, must not cut short the autosave.
        EndSignalWatcher::programEnding();
        dlg.EndOnSignal();
    });
    dlg.SetCommandLine(arguments.mid(1));
    dlg.OnInitDialog();
    // Ended by a signal during start-up, before the event loop ran.
    if (dlg.IsQuitRequested())
        return 0;
    dlg.SayMissingModules();
    dlg.show();
    dlg.raise();
    dlg.activateWindow();
    const int code = QApplication::exec();
    // However it was asked to end, the rest of the way out is not cut short by a signal.
    EndSignalWatcher::programEnding();
    SetFeatureModuleNotice({});
    return code;
}

int CTessaroApp::HandOverDocument(const QString& path)
{
    int noRoom = 0;
    const std::optional<int32_t> answer =
        HandDocumentToWindow(QString::fromLatin1(CTessaroDlg::kWindowTitle), path, kHandOverWaitMs, &noRoom);
    if (answer == 1)
        return 0;
    if (noRoom != 0)
        std::fprintf(stderr, "Inkora: the running Inkora cannot be reached: no socket can be made in %s: %s\n",
                     qPrintable(RuntimeFolder()), std::strerror(noRoom));
    // Said where the user asked for the document: the running program may be hidden or
    // busy, and a file manager shows no terminal.
    InitLanguage();
    InstallProgramFonts();
    const QString text = HandOverFailureText(answer.has_value(), path, noRoom);
    std::fprintf(stderr, "Inkora: %s (%s)\n", qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))),
                 qPrintable(path));
    CTipPopDlg box(nullptr, text, MB_SET_OK);
    box.DoModal();
    return 1;
}

int CTessaroApp::LockFailed(const QString& why, int error)
{
    // Said on the terminal and in the box: started from a menu, there is no terminal.
    std::fprintf(stderr, "Inkora: cannot start: %s\n", qPrintable(why));
    InitLanguage();
    InstallProgramFonts();
    CTipPopDlg box(nullptr, LockFailureText(error), MB_SET_OK);
    box.DoModal();
    return 1;
}

QString CTessaroApp::LockFailureText(int error)
{
    return WithWriteFailureReason(
        GetLanguageText(412, QStringLiteral("%1 cannot start without its lock file."),
                        QStringLiteral("Inkora")),
        error);
}

QString CTessaroApp::HandOverFailureText(bool answered, const QString& path, int noRoom)
{
    // The message box shows two lines whole: a short text, then the file's name. The folder
    // goes to standard error.
    QString text = GetLanguageText(322, QStringLiteral("Inkora is busy. Open it later:"));
    if (answered)
        text = GetLanguageText(323, QStringLiteral("Inkora could not take:"));
    else if (noRoom != 0)
        text = GetLanguageText(490, QStringLiteral("Disk full. Free room, then reopen:"));
    return text + QLatin1Char('\n') + MessageBoxFileLine(path);
}
