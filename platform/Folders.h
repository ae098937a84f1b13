#pragma once
// The folders the programs use and small path helpers. Paths are Unix paths with '/';
// names taken from stored records may still carry Windows separators.

#include <QDir>
#include <QString>
#include <QStringList>

// Folder of the running program (its data files live there); no trailing slash.
QString ProgramFolder();
void SetProgramFolderForTests(const QString& folder);   // empty restores the real one

// The user's Documents folder; no trailing slash.
QString DocumentsFolder();
void SetDocumentsFolderForTests(const QString& folder);

// Every per-user folder below lies in a place only the user owns, by the same rule in
// every program: $XDG_RUNTIME_DIR when that is the user's own private folder, else the
// home's cache folder; state that must survive a reboot in the home's state folder. A
// shared folder such as /tmp is never used: another user could take a name there first.

// Private per-user temporary folder ($XDG_RUNTIME_DIR/velmora/tmp, else
// $XDG_CACHE_HOME/velmora/tmp, default ~/.cache/velmora/tmp; mode 0700, owned by the
// user, never a symlink), created on first use; with a trailing '/'. Empty when no such
// folder can be made.
QString PrivateTempFolder();
// Overrides the folder (tests); empty restores the real one, looked up afresh.
void SetPrivateTempFolderForTests(const QString& folder);

// Per-user runtime folder for sockets and lock files: $XDG_RUNTIME_DIR/velmora when
// $XDG_RUNTIME_DIR is the user's own private folder, else $XDG_CACHE_HOME/velmora/run
// (default ~/.cache/velmora/run); created with mode 0700; no trailing slash. Every
// process of the user finds the same folder.
QString RuntimeFolder();
// Overrides the folder (tests); empty restores the real one, looked up afresh.
void SetRuntimeFolderForTests(const QString& folder);

// Per-user state folder of a program that survives reboots: $XDG_STATE_HOME/<program>,
// default ~/.local/state/<program>; created with mode 0700; no trailing slash. Empty when
// no such folder can be made.
QString UserStateFolder(const QString& program);
// Overrides the state home (tests); empty restores $XDG_STATE_HOME or ~/.local/state.
void SetStateHomeForTests(const QString& folder);

// Removes folder and everything in it without following symlinks out of it. True when
// nothing of it is left (a missing folder counts as removed).
bool RemoveFolderTree(const QString& folder);

// Per-process folders: named prefix, the creating process's id, '-', then anything (a
// mkdtemp suffix), so that the folders of a process that was killed can be told and
// removed. The start of such a name for this process.
QString ProcessFolderPrefix(const QString& prefix);
// Removes the entries of folder named by ProcessFolderPrefix(prefix) whose process has
// ended. Only real directories owned by the user are touched (a symlink is never followed
// nor removed); the folders of live processes, of this one and of processes that cannot
// be told stay. The number of folders removed.
int RemoveFoldersOfEndedProcesses(const QString& folder, const QString& prefix);

// Creates folder (one level) with mode 0700, or accepts an existing one only when it is a
// real directory owned by the user; tightens its mode to 0700.
bool EnsurePrivateFolder(const QString& folder);

// Entry names (no paths) of folder matching the filters, sorted case-insensitively;
// "." and ".." are never listed.
QStringList SortedEntries(const QString& folder, const QStringList& nameFilters, QDir::Filters filters);

// folder + '/' + name, with exactly one separator between them.
QString JoinPath(QString folder, QString name);

// Last component of a stored path, split on both '\' and '/'.
QString PlainFileName(QString storedPath);
