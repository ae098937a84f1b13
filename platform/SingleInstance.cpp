#include "SingleInstance.h"

#include "Folders.h"
#include "Messaging.h"
#include "MessagingInternal.h"

#include <QFile>
#include <QLockFile>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A lock being made is empty for a moment, before its program writes its process into it.
constexpr qint64 kLockBeingMadeMs = 2000;

qint64 ageMs(const struct stat& st)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return (qint64(now.tv_sec) - qint64(st.st_mtim.tv_sec)) * 1000
         + (qint64(now.tv_nsec) - qint64(st.st_mtim.tv_nsec)) / 1000000;
}

bool processRuns(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

} // namespace

SingleInstance::SingleInstance(const QString& mutexName) : name_(mutexName)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockFilePath() const
{
    // Same naming rules as window titles: a plain name, never a path.
    if (!IsValidEndpointTitle(name_))
        return {};
    const QString folder = RuntimeFolder();
    if (folder.isEmpty())
        return {};
    return folder + QLatin1Char('/') + name_ + QStringLiteral(".lock");
}

bool SingleInstance::tryLock()
{
    if (isLocked())
        return true;
    error_.clear();
    errno_ = 0;
    if (!IsValidEndpointTitle(name_)) {
        error_ = QStringLiteral("%1 is no name for a lock").arg(name_);
        return false;
    }
    // The folder is made on demand: a failed mkdir leaves its reason in errno.
    errno = 0;
    const QString path = lockFilePath();
    if (path.isEmpty()) {
        errno_ = errno;
        error_ = QStringLiteral("no runtime folder for the lock");
        if (errno_ != 0)
            error_ += QStringLiteral(": ") + QString::fromLocal8Bit(::strerror(errno_));
        return false;
    }
    // What is no plain file goes before the lock file is read: reading would follow a link,
    // and wait for ever on a pipe.
    if (!removeNonLock(path, false))
        return false;
    auto lock = std::make_unique<QLockFile>(path);
    // A running instance holds the lock for hours: never judge it stale by age, only by
    // its process being gone.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        // A file that is no lock stands in its place: once it is gone, try again.
        if (lock->error() == QLockFile::LockFailedError && removeNonLock(path, true))
            (void)lock->tryLock(0);
        if (!lock->isLocked()) {
            // Another instance's lock is no failure; anything else is said.
            if (error_.isEmpty() && lock->error() != QLockFile::LockFailedError)
                setWriteError(path);
            return false;
        }
    }
    lock_ = std::move(lock);
    return true;
}

void SingleInstance::setWriteError(const QString& path)
{
    // The lock file says nothing of why it failed (a full disk fails its write, a folder
    // closed to the user its creation): a small file made the same way there finds out.
    const QByteArray folder = QFile::encodeName(RuntimeFolder());
    int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    QByteArray named;
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files.
        named = folder + "/.probe-XXXXXX";
        fd = ::mkostemp(named.data(), O_CLOEXEC);
    }
    int reason = fd < 0 ? errno : 0;
    if (fd >= 0) {
        // As much as a lock file holds: its process, program and host.
        const QByteArray filler(512, '\n');
        if (::write(fd, filler.constData(), size_t(filler.size())) != filler.size())
            reason = errno != 0 ? errno : ENOSPC;
        ::close(fd);
        if (!named.isEmpty())
            ::unlink(named.constData());
    }
    errno_ = reason;
    error_ = QStringLiteral("cannot make the lock file %1").arg(path);
    if (reason != 0)
        error_ += QStringLiteral(": ") + QString::fromLocal8Bit(::strerror(reason));
}

bool SingleInstance::removeNonLock(const QString& path, bool judgeFiles)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat st;
    if (::lstat(encoded.constData(), &st) != 0) {
        if (errno == ENOENT)
            return true; // nothing there, or gone meanwhile
        errno_ = errno;
        error_ = QStringLiteral("cannot look at %1: %2").arg(path, QString::fromLocal8Bit(::strerror(errno_)));
        return false;
    }
    if (S_ISREG(st.st_mode) && !judgeFiles)
        return true;
    if (!messaging::isPrivateFolder(RuntimeFolder())) {
        error_ = QStringLiteral("%1 is no lock file, and its folder is not private").arg(path);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        // It may hold the user's files.
        error_ = QStringLiteral("%1 is a folder, not a lock file").arg(path);
        return false;
    }
    // A lock is a plain file; anything else (a link, never followed, a pipe) is none.
    if (S_ISREG(st.st_mode)) {
        if (ageMs(st) < kLockBeingMadeMs)
            return false; // a lock being made
        qint64 pid = 0;
        QString host, program;
        // A lock whose process still runs here is its; one whose process ended is stale.
        // Qt takes those over itself, but not where it cannot write beside them (a full disk).
        if (QLockFile(path).getLockInfo(&pid, &host, &program)
            && (host != QSysInfo::machineHostName() || processRuns(pid)))
            return false;
        // A program holds its lock file locked for as long as it runs.
        const int fd = ::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        const bool removed = free && ::unlink(encoded.constData()) == 0;
        ::close(fd);
        return removed;
    }
    if (::unlink(encoded.constData()) != 0 && errno != ENOENT) {
        errno_ = errno;
        error_ = QStringLiteral("cannot remove %1: %2").arg(path, QString::fromLocal8Bit(::strerror(errno_)));
        return false;
    }
    return true;
}

bool SingleInstance::isLocked() const
{
    return lock_ && lock_->isLocked();
}

void SingleInstance::unlock()
{
    lock_.reset(); // unlocks and removes the file
}
