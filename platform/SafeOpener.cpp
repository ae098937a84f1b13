/*
 * Decides whether a target may go to the desktop or be started as a program, returning the reason
 * as text when it may not. CheckOpenTarget sorts a target into an absolute local path, an http or
 * https address, or a file address. Local files pass through CheckLocalFile, which looks at what
 * the path resolves to, its execute bits, its suffix, its first bytes and its MIME types.
 * OpenSafely and StartProgramDetached call the Opener and Starter hooks when tests have set them,
 * and otherwise QDesktopServices and QProcess.
 */
#include "SafeOpener.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>

namespace {

// A function-local static, made on first use; while it is empty OpenSafely uses QDesktopServices
// instead.
std::function<bool(const QUrl&)>& Opener()
{
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

std::function<bool(const QString&)>& Starter()
{
    static std::function<bool(const QString&)> starter;
    return starter;
}

// Kinds of file the desktop would run rather than show.
bool IsProgramMime(const QMimeType& mime)
{
    // Matched with inherits, so a MIME type that derives from any of these also counts as a
    // program.
    static const char* const kinds[] = {
        "application/x-executable", "application/x-pie-executable", "application/x-sharedlib",
        "application/x-shellscript", "application/x-desktop", "application/x-msdownload",
        "application/x-ms-dos-executable", "application/x-msi", "application/x-perl",
        "application/x-python", "text/x-python", "application/x-ruby", "application/x-java-archive",
        "application/vnd.microsoft.portable-executable", "application/x-bat", "application/x-csh",
        "application/x-appimage", "application/vnd.appimage", "application/x-elf",
    };
    for (const char* k : kinds)
        if (mime.inherits(QString::fromLatin1(k)))
            return true;
    return false;
}

QString CheckLocalFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("The file \"%1\" does not exist.").arg(path);
    if (!info.isFile())
        return QStringLiteral("\"%1\" is not a file.").arg(path);
    // The canonical path follows symbolic links, so a link is judged by the file it points to;
    // every check below uses real.
    const QString real = info.canonicalFilePath();
    const QFileInfo target(real);
    if (!target.isFile())
        return QStringLiteral("\"%1\" is not a file.").arg(path);
    // Any single execute bit refuses the file, whether or not the current user could run it.
    if (target.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther))
        return QStringLiteral("\"%1\" is a program and is not opened.").arg(path);
    if (target.suffix().compare(QStringLiteral("desktop"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("\"%1\" is a program and is not opened.").arg(path);
    QFile f(real);
    // A file that cannot be read skips the "#!" check and is judged by its MIME types alone.
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray head = f.read(2);
        if (head == "#!")
            return QStringLiteral("\"%1\" is a program and is not opened.").arg(path);
    }
    const QMimeDatabase db;
    // Both the guess from the name and the guess from the content are tried, so a script renamed
    // to another suffix is still caught.
    if (IsProgramMime(db.mimeTypeForFile(real)) || IsProgramMime(db.mimeTypeForFile(real, QMimeDatabase::MatchContent)))
        return QStringLiteral("\"%1\" is a program and is not opened.").arg(path);
    return QString();
}

} // namespace

QString CheckOpenTarget(const QString& target, QUrl* url)
{
    // A leading space sends " /x" to the URL branch; trimmed to "/x" it has no scheme and is
    // refused there.
    if (target.trimmed().isEmpty())
        return QStringLiteral("Nothing to open.");
    // A local path (absolute) is a file; anything with a scheme is a URL.
    if (target.startsWith(QLatin1Char('/'))) {
        const QString why = CheckLocalFile(target);
        if (why.isEmpty() && url)
            *url = QUrl::fromLocalFile(target);
        return why;
    }
    // In strict mode a malformed address is marked invalid rather than corrected, so the check
    // below refuses it.
    const QUrl parsed(target.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || scheme.isEmpty())
        return QStringLiteral("\"%1\" is no address that can be opened.").arg(target);
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (parsed.host().isEmpty())
            return QStringLiteral("\"%1\" is no address that can be opened.").arg(target);
        if (url)
            *url = parsed;
        return QString();
    }
    if (scheme == QLatin1String("file")) {
        // An empty host or "localhost" counts as this computer.
        if (!parsed.host().isEmpty() && parsed.host() != QLatin1String("localhost"))
            return QStringLiteral("\"%1\" lies on another computer and is not opened.").arg(target);
        const QString local = parsed.toLocalFile();
        const QString why = CheckLocalFile(local);
        // The URL is rebuilt from the local path, so any query or fragment of the given address is
        // dropped.
        if (why.isEmpty() && url)
            *url = QUrl::fromLocalFile(local);
        return why;
    }
    // Every other scheme is refused, named in lower case.
    return QStringLiteral("Addresses of the kind \"%1\" are not opened.").arg(scheme);
}

bool OpenSafely(const QString& target, QString* error)
{
    QUrl url;
    const QString why = CheckOpenTarget(target, &url);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    // A refusal keeps the reason from the check; "could not be opened" is set only when the opener
    // itself returns false.
    const bool ok = Opener() ? Opener()(url) : QDesktopServices::openUrl(url);
    if (!ok && error)
        *error = QStringLiteral("\"%1\" could not be opened.").arg(target);
    return ok;
}

void SetDesktopOpenerForTests(std::function<bool(const QUrl&)> opener)
{
    Opener() = std::move(opener);
}

bool StartProgramDetached(const QString& program, QString* error)
{
    const QFileInfo info(program);
    // isFile and isExecutable follow links, while absoluteFilePath keeps the name as given rather
    // than the link's target.
    if (!info.isFile() || !info.isExecutable()) {
        if (error)
            *error = QStringLiteral("\"%1\" is no program that can be started.").arg(program);
        return false;
    }
    const QString path = info.absoluteFilePath();
    const bool ok = Starter() ? Starter()(path) : QProcess::startDetached(path, QStringList());
    if (!ok && error)
        *error = QStringLiteral("\"%1\" could not be started.").arg(program);
    return ok;
}

void SetProgramStarterForTests(std::function<bool(const QString&)> starter)
{
    Starter() = std::move(starter);
}
