#include "ShellRequest.h"

#include "Messaging.h"

#include <QElapsedTimer>
#include <QThread>

ServerShellRequest ShellRequestFromArguments(const QStringList& arguments)
{
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--calibrate"))
            return kShellCalibrate;
        if (arguments[i] == QLatin1String("--menu"))
            return kShellMenu;
    }
    return kShellNone;
}

std::optional<int32_t> AskRunningServer(ServerShellRequest request, int waitMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        // The lock is taken before the endpoint listens: a server that is starting up
        // answers a moment later.
        if (const auto answer = SendToWindow(QStringLiteral("TVR_Server"), kWmServerShell, request, 0, {}, 2000))
            return answer;
        if (elapsed.elapsed() >= waitMs)
            return std::nullopt;
        QThread::msleep(100);
    }
}
