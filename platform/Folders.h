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

// Private per-user temporary folder (mode 0700, owned by the user, never a symlink),
// created on first use; with a trailing '/'. Empty when no such folder can be made.
QString PrivateTempFolder();
// Overrides the folder (tests); empty restores the real one, looked up afresh.
void SetPrivateTempFolderForTests(const QString& folder);

// Per-user runtime folder for sockets and lock files: $XDG_RUNTIME_DIR/velmora, else a
// private folder inside PrivateTempFolder(); created with mode 0700; no trailing slash.
QString RuntimeFolder();
// Overrides the folder (tests); empty restores the real one, looked up afresh.
void SetRuntimeFolderForTests(const QString& folder);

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
