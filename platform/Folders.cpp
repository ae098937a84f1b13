#include "Folders.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <mutex>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex g_mutex;
QString g_programOverride;     // all guarded by g_mutex
QString g_documentsOverride;
QString g_tempOverride;
QString g_tempCached;
QString g_runtimeOverride;
QString g_runtimeCached;

QString withoutTrailingSlash(QString s)
{
    while (s.size() > 1 && s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}

// An existing directory (not a symlink) owned by the user.
bool isOwnDirectory(const QByteArray& path, struct stat& st)
{
    if (::lstat(path.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

QString makePrivateTemp()
{
    const QString base = withoutTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
    const QString preferred = base + QStringLiteral("/velmora-%1").arg(::getuid());
    if (EnsurePrivateFolder(preferred))
        return preferred + QLatin1Char('/');
    // Someone else holds the name (or it is a symlink): take a fresh unique folder.
    QByteArray templ = QFile::encodeName(preferred + QStringLiteral("-XXXXXX"));
    if (::mkdtemp(templ.data()))
        return QFile::decodeName(templ) + QLatin1Char('/');
    return QString();
}

QString makeRuntime()
{
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty()) {
        struct stat st;
        if (isOwnDirectory(xdg, st) && (st.st_mode & 077) == 0) {
            const QString folder = withoutTrailingSlash(QFile::decodeName(xdg)) + QStringLiteral("/velmora");
            if (EnsurePrivateFolder(folder))
                return folder;
        }
    }
    const QString temp = PrivateTempFolder();
    if (temp.isEmpty())
        return QString();
    const QString folder = temp + QStringLiteral("run");
    return EnsurePrivateFolder(folder) ? folder : QString();
}

} // namespace

bool EnsurePrivateFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    if (!isOwnDirectory(path, st))
        return false;
    if ((st.st_mode & 07777) != 0700 && ::chmod(path.constData(), 0700) != 0)
        return false;
    return true;
}

QString ProgramFolder()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_programOverride.isEmpty())
            return g_programOverride;
    }
    if (!QCoreApplication::instance())
        return QString();
    return withoutTrailingSlash(QCoreApplication::applicationDirPath());
}

void SetProgramFolderForTests(const QString& folder)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_programOverride = withoutTrailingSlash(folder);
}

QString DocumentsFolder()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_documentsOverride.isEmpty())
            return g_documentsOverride;
    }
    return withoutTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

void SetDocumentsFolderForTests(const QString& folder)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_documentsOverride = withoutTrailingSlash(folder);
}

QString PrivateTempFolder()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_tempOverride.isEmpty())
        return g_tempOverride;
    if (g_tempCached.isEmpty() || !QFileInfo(g_tempCached).isDir())
        g_tempCached = makePrivateTemp();
    return g_tempCached;
}

void SetPrivateTempFolderForTests(const QString& folder)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_tempOverride = folder.isEmpty() ? QString() : withoutTrailingSlash(folder) + QLatin1Char('/');
    g_tempCached.clear();
}

QString RuntimeFolder()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_runtimeOverride.isEmpty())
            return g_runtimeOverride;
        if (!g_runtimeCached.isEmpty() && QFileInfo(g_runtimeCached).isDir())
            return g_runtimeCached;
    }
    const QString folder = makeRuntime();   // takes the lock itself through PrivateTempFolder
    std::lock_guard<std::mutex> lock(g_mutex);
    g_runtimeCached = folder;
    return folder;
}

void SetRuntimeFolderForTests(const QString& folder)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_runtimeOverride = withoutTrailingSlash(folder);
    g_runtimeCached.clear();
}

QStringList SortedEntries(const QString& folder, const QStringList& nameFilters, QDir::Filters filters)
{
    QDir dir(folder);
    QStringList names = dir.entryList(nameFilters, filters | QDir::NoDotAndDotDot, QDir::Unsorted);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;   // names that differ only in case: a fixed order
    });
    return names;
}

QString JoinPath(QString folder, QString name)
{
    if (folder.isEmpty())
        return name;
    while (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + name;
}

QString PlainFileName(QString storedPath)
{
    const qsizetype cut = std::max(storedPath.lastIndexOf(QLatin1Char('/')), storedPath.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? storedPath : storedPath.mid(cut + 1);
}
