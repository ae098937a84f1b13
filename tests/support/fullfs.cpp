/*
 * Runs test work in forked children, under a file size limit or as another user, and reads the
 * answer from the exit status: 0 or 1 is the answer, while a reserved code or death by a signal
 * becomes nothing. SmallFileSystem mounts a tmpfs, or ext2 or ext4 on a loop image; Fill uses up
 * its bytes and TakeEveryInode its inodes, until FreeRoom gives them back.
 */
#include "fullfs.h"

#include "testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <csignal>

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace testsupport {

std::optional<bool> RunWithFileSizeLimit(qint64 limit, const std::function<bool()>& work)
{
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        // Left alone, a write past the limit raises SIGXFSZ and kills the child; with it ignored,
        // the write fails with EFBIG instead.
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit alike, so work cannot raise the limit back.
        const rlimit small{rlim_t(limit), rlim_t(limit)};
        // Exit code 3 means the limit could not be set; the parent reads any code above 1 as no
        // answer.
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0)
            ::_exit(3);
        ::_exit(work() ? 1 : 0);
    }
    int status = 0;
    // waitpid is retried when a signal interrupts it.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return std::nullopt;
    return WEXITSTATUS(status) == 1;
}

std::optional<int> RunAsUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups, mode_t umask,
                             const std::function<int()>& work)
{
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        ::umask(umask);
        // Groups and gid are dropped before the uid, because after setuid a process that is no
        // longer root cannot change them; geteuid confirms that the drop took.
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0
            || ::geteuid() != uid)
            ::_exit(254);
        ::_exit(work() & 0xff);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // 254 is kept for a failed drop, so work answering 254 also reads as nothing; only work's low
    // 8 bits reach the parent, so 256 reads as 0.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 254)
        return std::nullopt;
    return WEXITSTATUS(status);
}

bool CanRunAsOtherUsers()
{
    return ::geteuid() == 0;
}

std::optional<bool> RunAsNobody(const std::function<bool()>& work)
{
    const std::optional<int> answer = RunAsUser(65534, 65534, {}, 022, [&work] { return work() ? 1 : 0; });
    if (!answer || *answer > 1)
        return std::nullopt;
    return *answer == 1;
}

FileStamp StampOf(const QString& path)
{
    struct stat st {};
    // A missing file gives the zero stamp, with inode and time both 0.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_ino, st.st_mtime};
}

FileStamp AgedStamp(const QString& path)
{
    // Both times go to one fixed second long past, so a later write moves the modification time
    // even within the same second.
    const utimbuf old{1000000000, 1000000000};
    ::utime(QFile::encodeName(path).constData(), &old);
    return StampOf(path);
}

const char* SmallFileSystem::NameOf(Kind kind)
{
    switch (kind) {
    case Kind::Tmpfs:
        return "tmpfs";
    case Kind::Ext2:
        return "ext2";
    case Kind::Ext4:
        return "ext4";
    }
    return "?";
}

SmallFileSystem::SmallFileSystem(int kilobytes, Kind kind)
{
    path_ = scratchDir() + QStringLiteral("/small");
    QDir().mkpath(path_);
    if (kind != Kind::Tmpfs) {
        // The image outside the mount point; the tools need root, and a kernel with the kind.
        const QString name = QString::fromLatin1(NameOf(kind));
        image_ = scratchDir() + QStringLiteral("/small.img");
        QFile image(image_);
        if (!image.open(QIODevice::WriteOnly) || !image.resize(qint64(kilobytes) * 1024)) {
            whyNot_ = "no image file for " + name.toStdString();
            return;
        }
        image.close();
        auto run = [](const QString& program, const QStringList& arguments) {
            QProcess process;
            process.start(program, arguments);
            return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
                   && process.exitCode() == 0;
        };
        // mke2fs options: -q is quiet, -F formats a plain file, and -m 0 reserves no blocks for
        // root, so every block can be filled.
        if (!run(QStringLiteral("mkfs.") + name,
                 {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-m"), QStringLiteral("0"), image_})
            || !run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image_, path_})) {
            whyNot_ = "no " + name.toStdString() + " file system: mkfs." + name.toStdString()
                      + " or mounting a loop device was refused (it needs root)";
            return;
        }
        mounted_ = true;
        ::chmod(QFile::encodeName(path_).constData(), 0755);
        QDir(path_).rmdir(QStringLiteral("lost+found"));
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    if (::mount("tmpfs", QFile::encodeName(path_).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0)
        mounted_ = true;
    else
        whyNot_ = std::string("no small file system to fill: mounting a tmpfs was refused (") + std::strerror(errno)
                  + "); it needs root";
}

SmallFileSystem::~SmallFileSystem()
{
    // A tmpfs is detached lazily, so it goes even while a file in it is still open.
    if (mounted_ && image_.isEmpty())
        ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
    if (mounted_ && !image_.isEmpty()) {
        // umount(8) frees the loop device too.
        QProcess process;
        process.start(QStringLiteral("umount"), {path_});
        process.waitForFinished(60000);
    }
}

bool SmallFileSystem::Fill(qint64 leave)
{
    const QByteArray name = QFile::encodeName(path_ + QStringLiteral("/.filler"));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Whole pages first, then single bytes into whatever is left of the last one.
    static const char block[4096] = {};
    bool full = false;
    // Zeroed 4096-byte blocks are written first, then single bytes, each until a write fails;
    // short writes just go on.
    for (size_t size : {sizeof block, size_t(1)}) {
        for (;;) {
            const ssize_t n = ::write(fd, block, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // Full only when the last pass stopped on ENOSPC; a write of 0 bytes or any other
                // error leaves it false.
                full = n < 0 && errno == ENOSPC;
                break;
            }
        }
    }
    if (full && leave > 0) {
        struct stat st {};
        // The filler is cut back by leave bytes, never below empty: leave 10000 on a filler of
        // 40960 bytes truncates it to 30960.
        full = ::fstat(fd, &st) == 0 && ::ftruncate(fd, std::max<off_t>(0, st.st_size - off_t(leave))) == 0;
    }
    ::close(fd);
    return full;
}

bool SmallFileSystem::TakeEveryInode(int leave)
{
    // The count lowered to what is in use and a few, then empty files take those.
    const QByteArray path = QFile::encodeName(path_);
    struct statvfs fs {};
    if (!mounted_ || !image_.isEmpty() || ::statvfs(path.constData(), &fs) != 0)
        return false;
    // With 3 inodes in use, for example, the limit becomes 11, leaving 8 for the empty files below
    // to take.
    const QByteArray options = "nr_inodes=" + QByteArray::number(qulonglong(fs.f_files - fs.f_ffree + 8));
    if (::mount("tmpfs", path.constData(), "tmpfs", MS_REMOUNT | MS_NOSUID | MS_NODEV, options.constData()) != 0)
        return false;
    for (int i = 0;; ++i) {
        const QByteArray name = path + "/.inode-" + QByteArray::number(i);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            // Any error but ENOSPC, fewer files than leave asks back, or no file made at all
            // counts as failure.
            if (errno != ENOSPC || int(inodeTakers_.size()) < leave || i == 0)
                return false;
            break;
        }
        ::close(fd);
        inodeTakers_.push_back(name);
    }
    // The last leave files are removed, which frees exactly that many inodes.
    for (; leave > 0; --leave) {
        ::unlink(inodeTakers_.back().constData());
        inodeTakers_.pop_back();
    }
    return true;
}

void SmallFileSystem::FreeRoom()
{
    ::unlink(QFile::encodeName(path_ + QStringLiteral("/.filler")).constData());
    for (const QByteArray& name : inodeTakers_)
        ::unlink(name.constData());
    inodeTakers_.clear();
}

QByteArray ReadWhole(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

std::string Summary(const QByteArray& bytes)
{
    // The first 12 hex digits of the SHA-1, and the first 24 bytes with those outside printable
    // ASCII shown as dots.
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
    // Truncates any earlier file; true only when the open, the write of every byte and the flush
    // all succeed.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

} // namespace testsupport
