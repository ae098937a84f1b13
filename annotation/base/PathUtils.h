#pragma once
// Paths and small system utilities shared by the whole annotation program: where its
// folders are, how paths are taken apart, folder listings and deletion, display text of
// floats and time stamps. Paths taken from stored records may carry Windows separators,
// so the splitting helpers accept both '\' and '/'.
//
// Listings append to the caller's list, sorted by name without case (the order the
// original file system gave), and leave out dot-files, Unix's hidden entries.

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

// The running program's file path.
QString GetModulePath();
// The user's Documents folder (not created).
QString GetMyDocumentsFolder();
// The per-user data folder, Documents/Inkora (not created).
QString GetUserDataFolder();

// Text after the last separator; the whole path when it has none.
QString GetFileNameFromPath(const QString& path);
// Text before the last separator; the whole path when it has none.
QString GetFolderFromPath(const QString& path);
// Text after the last point of the file name, without the point; empty when none.
QString GetFileExtension(const QString& path);
// Whether the file name's extension names the same type as extension, case ignored; jpg
// and jpeg, tif and tiff, htm and html name one type each.
bool HasFileExtension(const QString& path, const QString& extension);
// The path, with "." and extension added unless its file name has that extension already.
QString WithFileExtension(const QString& path, const QString& extension);

// Local time as "year-month-day-hour-minute-second" without leading zeros.
QString GetTimeStampName();
QString GetTimeStampName(const QDateTime& time);

// 1 for a file starting FF FE (UTF-16LE), 2 for FE FF (UTF-16BE), 3 for EF BB (UTF-8),
// else 0 (also for a missing or shorter file).
int GetTextFileEncoding(const QString& path);

// "%f" in the C locale, then trailing zeros and a trailing point removed: 1.5 -> "1.5",
// 2 -> "2", -0.25 -> "-0.25".
QString FloatToText(float value);

// Names of the entries that are not folders.
void ListFiles(QStringList& out, const QString& folder);
// Names of the files that load as images.
void ListImageFiles(QStringList& out, const QString& folder);
// Titles of the subfolders: each name without the text from its last point on.
void ListSubfolders(QStringList& out, const QString& folder);
// Names of the entries (folders too) whose extension equals extension exactly, case included.
void ListFilesByExtension(QStringList& out, const QString& folder, const QString& extension);

// Deletes the folder with everything in it. Symbolic links are removed, never followed.
// Refuses an empty path and the root folder. True when nothing of it is left.
bool DeleteFolder(const QString& folder);
// The same, keeping the folder itself.
bool EmptyFolder(const QString& folder);

// The desktop's icon for the file as a 32 x 32 image; nullptr when there is none.
std::unique_ptr<QImage> GetFileIconBitmap(const QString& path);
// Asks for a folder with the title "BrowseFolder"; result is emptied first and holds the
// chosen folder afterwards (still empty when the user cancels).
void BrowseForFolder(QWidget* owner, QString& result);
