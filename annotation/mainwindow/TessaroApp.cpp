#include "TessaroApp.h"

#include "BaseHelpers.h"
#include "HWRecognizer.h"
#include "Language.h"
#include "PathUtils.h"
#include "SingleInstance.h"
#include "StartupServices.h"
#include "TessaroDlg.h"

#include "ProgramFonts.h"

#include <QApplication>

int CTessaroApp::InitInstance(const QStringList& arguments)
{
    // Held until the process ends.
    static SingleInstance instance{QString::fromLatin1(kMutexName)};
    if (!instance.tryLock())
        return 0;

    const QString languageIni = GetUserDataFolder() + QStringLiteral("/Language.ini");
    CreateFolderTree(languageIni);
    SetLangSettingsFile(languageIni);
    InitLangFile();
    InstallProgramFonts();

    RegisterDocumentType(QCoreApplication::applicationFilePath());

    CTessaroDlg::SetRecognizerSource([] { return std::make_unique<CHWRecognizer>(); });
    CTessaroDlg dlg;
    dlg.SetCommandLine(arguments.mid(1));
    dlg.OnInitDialog();
    dlg.show();
    dlg.raise();
    dlg.activateWindow();
    const int code = QApplication::exec();
    return code;
}
