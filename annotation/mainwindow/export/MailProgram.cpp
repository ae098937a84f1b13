/*
 * Starts the mail program with the file attached and returns without waiting for it to end. A late
 * failure reaches the callback from the event loop.
 */
#include "MailProgram.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

unsigned MailWithProgram(const QString& path, const QString& program, std::function<void(unsigned)> failed)
{
    // A name containing a slash is taken as a path; any other name is looked up on the PATH.
    // Either way the result must be executable.
    const QString exe = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    if (exe.isEmpty() || !QFileInfo(exe).isExecutable())
        return kNoMailProgram;
    // The application owns the process: the mail program may outlive any window.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(exe);
    process->setArguments({QStringLiteral("--attach"), QFileInfo(path).absoluteFilePath()});
    // With null standard streams, the program can neither wait on input nor write into this
    // application's output.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    // Only a failure to start within ten seconds counts as no mail program; the process is deleted
    // here because nothing else holds it.
    if (!process->waitForStarted(10000)) {
        delete process;
        return kNoMailProgram;
    }
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed = std::move(failed)](int exitCode, QProcess::ExitStatus status) {
                         const unsigned code =
                             status == QProcess::NormalExit ? unsigned(exitCode) : kMailProgramCrashed;
                         // deleteLater is used because the process is still emitting finished
                         // while this runs.
                         process->deleteLater();
                         // Exit code 0 means success and calls nothing; a crash arrives as
                         // kMailProgramCrashed.
                         if (code != 0 && failed)
                             failed(code);
                     });
    return 0;
}
