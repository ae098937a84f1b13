#pragma once
// File systems that really run out of room, for the tests of saves: the writes fail in the
// kernel, where a full disk fails them, not in a stand-in device.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace testsupport {

// Runs work in a child process whose files may not grow past limit bytes: a write past it
// fails with EFBIG (SIGXFSZ is ignored there), as a full disk fails it with ENOSPC. Needs
// no privileges. The child's answer, or nothing when it did not answer (it crashed).
// The child has only this thread: work must not wait for threads the parent runs.
std::optional<bool> RunWithFileSizeLimit(qint64 limit, const std::function<bool()>& work);

// Runs work in a child process as an ordinary user: uid, the primary group gid and the
// supplementary groups given, with the umask given. No login is needed, only root to drop to
// it. The child's answer (0 to 255), or nothing when it could not become that user or crashed.
std::optional<int> RunAsUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups, mode_t umask,
                             const std::function<int()>& work);
// Whether RunAsUser can work here (the tests run as root).
bool CanRunAsOtherUsers();
// Runs work as nobody (uid and gid 65534, no other groups): its answer, or nothing when the
// child could not become nobody or did not answer.
std::optional<bool> RunAsNobody(const std::function<bool()>& work);

// A file's identity and time: a rewrite through a new file changes the first, any write
// the second.
struct FileStamp {
    ino_t inode = 0;
    time_t modified = 0;
    bool operator==(const FileStamp&) const = default;
};
// Empty when the file is not there.
FileStamp StampOf(const QString& path);
// The stamp after the file's time is set far back, so that a write within the same second
// still shows.
FileStamp AgedStamp(const QString& path);

// A small file system of its own on a fresh folder, unmounted when this goes. Mounting needs root
// (or the right to mount); where it is refused, Mounted() is false and WhyNot() says why.
class SmallFileSystem {
public:
    // tmpfs; ext2 on a loop device: a file system without room reserved ahead (no
    // fallocate), as on many USB sticks; or ext4 on one, whose reservations refused midway
    // keep what they took.
    enum class Kind { Tmpfs, Ext2, Ext4 };
    static constexpr Kind kKinds[] = {Kind::Tmpfs, Kind::Ext2, Kind::Ext4};
    static const char* NameOf(Kind kind);
    explicit SmallFileSystem(int kilobytes = 64, Kind kind = Kind::Tmpfs);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return mounted_; }
    std::string WhyNot() const { return whyNot_; }
    QString Path() const { return path_; }
    // Takes every byte left with a filler file, so that the next write of a byte fails; with
    // leave, that many bytes (rounded down to pages) stay free.
    bool Fill(qint64 leave = 0);
    // Takes every inode left (tmpfs, which counts them apart from its bytes: dd leaves
    // them), so that no file, folder or socket can be made; with leave, that many stay free.
    bool TakeEveryInode(int leave = 0);
    // Gives back what Fill() and TakeEveryInode() took.
    void FreeRoom();

private:
    QString path_;
    QString image_;
    bool mounted_ = false;
    std::string whyNot_;
    std::vector<QByteArray> inodeTakers_;
};

// The whole contents of a file; "(missing)" when it cannot be read.
QByteArray ReadWhole(const QString& path);
// Bytes told short for a comparison: their size, a hash and how they begin.
std::string Summary(const QByteArray& bytes);
// A file of exactly these bytes, written plainly.
bool WritePlain(const QString& path, const QByteArray& bytes);

} // namespace testsupport
