// VelmoraServer: the touch board's calibration server, a tray program.

#include "ServerDialog.h"

#include "BaseHelpers.h"
#include "EndSignals.h"
#include "LangId.h"
#include "ProgramFonts.h"
#include "ServerLanguage.h"
#include "ServerSettings.h"
#include "ShellRequest.h"
#include "SingleInstance.h"

#include <QApplication>
#include <QMessageBox>

#include <cerrno>
#include <cstring>
#include <cstdio>

namespace {

// The lock failure in the server's language, with the system's reason where it gave one.
void ShowLockFailure(int error)
{
    ServerSettings settings;
    ServerLanguage language(settings);
    language.InitLanguage(UserDefaultLangId());
    QString text = language.LoadLangText(QStringLiteral("412"),
                                         QStringLiteral("%1 cannot start without its lock file."));
    text.replace(QLatin1String("%1"), QLatin1String("VelmoraServer"));
    // The reason in the words of the other save failures; the system's own for the rest.
    QString reason = language.SaveFailureText(error);
    if (reason.isEmpty() && error != 0)
        reason = QString::fromLocal8Bit(::strerror(error));
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Server"), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("LockFailedBox"));
    box.exec();
}

} // namespace

// The application object: single instance, language, then the hidden dialog.
class CTVR_ServerApp {
public:
    int InitInstance(int argc, char** argv)
    {
        ApplyPictureAllocationLimit();
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("VelmoraServer"));
        QApplication::setQuitOnLastWindowClosed(false);
        InstallProgramFonts();

        CTVR_ServerDlg::Options options;
        const QStringList args = QApplication::arguments();
        for (int i = 1; i < args.size(); ++i) {
            if (args[i] == QLatin1String("--board-socket") && i + 1 < args.size())
                options.boardSocket = args[++i];
        }

        const ServerShellRequest request = ShellRequestFromArguments(args);
        SingleInstance instance(QStringLiteral("TVR_Server_20070625"));
        if (!instance.tryLock()) {
            if (!instance.errorString().isEmpty()) {
                // No other server holds it: the lock cannot be made (a full disk). Said in a
                // box too, for a start from the menu or at log-in has no terminal.
                std::fprintf(stderr, "VelmoraServer: cannot start: %s\n", qPrintable(instance.errorString()));
                ShowLockFailure(instance.errorNumber());
                return 1;
            }
            if (request == kShellNone)
                return 0; // another server runs: end silently
            // A second start with a menu option asks the running server and ends.
            const auto answer = AskRunningServer(request, 5000);
            if (!answer) {
                std::fprintf(stderr, "VelmoraServer: the running server does not answer\n");
                return 1;
            }
            if (*answer != 1) {
                std::fprintf(stderr, "VelmoraServer: no board is connected\n");
                return 1;
            }
            return 0;
        }

        CTVR_ServerDlg dlg(std::move(options));
        dlg.language().InitLanguage(UserDefaultLangId());
        QObject::connect(&dlg, &CTVR_ServerDlg::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
        // The end of the session (SIGTERM, SIGHUP), kill and Ctrl+C take the same way out as
        // the Exit command: the held button released, the connection state kept, the lock
        // and the endpoint removed.
        EndSignalWatcher endSignals([&dlg] { dlg.OnExit(); });
        dlg.OnInitDialog();
        // Started with a menu option and no server running: this one serves, and does
        // what was asked once it can.
        if (request == kShellMenu)
            dlg.OnShellRequest(kShellMenu);
        else if (request == kShellCalibrate)
            dlg.CalibrateWhenConnected();
        return app.exec();
    }
};

int main(int argc, char** argv)
{
    CTVR_ServerApp app;
    return app.InitInstance(argc, argv);
}
