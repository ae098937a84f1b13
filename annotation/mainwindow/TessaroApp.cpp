#include "TessaroApp.h"

#include "BaseHelpers.h"
#include "Language.h"
#include "PathUtils.h"
#include "SingleInstance.h"
#include "StartupServices.h"
#include "TessaroDlg.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFileInfo>

namespace {
// Debian's Tahoma lives in Wine's font folder, which fontconfig does not search.
void RegisterProgramFonts()
{
    for (const char* path : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
        if (QFileInfo::exists(QString::fromLatin1(path)))
            QFontDatabase::addApplicationFont(QString::fromLatin1(path));
}
} // namespace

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
    RegisterProgramFonts();

    RegisterDocumentType(QCoreApplication::applicationFilePath());

    CTessaroDlg dlg;
    dlg.SetCommandLine(JoinCommandLine(arguments.mid(1)));
    dlg.OnInitDialog();
    dlg.show();
    dlg.raise();
    dlg.activateWindow();
    const int code = QApplication::exec();
    return code;
}
