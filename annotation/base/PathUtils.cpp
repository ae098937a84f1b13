/*
 * Path and folder helpers for the rest of the program. They split names on both slash kinds,
 * compare file extensions with synonyms, format names and numbers as text, and detect a text
 * file's encoding mark. They also list, delete or empty folder contents with guards against empty
 * and root paths. The listing helpers all go through Entries, so dot-files and "." and ".." never
 * appear. Each listing appends to the caller's list and does not clear it.
 */
#include "PathUtils.h"

#include "BaseHelpers.h"
#include "Folders.h"
#include "NumberText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>

#include <algorithm>
#include <iterator>

namespace {

qsizetype LastSeparator(const QString& path)
{
    // Both '/' and '\\' count as separators. The result is −1 when a path has neither.
    return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
}

// Entries other than "." and "..", and other than dot-files.
QStringList Entries(const QString& folder, const QStringList& filters, QDir::Filters kind)
{
    if (folder.isEmpty())
        return {};
    // QDir::System also lists special entries such as links whose target is missing.
    return SortedEntries(folder, filters, kind | QDir::NoDotAndDotDot | QDir::System);
}

bool RemoveEntry(const QFileInfo& info)
{
    // A link is removed as a link, whatever it points to.
    if (info.isSymLink() || !info.isDir())
        return QFile::remove(info.absoluteFilePath());
    // A real folder is removed with all its contents.
    return QDir(info.absoluteFilePath()).removeRecursively();
}

bool IsDeletableFolder(const QString& folder)
{
    // A blank or whitespace path, a path that does not exist (unless it is a link), and a
    // filesystem root are all refused.
    if (folder.trimmed().isEmpty())
        return false;
    const QFileInfo info(folder);
    if (!info.exists() && !info.isSymLink())
        return false;
    return !QDir(info.absoluteFilePath()).isRoot();
}

} // namespace

QString GetModulePath()
{
    return QCoreApplication::applicationFilePath();
}

QString GetMyDocumentsFolder()
{
    return DocumentsFolder();
}

QString GetUserDataFolder()
{
    return JoinPath(DocumentsFolder(), "Inkora");
}

QString GetFileNameFromPath(const QString& path)
{
    const qsizetype at = LastSeparator(path);
    // For example, "a/b/c.txt" gives "c.txt". A path without a separator is returned whole.
    return at < 0 ? path : path.mid(at + 1);
}

QString GetFolderFromPath(const QString& path)
{
    const qsizetype at = LastSeparator(path);
    // For example, "a\\b.doc" gives "a". A path without a separator is returned unchanged, not as
    // an empty string.
    return at < 0 ? path : path.left(at);
}

QString GetFileExtension(const QString& path)
{
    // Only the file name counts: a point in a folder name is no extension.
    const QString name = path.mid(LastSeparator(path) + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // For example, "a.tar.gz" gives "gz", "dir.v2/file" gives "", and ".bashrc" gives "bashrc".
    return dot < 0 ? QString() : name.mid(dot + 1);
}

bool HasFileExtension(const QString& path, const QString& extension)
{
    // Within each group the spellings count as the same extension, compared without case:
    // "photo.JPEG" has the extension "jpg".
    static const QStringList kSameType[] = {{"jpg", "jpeg"}, {"tif", "tiff"}, {"htm", "html"}};
    const QString own = GetFileExtension(path).toLower();
    const QString wanted = extension.toLower();
    if (own.isEmpty())
        return false;
    // A path with no extension never matches, not even an empty wanted extension.
    return own == wanted || std::any_of(std::begin(kSameType), std::end(kSameType), [&](const QStringList& same) {
        return same.contains(own) && same.contains(wanted);
    });
}

QString WithFileExtension(const QString& path, const QString& extension)
{
    // For example, "report" with "pdf" gives "report.pdf". "a.jpeg" with "jpg" is returned
    // unchanged.
    if (extension.isEmpty() || HasFileExtension(path, extension))
        return path;
    // A name typed with a point at its end gets no second one.
    return path.endsWith(u'.') ? path + extension : path + u'.' + extension;
}

QString GetTimeStampName()
{
    return GetTimeStampName(QDateTime::currentDateTime());
}

QString GetTimeStampName(const QDateTime& time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    // The numbers are not zero-padded: hour 9, minute 5 and second 7 end the name with "-9-5-7".
    return QStringLiteral("%1-%2-%3-%4-%5-%6")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second());
}

int GetTextFileEncoding(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = file.read(2);
    if (head.size() < 2)
        return 0;
    const auto b0 = static_cast<unsigned char>(head[0]);
    const auto b1 = static_cast<unsigned char>(head[1]);
    // Only the first two bytes are compared, against the Unicode byte-order marks. So EF BB gives
    // 3 without the third byte being checked. A file that cannot be opened, or is shorter than two
    // bytes, gives 0.
    if (b0 == 0xFF && b1 == 0xFE)
        return 1;
    if (b0 == 0xFE && b1 == 0xFF)
        return 2;
    if (b0 == 0xEF && b1 == 0xBB)
        return 3;
    return 0;
}

QString FloatToText(float value)
{
    QString text = FormatFloatText(value, 6);
    // Text without a point is returned unchanged, so the zeros of "100" are kept.
    if (!text.contains(u'.'))
        return text;
    // Trailing zeros are dropped, and then a bare point: "2.500000" gives "2.5" and "3.000000"
    // gives "3".
    while (text.size() > 1) {
        if (text.endsWith(u'.')) {
            text.chop(1);
            break;
        }
        if (!text.endsWith(u'0'))
            break;
        text.chop(1);
    }
    return text;
}

void ListFiles(QStringList& out, const QString& folder)
{
    out += Entries(folder, {}, QDir::Files);
}

void ListImageFiles(QStringList& out, const QString& folder)
{
    for (const QString& name : Entries(folder, {}, QDir::Files))
        if (IsImageFile(JoinPath(folder, name)))
            out.append(name);
}

void ListSubfolders(QStringList& out, const QString& folder)
{
    for (const QString& name : Entries(folder, {}, QDir::Dirs)) {
        const qsizetype dot = name.lastIndexOf(u'.');
        // Everything from the last point on is dropped: a folder "v1.2" is listed as "v1".
        out.append(dot < 0 ? name : name.left(dot));
    }
}

void ListFilesByExtension(QStringList& out, const QString& folder, const QString& extension)
{
    // The pattern matches without case; the extension must then match exactly.
    for (const QString& name : Entries(folder, {"*." + extension}, QDir::Files | QDir::Dirs))
        if (GetFileExtension(name) == extension)
            out.append(name);
}

bool DeleteFolder(const QString& folder)
{
    if (!IsDeletableFolder(folder))
        return false;
    const QFileInfo info(folder);
    // A link is accepted whatever it points to, and RemoveEntry removes only the link.
    if (!info.isSymLink() && !info.isDir())
        return false;   // a file is not a folder
    return RemoveEntry(info);
}

bool EmptyFolder(const QString& folder)
{
    if (!IsDeletableFolder(folder))
        return false;
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir())
        return false;
    bool ok = true;
    const QDir dir(folder);
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        ok = RemoveEntry(entry) && ok;
    return ok;
}

std::unique_ptr<QImage> GetFileIconBitmap(const QString& path)
{
    if (!QFileInfo::exists(path))
        return nullptr;
    const QIcon icon = QFileIconProvider().icon(QFileInfo(path));
    if (icon.isNull())
        return nullptr;
    // The icon is taken at 32×32; a missing file or an icon with no picture gives null.
    QImage image = icon.pixmap(32, 32).toImage();
    if (image.isNull())
        return nullptr;
    return std::make_unique<QImage>(std::move(image));
}

void BrowseForFolder(QWidget* owner, QString& result)
{
    result.clear();
    // A cancelled dialog leaves the result empty.
    result = QFileDialog::getExistingDirectory(owner, QStringLiteral("BrowseFolder"));
}
