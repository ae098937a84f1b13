#include "OfficeConverter.h"

#include "Folders.h"
#include "Worker.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <set>

#include <signal.h>
#include <unistd.h>

namespace {

// Process groups of the conversions running now. Never destroyed: a worker thread may
// still finish a conversion while the program's statics go away.
struct RunningGroups {
    std::mutex mutex;
    std::set<pid_t> groups;
};

RunningGroups& Running()
{
    static RunningGroups* running = [] {
        auto* r = new RunningGroups;
        std::atexit(&OfficeConverter::StopAll);
        return r;
    }();
    return *running;
}

} // namespace

OfficeConverter::OfficeConverter() : program_(QStringLiteral("soffice")) {}

void OfficeConverter::StopAll()
{
    RunningGroups& running = Running();
    const std::lock_guard<std::mutex> lock(running.mutex);
    for (pid_t group : running.groups)
        ::kill(-group, SIGKILL);
}

bool OfficeConverter::IsAvailable() const
{
    if (program_.contains(QLatin1Char('/')))
        return QFileInfo(program_).isExecutable();
    return !QStandardPaths::findExecutable(program_).isEmpty();
}

QString OfficeConverter::ProfileFolder() const
{
    if (!profile_.isEmpty())
        return EnsurePrivateFolder(profile_) ? profile_ : QString();
    const QString temp = PrivateTempFolder();
    if (temp.isEmpty())
        return {};
    const QString folder = temp + QStringLiteral("InkoraOffice");
    return EnsurePrivateFolder(folder) ? folder : QString();
}

QString OfficeConverter::Convert(const QString& source, const QString& format, const QString& outputFolder) const
{
    timedOut_ = false;
    const QFileInfo in(source);
    if (!in.isFile() || format.isEmpty() || !IsAvailable())
        return {};
    const QString profile = ProfileFolder();
    if (profile.isEmpty() || !EnsurePrivateFolder(outputFolder))
        return {};
    const QString output = JoinPath(outputFolder, in.completeBaseName() + QLatin1Char('.') + format);
    QFile::remove(output);

    QProcess process;
    process.setProgram(program_);
    process.setArguments({
        QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded),
        QStringLiteral("--headless"),
        QStringLiteral("--invisible"),
        QStringLiteral("--norestore"),
        QStringLiteral("--nolockcheck"),
        QStringLiteral("--nologo"),
        QStringLiteral("--convert-to"),
        format,
        QStringLiteral("--outdir"),
        outputFolder,
        in.absoluteFilePath(),   // absolute: a name can never pass for an option
    });
    // Headless: it is given no display to open windows or wait on.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("SAL_USE_VCLPLUGIN"), QStringLiteral("svp"));
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Its own process group, so that its helpers go with it when it is stopped.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    RunningGroups& running = Running();
    {
        // Started under the lock, so that StopAll never misses a conversion that began.
        const std::lock_guard<std::mutex> lock(running.mutex);
        process.start();
        if (process.processId() > 0)
            running.groups.insert(pid_t(process.processId()));
    }
    const qint64 pid = process.processId();
    struct Unlist {
        RunningGroups& running;
        pid_t pid;
        ~Unlist()
        {
            const std::lock_guard<std::mutex> lock(running.mutex);
            running.groups.erase(pid);
        }
    } unlist{running, pid_t(pid)};
    if (!process.waitForStarted(10000))
        return {};
    // Waited for in slices: work cancelled meanwhile (the program ends) stops it at once.
    QElapsedTimer waited;
    waited.start();
    bool finished = false;
    bool cancelled = false;
    while (!finished && !cancelled && waited.elapsed() < timeoutMs_) {
        const qint64 slice = std::clamp<qint64>(timeoutMs_ - waited.elapsed(), 1, 100);
        finished = process.waitForFinished(int(slice)) || process.state() == QProcess::NotRunning;
        cancelled = !finished && IsWorkCancelled();
    }
    if (!finished) {
        timedOut_ = !cancelled;
        if (pid > 0)
            ::kill(-pid_t(pid), SIGKILL);
        process.waitForFinished(5000);
        QFile::remove(output);
        return {};
    }
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);   // whatever it left behind
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    const QFileInfo out(output);
    return out.isFile() && out.size() > 0 ? output : QString();
}
