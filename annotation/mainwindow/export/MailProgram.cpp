#include "MailProgram.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

unsigned MailWithProgram(const QString& path, const QString& program)
{
    const QString exe = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    if (exe.isEmpty() || !QFileInfo(exe).isExecutable())
        return kNoMailProgram;
    auto* process = new QProcess;
    process->setProgram(exe);
    process->setArguments({QStringLiteral("--attach"), QFileInfo(path).absoluteFilePath()});
    process->setStandardInputFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted(10000)) {
        delete process;
        return kNoMailProgram;
    }
    // Most mail programs hand over at once; one that keeps the launcher waiting is left to
    // run on its own.
    if (!process->waitForFinished(15000)) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return 0;
    }
    const unsigned code = process->exitStatus() == QProcess::NormalExit ? unsigned(process->exitCode()) : 0x80004005u;
    delete process;
    return code;
}
