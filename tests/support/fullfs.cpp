#include "fullfs.h"

#include "testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <csignal>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

std::optional<bool> RunWithFileSizeLimit(qint64 limit, const std::function<bool()>& work)
{
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{rlim_t(limit), rlim_t(limit)};
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0)
            ::_exit(3);
        ::_exit(work() ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return std::nullopt;
    return WEXITSTATUS(status) == 1;
}

SmallFileSystem::SmallFileSystem(int kilobytes)
{
    path_ = scratchDir() + QStringLiteral("/small");
    QDir().mkpath(path_);
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    if (::mount("tmpfs", QFile::encodeName(path_).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0)
        mounted_ = true;
    else
        whyNot_ = std::string("no small file system to fill: mounting a tmpfs was refused (") + std::strerror(errno)
                  + "); it needs root";
}

SmallFileSystem::~SmallFileSystem()
{
    if (mounted_)
        ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
}

bool SmallFileSystem::Fill()
{
    const QByteArray name = QFile::encodeName(path_ + QStringLiteral("/.filler"));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Whole pages first, then single bytes into whatever is left of the last one.
    static const char block[4096] = {};
    bool full = false;
    for (size_t size : {sizeof block, size_t(1)}) {
        for (;;) {
            const ssize_t n = ::write(fd, block, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                full = n < 0 && errno == ENOSPC;
                break;
            }
        }
    }
    ::close(fd);
    return full;
}

QByteArray ReadWhole(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

std::string Summary(const QByteArray& bytes)
{
    const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(12);
    QByteArray start = bytes.left(24);
    for (char& c : start)
        if (c < 32 || c > 126)
            c = '.';
    return QByteArray::number(bytes.size()).toStdString() + " bytes, " + hash.toStdString() + ", \"" + start.toStdString()
           + "\"";
}

bool WritePlain(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

} // namespace testsupport
