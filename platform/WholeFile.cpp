#include "WholeFile.h"

#include "Worker.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex g_mutex;
qint64 g_space = -1;
QString g_suffix;
std::atomic<bool> g_unnamed{true};
thread_local int t_lastError = 0;

qint64 SpaceFor(const QString& path)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    return g_suffix.isEmpty() || path.endsWith(g_suffix) ? g_space : -1;
}

// Passes the bytes on to the file until the space given runs out, then refuses them.
class LimitedDevice final : public QIODevice {
public:
    LimitedDevice(QIODevice& out, qint64 space) : out_(out), space_(space) { open(QIODevice::WriteOnly); }
    bool Refused() const { return refused_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        if (refused_ || len > space_) {
            refused_ = true;
            return -1;
        }
        const qint64 n = out_.write(data, len);
        if (n != len) {
            refused_ = true;
            return -1;
        }
        space_ -= n;
        return n;
    }

private:
    QIODevice& out_;
    qint64 space_;
    bool refused_ = false;
};

// The temporary file. Small writes are gathered into blocks; every block goes to the
// file byte for byte, and the first write the file refuses (a full disk, a file size
// limit) fails this one and every later one, so a writer that ignores a short count
// still cannot replace the old file. Random access, for the formats that seek.
class TemporaryFile final : public QIODevice {
public:
    explicit TemporaryFile(int fd) : fd_(fd) { open(QIODevice::WriteOnly); }

    // Everything written so far is in the file; false when any of it was refused.
    bool Flush()
    {
        if (failed_)
            return false;
        const bool ok = WriteAll(block_.constData(), block_.size());
        block_.clear();
        return ok;
    }

    qint64 size() const override { return std::max(end_, at_ + qint64(block_.size())); }

    bool seek(qint64 pos) override
    {
        if (!Flush() || ::lseek(fd_, off_t(pos), SEEK_SET) < 0) {
            failed_ = true;
            return false;
        }
        at_ = pos;
        return QIODevice::seek(pos);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }

    qint64 writeData(const char* data, qint64 len) override
    {
        if (failed_)
            return -1;
        if (block_.size() + len > kBlock && !Flush())
            return -1;
        if (len >= kBlock) {
            if (!WriteAll(data, len))
                return -1;
        } else {
            block_.append(data, len);
        }
        return len;
    }

private:
    static constexpr qint64 kBlock = 64 * 1024;

    bool WriteAll(const char* data, qint64 len)
    {
        while (len > 0) {
            const ssize_t n = ::write(fd_, data, size_t(std::min<qint64>(len, 1 << 30)));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                failed_ = true;
                return false;
            }
            data += n;
            len -= n;
            at_ += n;
            end_ = std::max(end_, at_);
        }
        return true;
    }

    int fd_;
    QByteArray block_;
    qint64 at_ = 0;    // the file's offset, where the block goes
    qint64 end_ = 0;
    bool failed_ = false;
};

// The file a save replaces: a link is followed, so that the link stays and the file it
// names gets the new contents. Empty for a loop of links.
QString ResolvedTarget(const QString& path)
{
    QFileInfo info(path);
    for (int depth = 0; info.isSymLink(); ++depth) {
        if (depth == 40)
            return {};
        info.setFile(info.symLinkTarget());
    }
    return info.absoluteFilePath();
}

QByteArray RandomSuffix()
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray suffix(".");
    for (int i = 0; i < 6; ++i)
        suffix += kChars[QRandomGenerator::global()->bounded(int(sizeof kChars) - 1)];
    return suffix;
}

// The bytes are on the disk. A file system without syncing counts as done.
bool Synced(int fd)
{
    int r;
    do
        r = ::fsync(fd);
    while (r != 0 && errno == EINTR);
    return r == 0 || errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS;
}

// The rename itself is kept where the file system allows; it is done either way.
void SyncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The file of the new contents, in the target's folder. Unnamed where the file system
// allows, so that a program killed meanwhile leaves nothing behind; named beside the
// target elsewhere (and removed on any failure).
class NewFile {
public:
    NewFile(const QByteArray& target, const QByteArray& folder, mode_t mode) : target_(target)
    {
#ifdef O_TMPFILE
        // Named later through /proc: without it an unnamed file could never take the place.
        if (g_unnamed && ::access("/proc/self/fd", X_OK) == 0)
            fd_ = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
#endif
        for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
            const QByteArray name = target + RandomSuffix();
            fd_ = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fd_ >= 0)
                name_ = name;
            else if (errno != EEXIST)
                break;
        }
    }
    ~NewFile()
    {
        Close();
        if (!name_.isEmpty() && !replaced_)
            ::unlink(name_.constData());
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    int Descriptor() const { return fd_; }

    // Synced, named, closed and renamed over the target, each step checked.
    bool Replace()
    {
        if (fd_ < 0 || !Synced(fd_) || !Named())
            return false;
        if (!Close())
            return false;
        replaced_ = ::rename(name_.constData(), target_.constData()) == 0;
        return replaced_;
    }

private:
    bool Named()
    {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
        for (int attempt = 0; name_.isEmpty() && attempt < 100; ++attempt) {
            const QByteArray name = target_ + RandomSuffix();
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
                name_ = name;
            else if (errno != EEXIST)
                return false;
        }
        return !name_.isEmpty();
    }
    bool Close()
    {
        if (fd_ < 0)
            return true;
        const int fd = std::exchange(fd_, -1);
        return ::close(fd) == 0;
    }

    QByteArray target_;
    QByteArray name_;   // empty while unnamed
    int fd_ = -1;
    bool replaced_ = false;
};

} // namespace

void SetWholeFileSpaceForTests(qint64 bytes, const QString& suffix)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_space = bytes;
    g_suffix = suffix;
}

void SetWholeFileUnnamedForTests(bool allowed)
{
    g_unnamed = allowed;
}

int LastWholeFileError()
{
    return t_lastError;
}

namespace {

// Keeps the reason of a failure for LastWholeFileError.
bool Failed(int error)
{
    t_lastError = error;
    return false;
}

bool WriteWhole(const QString& path, const std::function<bool(QIODevice&)>& write);

} // namespace

bool WriteFileWhole(const QString& path, const std::function<bool(QIODevice&)>& write)
{
    errno = 0;
    t_lastError = 0;
    if (WriteWhole(path, write))
        return true;
    if (t_lastError == 0)
        t_lastError = errno;
    return false;
}

namespace {

bool WriteWhole(const QString& path, const std::function<bool(QIODevice&)>& write)
{
    if (path.isEmpty() || !write)
        return false;
    const QString target = ResolvedTarget(path);
    if (target.isEmpty())
        return false;
    const QByteArray targetName = QFile::encodeName(target);
    struct stat old {};
    const bool existed = ::stat(targetName.constData(), &old) == 0;
    if (!existed && errno != ENOENT)
        return false;
    // A folder or device is never replaced, nor a file the user may not write.
    if (existed && !S_ISREG(old.st_mode))
        return Failed(EISDIR);
    if (existed && ::access(targetName.constData(), W_OK) != 0)
        return false;

    // Only the user sees the new contents until they are whole; a new file gets the usual
    // permissions, a replaced one keeps its own.
    NewFile file(targetName, QFile::encodeName(QFileInfo(target).absolutePath()), existed ? 0600 : 0666);
    if (file.Descriptor() < 0)
        return false;
    if (existed)
        (void)::fchmod(file.Descriptor(), old.st_mode & 07777);   // refused on some file systems (FAT): no reason to fail

    bool written = false;
    {
        TemporaryFile out(file.Descriptor());
        const qint64 space = SpaceFor(path);
        if (space >= 0) {
            LimitedDevice limited(out, space);
            written = write(limited) && !limited.Refused();
        } else {
            written = write(out);
        }
        written = out.Flush() && written;
    }
    // Work cancelled meanwhile (the program is ending) never replaces a file.
    if (!written || IsWorkCancelled() || !file.Replace())
        return false;
    SyncFolder(QFile::encodeName(QFileInfo(target).absolutePath()));
    return true;
}

} // namespace

bool WriteFileWhole(const QString& path, const QByteArray& bytes)
{
    return WriteFileWhole(path, [&bytes](QIODevice& out) { return out.write(bytes) == bytes.size(); });
}
