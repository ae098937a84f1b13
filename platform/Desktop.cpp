#include "Desktop.h"

#include <QProcess>
#include <QStandardPaths>

QStringList OnScreenKeyboardPrograms()
{
    return {QStringLiteral("onboard"), QStringLiteral("florence"), QStringLiteral("matchbox-keyboard")};
}

bool StartOnScreenKeyboard()
{
    for (const QString& name : OnScreenKeyboardPrograms()) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return QProcess::startDetached(path, {});
    }
    return false;
}
