#pragma once
// Files written whole or not at all. Every save of a whole file goes this way.
//
// Where the new file can stand in for the old one (it keeps the owner, the group, the mode,
// every extended attribute with the ACL among them, and the single link, and the folder
// takes a new entry), the bytes go to a temporary file beside the target, which takes the
// target's place only once every byte was written, synced and the file closed without an
// error. Elsewhere (a colleague's file in a shared folder, a file with several links or
// with attributes the user may not copy, a folder closed to new files, a disk with no room
// for both) the file is written in place: every block of its new length is reserved first,
// its holes too, so that a full disk is found before a byte of the old file changes, then
// written, cut to length and synced. A colleague's file, whose times the user may not set
// back, is first judged by the room the disk tells, with a margin for the file system's own
// blocks, and a set of such files together. Where neither way is safe the save is refused. A failure (a full disk, a write
// refused, the work cancelled, the program ended) leaves the file that was there as it
// was, its times too where the user may set them.
//
// Temporary files are named ".velmora-save-" and ten letters or digits, whatever the
// target's name; one left behind by a program that was killed (on file systems without
// unnamed files) is removed by the next save into its folder.

#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>

// write fills the device it gets; false from it, or any write the device refused, keeps
// the old file. True when the target was replaced. A replaced file keeps its owner, group,
// permissions and extended attributes (its ACL); a link keeps pointing at the file, which
// gets the new contents.
bool WriteFileWhole(const QString& path, const std::function<bool(QIODevice&)>& write);
// The bytes, whole.
bool WriteFileWhole(const QString& path, const QByteArray& bytes);
// Why the last WriteFileWhole (or WholeFileSet) on this thread failed, as the system said
// it: an errno value (ENOSPC, EDQUOT, EACCES, EPERM, EROFS, ENAMETOOLONG, …); 0 after a
// success, or when the writer itself gave up and the system gave no reason.
int LastWholeFileError();

// A save failure's reason in the user's words, for the reasons a user can act on: the
// language key (400 to 403) and its English text; key 0 and no text for any other reason.
struct SaveFailureWords {
    int key = 0;
    const char* english = nullptr;
};
SaveFailureWords SaveFailureReason(int error);

// Several files saved as one: every file is written first, and only when all of them are
// whole do they replace their targets. On a failure none of the new files and every old
// one remain. Used from one thread.
class WholeFileSet {
public:
    WholeFileSet();
    // Whatever was written and not replaced goes.
    ~WholeFileSet();
    WholeFileSet(const WholeFileSet&) = delete;
    WholeFileSet& operator=(const WholeFileSet&) = delete;

    // One file of the set, written now and replaced by Replace; false when it could not be
    // written (the set then replaces nothing). A second file for the same target takes the
    // place of the first.
    bool Write(const QString& path, const std::function<bool(QIODevice&)>& write);
    bool Write(const QString& path, const QByteArray& bytes);
    // Every file written takes its target's place; false, with nothing replaced, when any
    // file failed or a replacement did. The set is empty afterwards.
    bool Replace();
    // The system's reason for the first failure, as LastWholeFileError gives it.
    int Error() const;

    // While one lives, every WriteFileWhole on the thread that made it writes into the set
    // instead of replacing its target at once: for writers that save through their own
    // paths (pictures, pages).
    class Gathering {
    public:
        explicit Gathering(WholeFileSet& set);
        ~Gathering();
        Gathering(const Gathering&) = delete;
        Gathering& operator=(const Gathering&) = delete;

    private:
        WholeFileSet* previous_;
    };

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Tests: every file written through WriteFileWhole from now (only those whose path ends
// in suffix, when one is given) refuses its bytes past this many, as a full disk does;
// negative: no limit.
void SetWholeFileSpaceForTests(qint64 bytes, const QString& suffix = {});
// Tests: false writes every new file under a name beside its target from the start, as
// on file systems without unnamed files (FAT, exFAT); true (the default) where they exist.
void SetWholeFileUnnamedForTests(bool allowed);
// Whether a file name is one of the temporary names of these saves.
bool IsWholeFileTemporaryName(const QString& name);
