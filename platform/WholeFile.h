#pragma once
// Files written whole or not at all: the bytes go to a temporary file beside the target,
// which takes the target's place only once every byte was written, synced and the file
// closed without an error. A failure (a full disk, a write refused, the work cancelled,
// the program ended) leaves the file that was there as it was. Every save of a whole file
// goes this way.

#include <QIODevice>
#include <QString>

#include <functional>

// write fills the device it gets; false from it, or any write the device refused, keeps
// the old file. True when the target was replaced. A replaced file keeps its permissions;
// a link keeps pointing at the file, which gets the new contents.
bool WriteFileWhole(const QString& path, const std::function<bool(QIODevice&)>& write);
// The bytes, whole.
bool WriteFileWhole(const QString& path, const QByteArray& bytes);
// Why the last WriteFileWhole on this thread failed, as the system said it: an errno value
// (ENOSPC, EDQUOT, EACCES, EPERM, EROFS, ENAMETOOLONG, …); 0 after a success, or when the
// writer itself gave up and the system gave no reason.
int LastWholeFileError();

// Tests: every file written through WriteFileWhole from now (only those whose path ends
// in suffix, when one is given) refuses its bytes past this many, as a full disk does;
// negative: no limit.
void SetWholeFileSpaceForTests(qint64 bytes, const QString& suffix = {});
// Tests: false writes every new file under a name beside its target from the start, as
// on file systems without unnamed files (FAT, exFAT); true (the default) where they exist.
void SetWholeFileUnnamedForTests(bool allowed);
