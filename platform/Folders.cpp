/*
 * Finds and makes the per-user folders the program works in, and clears away folders that ended
 * processes left behind. The temporary and runtime folders come from $XDG_RUNTIME_DIR when it is
 * the user's own folder closed to everyone else, else from a subfolder of the cache base. Every
 * folder level is checked to be the user's own and not writable by others, and each leaf folder is
 * forced to mode 0700. Each public getter returns its test override first; the temporary and
 * runtime results are cached and made again once the cached path is no longer a directory. An
 * empty string means the folder could not be had.
 */
#include "Folders.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <limits>
#include <mutex>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// RuntimeFolder releases this lock while it makes the folder, so two threads may both make it;
// mkdir tolerates EEXIST, and the last result stored wins.
std::mutex g_mutex;
QString g_programOverride;     // all guarded by g_mutex
QString g_documentsOverride;
QString g_tempOverride;
// Holds the folder with its trailing slash, as PrivateTempFolder returns it.
QString g_tempCached;
QString g_runtimeOverride;
QString g_runtimeCached;
QString g_stateHomeOverride;

QString withoutTrailingSlash(QString s)
{
    // Keeps a lone root: "///" becomes "/", not an empty string.
    while (s.size() > 1 && s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}

// An existing directory (not a symlink) owned by the user.
bool isOwnDirectory(const QByteArray& path, struct stat& st)
{
    // lstat, so a symlink to a directory fails the S_ISDIR test.
    if (::lstat(path.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

QString homeFolder()
{
    const QByteArray home = qgetenv("HOME");
    // A relative or empty HOME is ignored in favour of the password entry.
    if (!home.isEmpty() && home.startsWith('/'))
        return withoutTrailingSlash(QFile::decodeName(home));
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return withoutTrailingSlash(QFile::decodeName(QByteArray(pw->pw_dir)));
    return QString();
}

// An XDG base folder: the variable when it holds an absolute path, else the home's
// default; empty without a home.
QString xdgBase(const char* variable, const char* homeDefault)
{
    const QByteArray value = qgetenv(variable);
    // A relative value falls back too: XDG_CACHE_HOME="cache" gives $HOME/.cache.
    if (value.startsWith('/'))
        return withoutTrailingSlash(QFile::decodeName(value));
    const QString home = homeFolder();
    return home.isEmpty() ? QString() : home + QLatin1Char('/') + QLatin1String(homeDefault);
}

// Makes a missing folder and its missing parents (new ones with mode 0700); then accepts
// it only when it is a folder of the user that no one else may write into.
bool ensureUserBase(const QString& base)
{
    if (base.isEmpty() || !base.startsWith(QLatin1Char('/')))
        return false;
    const QByteArray path = QFile::encodeName(base);
    struct stat st;
    // stat follows links here, so a base reached through a symlink is accepted when its target
    // passes the checks below.
    if (::stat(path.constData(), &st) != 0) {
        const QString parent = QFileInfo(base).path();
        // Reaching "/" ends the climb; an existing parent must itself pass the ownership and write
        // checks, so a missing base under a folder owned by someone else fails.
        if (parent == base || !ensureUserBase(parent))
            return false;
        // EEXIST is tolerated when another process made the folder between the stat and the mkdir.
        if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        if (::stat(path.constData(), &st) != 0)
            return false;
    }
    // Only group and other write bits are refused here; a readable base such as 0755 passes.
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 022) == 0;
}

// $XDG_CACHE_HOME/velmora, private; empty when it cannot be made.
QString cacheFolder()
{
    const QString base = xdgBase("XDG_CACHE_HOME", ".cache");
    if (!ensureUserBase(base))
        return QString();
    const QString folder = base + QStringLiteral("/velmora");
    return EnsurePrivateFolder(folder) ? folder : QString();
}

// $XDG_RUNTIME_DIR/velmora when $XDG_RUNTIME_DIR is the user's own private folder.
QString xdgRuntimeFolder()
{
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.startsWith('/'))
        return QString();
    struct stat st;
    // Stricter than a base: any group or other bit (077) refuses the runtime folder.
    if (!isOwnDirectory(xdg, st) || (st.st_mode & 077) != 0)
        return QString();
    const QString folder = withoutTrailingSlash(QFile::decodeName(xdg)) + QStringLiteral("/velmora");
    return EnsurePrivateFolder(folder) ? folder : QString();
}

// A private subfolder of the runtime folder, else of the cache folder.
QString perUserFolder(const char* name, bool inRuntime)
{
    // The runtime case returns the program's runtime folder itself, while the other case makes a
    // named subfolder inside it; both fall back to cache/name.
    if (inRuntime) {
        const QString runtime = xdgRuntimeFolder();
        if (!runtime.isEmpty())
            return runtime;
    } else if (const QString runtime = xdgRuntimeFolder(); !runtime.isEmpty()) {
        // Emptied when the user's last session ends, as a temporary folder should be.
        const QString folder = runtime + QLatin1Char('/') + QLatin1String(name);
        return EnsurePrivateFolder(folder) ? folder : QString();
    }
    const QString cache = cacheFolder();
    if (cache.isEmpty())
        return QString();
    const QString folder = cache + QLatin1Char('/') + QLatin1String(name);
    return EnsurePrivateFolder(folder) ? folder : QString();
}

QString makePrivateTemp()
{
    const QString folder = perUserFolder("tmp", false);
    // For example ".../tmp/"; an empty result stays empty, never a bare "/".
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/');
}

QString makeRuntime()
{
    return perUserFolder("run", true);
}

} // namespace

bool EnsurePrivateFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(folder);
    // mkdir's mode is cut by the umask, which is why the exact mode is set below.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    if (!isOwnDirectory(path, st))
        return false;
    // The mask takes in setuid, setgid and sticky bits, so 0755 or 01700 is set to 0700; a failed
    // chmod refuses the folder.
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
    // Without an application object there is no directory to ask for.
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
    // Made again when the folder has vanished, for example a runtime folder emptied at the end of
    // the last session.
    if (g_tempCached.isEmpty() || !QFileInfo(g_tempCached).isDir())
        g_tempCached = makePrivateTemp();
    return g_tempCached;
}

void SetPrivateTempFolderForTests(const QString& folder)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Stored with a trailing slash to match the getter's form; the cache is cleared so that
    // removing the override makes a fresh folder.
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
    const QString folder = makeRuntime();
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

QString UserStateFolder(const QString& program)
{
    // The name must be one path component that is not hidden; "." and ".." fall under the dot
    // rule.
    if (program.isEmpty() || program.contains(QLatin1Char('/')) || program.startsWith(QLatin1Char('.')))
        return QString();
    QString base;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        base = g_stateHomeOverride;
    }
    if (base.isEmpty())
        base = xdgBase("XDG_STATE_HOME", ".local/state");
    if (!ensureUserBase(base))
        return QString();
    const QString folder = base + QLatin1Char('/') + program;
    return EnsurePrivateFolder(folder) ? folder : QString();
}

void SetStateHomeForTests(const QString& folder)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_stateHomeOverride = withoutTrailingSlash(folder);
}

bool RemoveFolderTree(const QString& folder)
{
    if (folder.isEmpty())
        return true;
    const QFileInfo info(folder);
    // Checked before exists(), which follows links: a dangling link would look missing and stay.
    if (info.isSymLink())
        return QFile::remove(folder);
    if (!info.exists())
        return true;
    // Entries that are symlinks are removed themselves, never what they point to.
    QDir(folder).removeRecursively();
    // Success is judged by the folder being gone, not by what removeRecursively reports.
    return !QFileInfo::exists(folder);
}

QString ProcessFolderPrefix(const QString& prefix)
{
    // For example, prefix "job-" in process 4321 gives "job-4321-".
    return prefix + QString::number(qint64(::getpid())) + QLatin1Char('-');
}

namespace {

// The process id a per-process folder name carries, or 0 when the name has none.
pid_t processOfFolder(QStringView name, QStringView prefix)
{
    if (!name.startsWith(prefix))
        return 0;
    const QStringView rest = name.mid(prefix.size());
    const qsizetype dash = rest.indexOf(QLatin1Char('-'));
    // "job-4321-x" with prefix "job-" has its dash at 4; no digits or more than ten digits gives
    // 0.
    if (dash <= 0 || dash > 10)
        return 0;
    qint64 pid = 0;
    for (QChar c : rest.left(dash)) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        pid = pid * 10 + (c.unicode() - '0');
    }
    // Ten digits fit in qint64, so the range check against pid_t cannot overflow first.
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() ? pid_t(pid) : 0;
}

// Only a process that is certainly gone counts as ended: one of another user (EPERM) or
// a zombie not reaped yet still runs as far as its folders are concerned.
bool processEnded(pid_t pid)
{
    // Signal 0 only probes; nothing is sent.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

int RemoveFoldersOfEndedProcesses(const QString& folder, const QString& prefix)
{
    if (folder.isEmpty() || prefix.isEmpty())
        return 0;
    const pid_t self = ::getpid();
    int removed = 0;
    // Hidden and System take in dot names and sockets, so every name matching prefix* is seen.
    const QStringList names =
        QDir(folder).entryList({prefix + QLatin1Char('*')}, QDir::AllEntries | QDir::Hidden | QDir::System
                                                                | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : names) {
        const pid_t pid = processOfFolder(name, prefix);
        // The process's own folders are never removed, even if its id appears in them.
        if (pid == 0 || pid == self || !processEnded(pid))
            continue;
        const QString path = JoinPath(folder, name);
        struct stat st;
        // A file or symlink carrying the name is left alone; only the user's own real directory
        // goes.
        if (!isOwnDirectory(QFile::encodeName(path), st))
            continue;
        if (RemoveFolderTree(path))
            ++removed;
    }
    return removed;
}

QStringList SortedEntries(const QString& folder, const QStringList& nameFilters, QDir::Filters filters)
{
    QDir dir(folder);
    QStringList names = dir.entryList(nameFilters, filters | QDir::NoDotAndDotDot, QDir::Unsorted);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        // "a" and "A" compare equal without case, then "A" comes first by code unit, so the order
        // does not depend on the listing.
        return c != 0 ? c < 0 : a < b;   // names that differ only in case: a fixed order
    });
    return names;
}

QString JoinPath(QString folder, QString name)
{
    // With no folder the name is returned as it is, leading slashes included.
    if (folder.isEmpty())
        return name;
    // JoinPath("/tmp", "//x") gives "/tmp/x".
    while (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + name;
}

QString PlainFileName(QString storedPath)
{
    // Either separator counts: "C:\\dir\\f.txt" gives "f.txt"; a name with no separator is
    // returned whole.
    const qsizetype cut = std::max(storedPath.lastIndexOf(QLatin1Char('/')), storedPath.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? storedPath : storedPath.mid(cut + 1);
}
