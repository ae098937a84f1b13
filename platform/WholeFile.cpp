#include "WholeFile.h"

#include "FileAttributes.h"
#include "Worker.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

std::mutex g_mutex;
qint64 g_space = -1;
QString g_suffix;
std::atomic<bool> g_unnamed{true};
thread_local int t_lastError = 0;
thread_local WholeFileSet* t_gathering = nullptr;

constexpr char kTempPrefix[] = ".velmora-save-";
constexpr int kTempRandom = 10;

qint64 SpaceFor(const QString& path)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    return g_suffix.isEmpty() || path.endsWith(g_suffix) ? g_space : -1;
}

// The temporary names this process has in use, which no save here removes as left over.
std::mutex g_namesMutex;
std::set<std::pair<dev_t, QByteArray>>& NamesInUse()
{
    static std::set<std::pair<dev_t, QByteArray>> names;
    return names;
}

bool IsSpaceError(int error)
{
    return error == ENOSPC || error == EDQUOT;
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

// Where the new contents go: the temporary file, or memory when there is none. Small writes
// are gathered into blocks; every block goes to the file byte for byte, and the first write
// the file refuses fails this one and every later one, so a writer that ignores a short
// count still cannot replace the old file. A full disk, where the old file may be written
// in place, moves what was written into memory and goes on there. Random access, for the
// formats that seek.
class Contents final : public QIODevice {
public:
    Contents(int fd, bool spill) : fd_(fd), spill_(spill), inMemory_(fd < 0) { open(QIODevice::WriteOnly); }

    // Everything written so far is in the file (or memory); false when any of it was refused.
    bool Flush()
    {
        if (failed_)
            return false;
        if (inMemory_ || block_.isEmpty())
            return true;
        const QByteArray block = std::exchange(block_, QByteArray());
        return WriteAll(block.constData(), block.size());
    }

    bool InMemory() const { return inMemory_; }
    QByteArray& Memory() { return memory_; }
    int Error() const { return error_; }

    qint64 size() const override
    {
        return inMemory_ ? qint64(memory_.size()) : std::max(end_, at_ + qint64(block_.size()));
    }

    bool seek(qint64 pos) override
    {
        if (pos < 0 || !Flush())
            return Fail(0);
        if (!inMemory_ && ::lseek(fd_, off_t(pos), SEEK_SET) < 0)
            return Fail(errno);
        at_ = pos;
        return QIODevice::seek(pos);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }

    qint64 writeData(const char* data, qint64 len) override
    {
        if (failed_)
            return -1;
        if (!inMemory_ && block_.size() + len > kBlock && !Flush())
            return -1;
        if (inMemory_)
            return ToMemory(data, len) ? len : -1;
        if (len >= kBlock)
            return WriteAll(data, len) ? len : -1;
        block_.append(data, len);
        return len;
    }

private:
    static constexpr qint64 kBlock = 64 * 1024;

    bool Fail(int error)
    {
        failed_ = true;
        if (error_ == 0)
            error_ = error;
        return false;
    }

    bool ToMemory(const char* data, qint64 len)
    {
        if (at_ > std::numeric_limits<qsizetype>::max() - len)
            return Fail(EFBIG);
        if (at_ + len > memory_.size())
            memory_.resize(qsizetype(at_ + len), '\0');
        std::memcpy(memory_.data() + at_, data, size_t(len));
        at_ += len;
        return true;
    }

    // What reached the file goes into memory, and the rest follows there.
    bool Spill()
    {
        QByteArray bytes(qsizetype(end_), '\0');
        for (qint64 at = 0; at < end_;) {
            const ssize_t n = ::pread(fd_, bytes.data() + at, size_t(std::min<qint64>(end_ - at, 1 << 30)), off_t(at));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return Fail(n < 0 ? errno : EIO);
            at += n;
        }
        memory_ = std::move(bytes);
        inMemory_ = true;
        return true;
    }

    bool WriteAll(const char* data, qint64 len)
    {
        while (len > 0) {
            const ssize_t n = ::write(fd_, data, size_t(std::min<qint64>(len, 1 << 30)));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                const int error = n < 0 ? errno : ENOSPC;
                if (spill_ && IsSpaceError(error))
                    return Spill() && ToMemory(data, len);
                return Fail(error);
            }
            data += n;
            len -= n;
            at_ += n;
            end_ = std::max(end_, at_);
        }
        return true;
    }

    int fd_;
    bool spill_;
    bool inMemory_;
    QByteArray block_;
    QByteArray memory_;
    qint64 at_ = 0;    // the file's offset, where the block goes
    qint64 end_ = 0;
    bool failed_ = false;
    int error_ = 0;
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

QByteArray TemporaryName()
{
    // Lower case only: FAT and exFAT do not tell cases apart.
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name(kTempPrefix);
    for (int i = 0; i < kTempRandom; ++i)
        name += kChars[QRandomGenerator::global()->bounded(int(sizeof kChars) - 1)];
    return name;
}

bool IsTemporaryName(const char* name)
{
    const size_t prefix = sizeof kTempPrefix - 1;
    if (std::strncmp(name, kTempPrefix, prefix) != 0 || std::strlen(name) != prefix + kTempRandom)
        return false;
    for (const char* c = name + prefix; *c; ++c)
        if (!((*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9')))
            return false;
    return true;
}

// The bytes are on the disk. A file system without syncing counts as done.
int SyncError(int fd)
{
    int r;
    do
        r = ::fsync(fd);
    while (r != 0 && errno == EINTR);
    if (r == 0 || errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS)
        return 0;
    return errno;
}

int CloseError(int& fd)
{
    if (fd < 0)
        return 0;
    const int r = ::close(std::exchange(fd, -1));
    return r == 0 || errno == EINTR ? 0 : errno;
}

// Temporary files left by a save that never finished (the program was killed on a file
// system without unnamed files): a file that no save holds any longer goes. A save holds
// its file locked while writing it, and this process remembers the names it still needs.
void RemoveLeftovers(int folder)
{
    const int listFd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return;
    DIR* list = ::fdopendir(listFd);
    if (!list) {
        ::close(listFd);
        return;
    }
    struct stat folderInfo {};
    ::fstat(folder, &folderInfo);
    std::vector<QByteArray> found;
    while (const dirent* entry = ::readdir(list))
        if (IsTemporaryName(entry->d_name))
            found.emplace_back(entry->d_name);
    ::closedir(list);
    for (const QByteArray& name : found) {
        {
            const std::lock_guard<std::mutex> lock(g_namesMutex);
            if (NamesInUse().count({folderInfo.st_dev, name}))
                continue;
        }
        const int fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat open {}, named {};
        if (::fstat(fd, &open) == 0 && S_ISREG(open.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == open.st_ino
            && named.st_dev == open.st_dev)
            ::unlinkat(folder, name.constData(), 0);
        ::close(fd);
    }
}

// One file of a save, from its first byte to its place.
struct PendingFile {
    enum class Way { Replace, InPlace };

    QString path;
    QByteArray target;          // resolved, absolute
    QByteArray base;            // the target's name in its folder
    int folder = -1;
    dev_t device = 0;
    bool existed = false;
    struct stat old {};
    Way way = Way::Replace;
    int fd = -1;                // the temporary file, or the target when written in place
    QByteArray tempName;        // empty while unnamed (or when there is none)
    QByteArray backupName;      // a second link to the old file, while a set replaces
    QByteArray contents;        // in place: the bytes to write
    bool reserved = false;      // in place: room reserved, and not a byte of the file changed yet
    std::vector<std::pair<qint64, qint64>> holes;   // in place: the old file's, from and to
    bool timesFixed = false;    // in place: the user may not set the file's times (a colleague's)
    bool done = false;

    PendingFile() = default;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile() { Discard(); }

    // The new contents written and their way chosen; the system's reason in error when not
    // (0 when the writer gave up).
    // Left-over files are looked for once per folder in cleaned.
    bool Prepare(const QString& path, const std::function<bool(QIODevice&)>& write, int& error,
                 std::set<std::pair<dev_t, ino_t>>& cleaned);
    int Rename();
    int WriteInPlace();
    void Restore();
    void Discard();

    int Open(const QString& path);
    int NewTemporaryFile();
    bool KeepsIdentity();
    int Name();
    int Reserve(qint64 length);
    void FindHoles();
    void GiveBackHoles();
    void Remember(const QByteArray& name);
    void Forget(const QByteArray& name);
    void DropTemporary();
};

void PendingFile::Remember(const QByteArray& name)
{
    const std::lock_guard<std::mutex> lock(g_namesMutex);
    NamesInUse().insert({device, name});
}

void PendingFile::Forget(const QByteArray& name)
{
    const std::lock_guard<std::mutex> lock(g_namesMutex);
    NamesInUse().erase({device, name});
}

int PendingFile::Open(const QString& given)
{
    path = given;
    if (given.isEmpty())
        return ENOENT;
    const QString resolved = ResolvedTarget(given);
    if (resolved.isEmpty())
        return ELOOP;
    target = QFile::encodeName(resolved);
    base = QFile::encodeName(QFileInfo(resolved).fileName());
    if (base.isEmpty())
        return EISDIR;
    folder = ::open(QFile::encodeName(QFileInfo(resolved).absolutePath()).constData(),
                    O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return errno;
    struct stat folderInfo {};
    if (::fstat(folder, &folderInfo) != 0)
        return errno;
    device = folderInfo.st_dev;
    existed = ::fstatat(folder, base.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!existed && errno != ENOENT)
        return errno;
    // A folder or device is never replaced, nor a file the user may not write.
    if (existed && !S_ISREG(old.st_mode))
        return EISDIR;
    if (existed && ::faccessat(folder, base.constData(), W_OK, AT_EACCESS) != 0)
        return errno;
    return 0;
}

// The file of the new contents, in the target's folder. Unnamed where the file system
// allows, so that a program killed meanwhile leaves nothing behind; named beside the
// target elsewhere, and locked while it is written.
int PendingFile::NewTemporaryFile()
{
    // Only the user sees the new contents until they are whole; a new file gets the usual
    // permissions, a replaced one its own.
    const mode_t mode = existed ? 0600 : 0666;
#ifdef O_TMPFILE
    // Named later through /proc: without it an unnamed file could never take the place.
    if (g_unnamed && ::access("/proc/self/fd", X_OK) == 0) {
        fd = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return 0;
        const int error = errno;
        CloseError(fd);
        // Refused for the folder's sake: a named file would be refused alike.
        if (error == EACCES || error == EPERM || error == EROFS || IsSpaceError(error))
            return error;
    }
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = TemporaryName();
        fd = ::openat(folder, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        // A save removing left-over files may have taken this one meanwhile: then another.
        struct stat st {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) {
            tempName = name;
            Remember(name);
            return 0;
        }
        CloseError(fd);
    }
    return EEXIST;
}

// The new file stands in for the old one only with its owner, group, permissions, single
// link and every extended attribute: an ACL's mask shows as the group's permissions, so
// the permissions alone do not tell an ACL was lost.
bool PendingFile::KeepsIdentity()
{
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid)
        (void)::fchown(fd, old.st_uid, old.st_gid);   // the group, where the user is one of it
    // After the owner, who alone may set an ACL; before the permissions, which an ACL sets.
    const std::optional<Attributes> attributes = AttributesAt(target);
    if (!attributes)
        return false;
    GiveAttributes(fd, *attributes);
    // After the owner: a change of owner clears the set-id bits. Refused on some file
    // systems (FAT), where the new file has the old one's permissions anyway.
    (void)::fchmod(fd, old.st_mode & 07777);
    return ::fstat(fd, &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid
           && (now.st_mode & 07777) == (old.st_mode & 07777) && AttributesOf(fd) == attributes;
}

void PendingFile::DropTemporary()
{
    if (way == Way::Replace)
        CloseError(fd);
    if (!tempName.isEmpty()) {
        ::unlinkat(folder, tempName.constData(), 0);
        Forget(tempName);
        tempName.clear();
    }
}

// The room a disk has, in its own blocks; nothing where it tells no sizes (FUSE, network).
struct Room {
    qint64 block = 0;
    qint64 free = 0;   // blocks the user may take
};

std::optional<Room> RoomOn(int fd)
{
    struct statvfs disk {};
    if (::fstatvfs(fd, &disk) != 0 || disk.f_blocks == 0 || disk.f_frsize == 0)
        return std::nullopt;
    // Root may take the blocks kept back for it.
    return Room{qint64(disk.f_frsize), qint64(::geteuid() == 0 ? disk.f_bfree : disk.f_bavail)};
}

qint64 BlocksOf(qint64 bytes, qint64 block)
{
    return bytes <= 0 ? 0 : (bytes - 1) / block + 1;
}

// The blocks a file of length bytes may take: its data blocks, and a margin for those that
// map them, as a file system with block maps (ext2) needs them: a block of four-byte block
// numbers for every so many blocks, at each level.
qint64 BlocksFor(qint64 length, qint64 block)
{
    const qint64 data = BlocksOf(length, block);
    const qint64 perBlock = std::max<qint64>(block / 4, 2);
    qint64 maps = 0;
    for (qint64 n = data; n > 1;) {
        n = BlocksOf(n, perBlock);
        maps += n;
    }
    return data + maps;
}

// The blocks the file holds now; its holes hold none.
qint64 HeldBlocks(int fd, qint64 block)
{
    struct stat now {};
    return ::fstat(fd, &now) == 0 ? qint64(now.st_blocks) * 512 / block : 0;
}

// The old file's holes, as the file system tells them; none where it tells of none.
void PendingFile::FindHoles()
{
    holes.clear();
    for (qint64 at = 0; at < old.st_size;) {
        const off_t hole = ::lseek(fd, off_t(at), SEEK_HOLE);
        if (hole < 0 || hole >= old.st_size)
            break;
        const off_t data = ::lseek(fd, hole, SEEK_DATA);
        const qint64 end = data < 0 ? old.st_size : std::min<qint64>(data, old.st_size);
        if (end <= hole)
            break;
        holes.emplace_back(hole, end);
        at = end;
    }
}

// A refused save's room inside the old length: what a reservation took in the holes goes
// back to the disk. Holes read as zeros, so no byte changes; the file's times are set back
// after this.
void PendingFile::GiveBackHoles()
{
    const qint64 block = old.st_blksize > 0 ? qint64(old.st_blksize) : 4096;
    for (const auto& [from, to] : holes) {
        // A hole to the end takes its last block whole: a part of one would be written as zeros.
        const qint64 end = to == old.st_size ? BlocksOf(to, block) * block : to;
        int r;
        do
            r = ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off_t(from), off_t(end - from));
        while (r != 0 && errno == EINTR);
        if (r != 0)
            break;   // a file system without punching keeps the room
    }
    holes.clear();
}

// Room for the new length, found before the old bytes change: where the file system can,
// reserved over the whole length without lengthening the file; elsewhere (exFAT, ext2) by
// writing a zero into every block past the end and into every hole, which reads as zeros
// already. A refusal cuts the room past the end off again, gives back what went into the
// old holes, and sets the file's times back (Discard); a colleague's file, whose times the
// user may not set, is judged by the room the disk tells beforehand (RoomForColleagues) and
// reserved only once the whole set fits.
int PendingFile::Reserve(qint64 length)
{
    if (length <= 0)
        return 0;
    reserved = true;
    // Plainly too little: not even the data blocks fit in those held and those free. Refused
    // before any is taken: a reservation refused midway keeps the blocks that map its holes.
    const std::optional<Room> room = RoomOn(fd);
    if (room && BlocksOf(length, room->block) > HeldBlocks(fd, room->block) + room->free)
        return ENOSPC;
    // Before the reservation fills them.
    FindHoles();
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(length)) == 0)
        return 0;
    const int error = errno;
    if (error != EOPNOTSUPP && error != ENOSYS && error != EINVAL)
        return error;
    const qint64 block = room ? room->block : old.st_blksize > 0 ? qint64(old.st_blksize) : 4096;
    auto zeroes = [&](qint64 from, qint64 to) {
        for (qint64 at = from; at < to; at = (at / block + 1) * block) {
            ssize_t n;
            do
                n = ::pwrite(fd, "", 1, off_t(at));
            while (n < 0 && errno == EINTR);
            if (n != 1)
                return n < 0 ? errno : ENOSPC;
        }
        return 0;
    };
    // The holes the new bytes cover.
    const qint64 kept = std::min<qint64>(length, old.st_size);
    for (const auto& [from, to] : holes) {
        if (from >= kept)
            break;
        if (const int e = zeroes(from, std::min(to, kept)))
            return e;
    }
    // Past the end; the last byte too, which sets the new length until Discard or the write.
    if (length > old.st_size) {
        if (const int e = zeroes(old.st_size, length - 1))
            return e;
        if (const int e = zeroes(length - 1, length))
            return e;
    }
    // Holes the file system does not tell of may remain: then the disk must have room for them.
    const std::optional<Room> left = RoomOn(fd);
    if (!left)
        return 0;
    const qint64 held = HeldBlocks(fd, left->block);
    return held < BlocksOf(length, left->block) && BlocksFor(length, left->block) > held + left->free ? ENOSPC : 0;
}

// Whether the disks have room for these colleagues' files written in place, with a margin
// for the file system's own blocks: judged before any of them is touched, since their times
// could not be set back. ENOSPC when they do not fit together.
int RoomForColleagues(const std::vector<PendingFile*>& files)
{
    std::map<dev_t, qint64> wanted;
    std::map<dev_t, Room> rooms;
    for (PendingFile* file : files) {
        const std::optional<Room> room = RoomOn(file->fd);
        if (!room)
            continue;
        rooms.emplace(file->old.st_dev, *room);
        wanted[file->old.st_dev] += std::max<qint64>(
            0, BlocksFor(file->contents.size(), room->block) - HeldBlocks(file->fd, room->block));
    }
    for (const auto& [device, blocks] : wanted)
        if (blocks > rooms.at(device).free)
            return ENOSPC;
    return 0;
}

bool PendingFile::Prepare(const QString& given, const std::function<bool(QIODevice&)>& write, int& error,
                          std::set<std::pair<dev_t, ino_t>>& cleaned)
{
    error = write ? Open(given) : EINVAL;
    if (error)
        return false;
    struct stat folderInfo {};
    if (::fstat(folder, &folderInfo) == 0 && cleaned.insert({folderInfo.st_dev, folderInfo.st_ino}).second)
        RemoveLeftovers(folder);

    // A second link would be split from the new file: it is written in place.
    way = existed && old.st_nlink > 1 ? Way::InPlace : Way::Replace;
    if (way == Way::Replace) {
        error = NewTemporaryFile();
        if (error && !existed)
            return false;
        if (error || (existed && !KeepsIdentity())) {
            DropTemporary();
            way = Way::InPlace;
        }
        error = 0;
    }

    bool written = false;
    {
        Contents out(way == Way::Replace ? fd : -1, existed);
        const qint64 space = SpaceFor(given);
        if (space >= 0) {
            LimitedDevice limited(out, space);
            written = write(limited) && !limited.Refused();
            if (limited.Refused())
                error = ENOSPC;
        } else {
            written = write(out);
        }
        written = out.Flush() && written;
        if (!written && error == 0)
            error = out.Error();
        if (written && out.InMemory())
            contents = std::move(out.Memory());
        if (written && way == Way::Replace && out.InMemory()) {
            // No room for the old file and the new at once: the old one is written over.
            DropTemporary();
            way = Way::InPlace;
        }
    }
    if (!written)
        return false;
    // Work cancelled meanwhile (the program is ending) never replaces a file.
    if (IsWorkCancelled()) {
        error = ECANCELED;
        return false;
    }

    if (way == Way::Replace) {
        if (!(error = SyncError(fd)) && !(error = Name()))
            error = CloseError(fd);
        return error == 0;
    }
    fd = ::openat(folder, base.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat now {};
    if (fd < 0 || ::fstat(fd, &now) != 0) {
        error = errno;
        return false;
    }
    if (now.st_ino != old.st_ino || now.st_dev != old.st_dev) {
        error = EAGAIN;   // replaced meanwhile by someone else
        return false;
    }
    old = now;   // as a refusal leaves it
    // Setting the times it has tells whether they could be set back.
    const timespec times[2] = {old.st_atim, old.st_mtim};
    timesFixed = ::futimens(fd, times) != 0;
    // A colleague's file is reserved once the whole set is written and fits (ReplaceAll).
    error = timesFixed ? RoomForColleagues({this}) : Reserve(contents.size());
    return error == 0;
}

// The unnamed file gets a name beside the target, for the rename.
int PendingFile::Name()
{
    if (!tempName.isEmpty())
        return 0;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = TemporaryName();
        Remember(name);
        if (::linkat(AT_FDCWD, self.constData(), folder, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
            tempName = name;
            return 0;
        }
        const int error = errno;
        Forget(name);
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

int PendingFile::Rename()
{
    if (::renameat(folder, tempName.constData(), folder, base.constData()) != 0)
        return errno;
    Forget(tempName);
    tempName.clear();
    done = true;
    return 0;
}

int PendingFile::WriteInPlace()
{
    const char* data = contents.constData();
    qint64 left = contents.size();
    for (qint64 at = 0; left > 0;) {
        const ssize_t n = ::pwrite(fd, data + at, size_t(std::min<qint64>(left, 1 << 30)), off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        reserved = false;   // the file changed: its new time is its true one
        at += n;
        left -= n;
    }
    done = true;
    reserved = false;
    if (::ftruncate(fd, off_t(contents.size())) != 0)
        return errno;
    if (const int e = SyncError(fd))
        return e;
    return CloseError(fd);
}

// A set that failed after this file took its place: the old file comes back.
void PendingFile::Restore()
{
    if (!done || way != Way::Replace)
        return;
    if (!backupName.isEmpty()) {
        if (::renameat(folder, backupName.constData(), folder, base.constData()) == 0) {
            Forget(backupName);
            backupName.clear();
        }
    } else if (!existed) {
        ::unlinkat(folder, base.constData(), 0);
    }
    done = false;
}

void PendingFile::Discard()
{
    if (way == Way::InPlace && fd >= 0 && reserved) {
        // Refused before a byte changed: the file as it was, its room and times too.
        // Cutting it to its length frees room reserved past the end.
        (void)::ftruncate(fd, old.st_size);
        GiveBackHoles();
        const timespec times[2] = {old.st_atim, old.st_mtim};
        (void)::futimens(fd, times);
    }
    reserved = false;
    DropTemporary();
    CloseError(fd);
    if (!backupName.isEmpty()) {
        ::unlinkat(folder, backupName.constData(), 0);
        Forget(backupName);
        backupName.clear();
    }
    if (folder >= 0)
        ::close(std::exchange(folder, -1));
}

// Syncs each folder whose entries changed, once.
void SyncFolders(const std::vector<std::unique_ptr<PendingFile>>& files)
{
    std::set<std::pair<dev_t, ino_t>> synced;
    for (const auto& file : files) {
        struct stat st {};
        if (file->way != PendingFile::Way::Replace || file->folder < 0 || ::fstat(file->folder, &st) != 0)
            continue;
        if (synced.insert({st.st_dev, st.st_ino}).second)
            ::fsync(file->folder);
    }
}

// The files take their places: first the room of colleagues' files written in place,
// judged for all of them together; renames then, each old file kept under a second name
// until all are done, so that a rename refused midway can bring them back; then the files
// written in place, whose room is reserved.
int ReplaceAll(std::vector<std::unique_ptr<PendingFile>>& files)
{
    if (IsWorkCancelled())
        return ECANCELED;
    std::vector<PendingFile*> colleagues;
    for (auto& file : files)
        if (file->way == PendingFile::Way::InPlace && file->timesFixed)
            colleagues.push_back(file.get());
    if (const int error = RoomForColleagues(colleagues))
        return error;
    for (PendingFile* file : colleagues)
        if (const int error = file->Reserve(file->contents.size()))
            return error;
    const bool several = files.size() > 1;
    for (auto& file : files) {
        if (!several || file->way != PendingFile::Way::Replace || !file->existed)
            continue;
        for (int attempt = 0; attempt < 100 && file->backupName.isEmpty(); ++attempt) {
            const QByteArray name = TemporaryName();
            file->Remember(name);
            if (::linkat(file->folder, file->base.constData(), file->folder, name.constData(), 0) == 0) {
                file->backupName = name;
                break;
            }
            const int error = errno;
            file->Forget(name);
            if (error != EEXIST)
                break;   // no links here (FAT): this file cannot be brought back
        }
    }
    int error = 0;
    for (auto& file : files)
        if (file->way == PendingFile::Way::Replace && (error = file->Rename()) != 0)
            break;
    if (error == 0)
        for (auto& file : files)
            if (file->way == PendingFile::Way::InPlace && (error = file->WriteInPlace()) != 0)
                break;
    if (error != 0)
        for (auto& file : files)
            file->Restore();
    SyncFolders(files);
    return error;
}

} // namespace

struct WholeFileSet::Impl {
    std::vector<std::unique_ptr<PendingFile>> files;
    std::set<std::pair<dev_t, ino_t>> cleaned;
    int error = 0;
    bool failed = false;
};

WholeFileSet::WholeFileSet() : impl_(std::make_unique<Impl>()) {}

WholeFileSet::~WholeFileSet() = default;

bool WholeFileSet::Write(const QString& path, const std::function<bool(QIODevice&)>& write)
{
    auto file = std::make_unique<PendingFile>();
    int error = 0;
    if (!file->Prepare(path, write, error, impl_->cleaned)) {
        if (!impl_->failed)
            impl_->error = error;
        impl_->failed = true;
        t_lastError = error;
        return false;
    }
    auto& files = impl_->files;
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&](const auto& other) { return other->target == file->target; }),
                files.end());
    files.push_back(std::move(file));
    t_lastError = 0;
    return true;
}

bool WholeFileSet::Write(const QString& path, const QByteArray& bytes)
{
    return Write(path, [&bytes](QIODevice& out) { return out.write(bytes) == bytes.size(); });
}

bool WholeFileSet::Replace()
{
    std::vector<std::unique_ptr<PendingFile>> files = std::move(impl_->files);
    impl_->files.clear();
    if (impl_->failed) {
        t_lastError = impl_->error;
        return false;
    }
    const int error = ReplaceAll(files);
    if (error != 0) {
        impl_->failed = true;
        impl_->error = error;
    }
    t_lastError = error;
    return error == 0;
}

int WholeFileSet::Error() const
{
    return impl_->error;
}

WholeFileSet::Gathering::Gathering(WholeFileSet& set) : previous_(std::exchange(t_gathering, &set)) {}

WholeFileSet::Gathering::~Gathering()
{
    t_gathering = previous_;
}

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

bool IsWholeFileTemporaryName(const QString& name)
{
    return IsTemporaryName(QFile::encodeName(name).constData());
}

int LastWholeFileError()
{
    return t_lastError;
}

SaveFailureWords SaveFailureReason(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return {400, "The disk is full."};
    case EACCES:
    case EPERM:
        return {401, "You may not write there."};
    case ENAMETOOLONG:
        return {402, "The name is too long."};
    case EROFS:
        return {403, "The disk is read-only."};
    default:
        return {};
    }
}

bool WriteFileWhole(const QString& path, const std::function<bool(QIODevice&)>& write)
{
    if (WholeFileSet* set = t_gathering)
        return set->Write(path, write);
    WholeFileSet one;
    return one.Write(path, write) && one.Replace();
}

bool WriteFileWhole(const QString& path, const QByteArray& bytes)
{
    return WriteFileWhole(path, [&bytes](QIODevice& out) { return out.write(bytes) == bytes.size(); });
}
