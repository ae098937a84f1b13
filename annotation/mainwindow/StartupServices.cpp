/*
 * Handles work around program start: reading the command line, handing a document to an already
 * running copy through a window message, registering the document type with the desktop and the
 * program with the server, and hosting numbered timers. A hand-over encodes the path and the
 * sender's deadline with EncodeDocumentHandOver, sends it once the receiving window exists, and
 * the receiver decodes and checks it with DecodeDocumentHandOver. TimerHost owns one QTimer per id
 * and reports each timeout to a single handler with that id.
 */
#include "StartupServices.h"

#include "DataStream.h"
#include "Folders.h"
#include "MessageFrame.h"
#include "Messaging.h"
#include "WholeFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cerrno>

CommandLineRequest ParseCommandLine(const QStringList& arguments)
{
    CommandLineRequest request;
    // A pen colour word counts only as the sole argument; the words and colours pair by index.
    if (arguments.size() == 1) {
        const QString& word = arguments.front();
        const uint32_t colours[] = {0xFFFF0000u, 0xFF000000u, 0xFF0000FFu};
        const char* words[] = {"PenRed", "PenBlack", "PenBlue"};
        for (int i = 0; i < 3; ++i)
            if (word == QLatin1String(words[i])) {
                request.kind = CommandLineRequest::PenColour;
                request.pen = Color(colours[i]);
                return request;
            }
    }
    // The first argument ending in ".inkd" wins. The option takes the following argument as the
    // path whatever it looks like, and an argument wrapped in double quotes loses them, so a
    // quoted /d/a.inkd becomes /d/a.inkd.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString path = arguments[i];
        if (path == QLatin1String(kDocumentOption)) {
            // The option as the last argument ends the scan with no document.
            if (i + 1 >= arguments.size())
                break;
            path = arguments[++i];
        } else if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"'))) {
            path = path.mid(1, path.size() - 2);
        }
        // The extension test is case-sensitive, so "A.INKD" is not taken.
        if (path.endsWith(QLatin1String(".inkd"), Qt::CaseSensitive)) {
            request.kind = CommandLineRequest::Document;
            request.path = path;
            return request;
        }
    }
    return request;
}

namespace {

bool HandablePath(const QString& path)
{
    // Only absolute paths within the length limit and without a NUL character may be sent or
    // accepted; sender and receiver apply the same test.
    return !path.isEmpty() && path.size() <= kMaxHandedPathLength && path.startsWith(QLatin1Char('/'))
        && !path.contains(QChar(0));
}

} // namespace

QByteArray EncodeDocumentHandOver(const QString& path, int64_t answerBy)
{
    if (!HandablePath(path))
        return {};
    DataStream ds;
    ds.WriteString(path);
    // The 64-bit deadline goes as two 32-bit words, low first: 0x100000005 is written as 5 then 1.
    ds.WriteDword(uint32_t(uint64_t(answerBy)));
    ds.WriteDword(uint32_t(uint64_t(answerBy) >> 32));
    return ds.ToByteArray();
}

QString DecodeDocumentHandOver(const QByteArray& payload, int64_t* answerBy)
{
    // Larger than any path the sender writes: not read at all.
    if (payload.isEmpty() || payload.size() > 16 + 2 * kMaxHandedPathLength)
        return {};
    DataStream ds(reinterpret_cast<const uint8_t*>(payload.constData()), int(payload.size()));
    QString path;
    uint32_t low = 0, high = 0;
    ds.ReadString(path);
    ds.ReadDword(low);
    ds.ReadDword(high);
    // A read error, trailing bytes or a path failing HandablePath rejects the whole payload;
    // answerBy is written only for a payload that passed.
    if (ds.Failed() || ds.GetPosition() != ds.GetLength() || !HandablePath(path))
        return {};
    if (answerBy)
        *answerBy = int64_t(uint64_t(high) << 32 | low);
    return path;
}

std::optional<int32_t> HandDocumentToWindow(const QString& title, const QString& path, int waitMs, int* noRoom)
{
    if (noRoom)
        *noRoom = 0;
    // A path that may not be sent gives 0 rather than nullopt, unlike a window that never appears
    // or answers.
    if (!HandablePath(path))
        return 0;
    const QDeadlineTimer deadline(waitMs);
    // A silent window may be one that finds no room for its socket: it tries again, and
    // is reached once room is freed, but until then waiting for it only hides why.
    constexpr int kRoomLookMs = 1000;
    // Starts expired so the first pass of the loop already checks why the window is missing, and
    // then again once a second.
    QDeadlineTimer lookForRoom(0);
    while (!FindWindowByTitle(title)) {
        if (lookForRoom.hasExpired()) {
            const int why = EndpointListenError();
            // Out of space or over quota: the caller learns the reason through noRoom instead of
            // waiting out the deadline.
            if (why == ENOSPC || why == EDQUOT) {
                if (noRoom)
                    *noRoom = why;
                return std::nullopt;
            }
            lookForRoom.setRemainingTime(kRoomLookMs);
        }
        if (deadline.hasExpired())
            return std::nullopt;
        QThread::msleep(100);
    }
    // At least a second is given to the send, even when little of waitMs is left after the window
    // appeared.
    const int remaining = int(std::max<qint64>(1000, deadline.remainingTime()));
    // The running program takes the document only while this side still waits, with time
    // left over for the answer to come back: once given up, the user has been told that it
    // was not taken.
    constexpr int kAnswerTravelMs = 500;
    const QByteArray payload = EncodeDocumentHandOver(path, QDeadlineTimer(remaining).deadline());
    // The payload carries the deadline without the travel allowance while the send waits 500 ms
    // longer, so an answer given just before the deadline can still arrive.
    return SendToWindow(title, WM_COPYDATA, 0, kDocumentHandOver, payload, remaining + kAnswerTravelMs);
}

QString DesktopExecLine(const QString& programPath)
{
    // Desktop entry quoting: the path in double quotes with ", `, $ and \ escaped, and
    // every backslash doubled once more for the string value; % doubled for field codes.
    QString quoted;
    for (QChar c : programPath) {
        // A path /a"b$c becomes "/a\\"b\\$c", a backslash becomes four, and a % becomes %% so it
        // is not read as a field code.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
            quoted += QLatin1String("\\\\") + c;
        else if (c == QLatin1Char('\\'))
            quoted += QLatin1String("\\\\\\\\");
        else if (c == QLatin1Char('%'))
            quoted += QLatin1String("%%");
        else
            quoted += c;
    }
    // The option and %f follow the quoted path, so the desktop passes the opened file after the
    // option that ParseCommandLine looks for.
    return QLatin1Char('"') + quoted + QLatin1String("\" ") + QLatin1String(kDocumentOption) + QLatin1String(" %f");
}

namespace {

QString TemplateText(const QString& name, const char* fallback)
{
    QFile file(JoinPath(ProgramFolder(), QStringLiteral("desktop/") + name));
    // A template of 64 KiB or more, or one that cannot be opened, gives way to the built-in text.
    if (file.open(QIODevice::ReadOnly) && file.size() < 65536)
        return QString::fromUtf8(file.readAll());
    return QString::fromUtf8(fallback);
}

bool WriteIfMissing(const QString& path, const QString& text)
{
    // An existing file is never overwritten, and a symbolic link, even a dangling one, is not
    // written through.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return WriteFileWhole(path, text.toUtf8());
}

const char* kMimeFallback =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
    "  <mime-type type=\"application/x-inkd\">\n"
    "    <comment>Tessar Files</comment>\n"
    "    <glob pattern=\"*.inkd\"/>\n"
    "  </mime-type>\n"
    "</mime-info>\n";

const char* kDesktopFallback =
    "[Desktop Entry]\n"
    "Type=Application\n"
    "Name=Inkora\n"
    "Comment=Tessar Files\n"
    "Exec=@EXEC@\n"
    "MimeType=application/x-inkd;\n"
    "NoDisplay=true\n"
    "Terminal=false\n";

} // namespace

int RegisterDocumentType(const QString& programPath, const QString& dataHome)
{
    QString base = dataHome;
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return 0;
    int written = 0;
    const QString mimeFolder = base + QStringLiteral("/mime");
    if (WriteIfMissing(mimeFolder + QStringLiteral("/packages/inkora-inkd.xml"),
                       TemplateText(QStringLiteral("inkora-inkd.xml"), kMimeFallback))) {
        ++written;
        // The database updates run only for the standard location; a caller-given dataHome gets
        // the files alone.
        if (dataHome.isEmpty())
            QProcess::startDetached(QStringLiteral("update-mime-database"), {mimeFolder});
    }
    QString entry = TemplateText(QStringLiteral("inkora.desktop.in"), kDesktopFallback);
    entry.replace(QStringLiteral("@EXEC@"), DesktopExecLine(programPath));
    const QString appFolder = base + QStringLiteral("/applications");
    if (WriteIfMissing(appFolder + QStringLiteral("/inkora.desktop"), entry)) {
        ++written;
        if (dataHome.isEmpty())
            QProcess::startDetached(QStringLiteral("update-desktop-database"), {appFolder});
    }
    // 0 to 2, counting only files written by this call; a second run over the same folder returns
    // 0.
    return written;
}

int RegisterWithServer(uint32_t handle)
{
    const auto answer = SendToWindow(QString::fromLatin1(kServerWindowTitle), WM_SERVER_REGISTER, 102,
                                     int32_t(handle));
    // -1 when the server window gives no answer.
    return answer ? *answer : -1;
}

TimerHost::TimerHost(std::function<void(int)> handler) : m_handler(std::move(handler)) {}

TimerHost::~TimerHost() = default;

void TimerHost::SetTimer(int id, int ms)
{
    // operator[] makes an empty slot for a new id; the timer and its connection are made once, so
    // calling SetTimer again only restarts it with the new period.
    auto& timer = m_timers[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        // The lambda captures this; the timers belong to the host's map and are destroyed with it.
        QObject::connect(timer.get(), &QTimer::timeout, [this, id] {
            if (m_handler)
                m_handler(id);
        });
    }
    // A negative period is taken as 0.
    timer->start(std::max(0, ms));
}

void TimerHost::KillTimer(int id)
{
    auto it = m_timers.find(id);
    // The timer is stopped but kept, so IsActive becomes false and Interval still gives the last
    // period.
    if (it != m_timers.end())
        it->second->stop();
}

bool TimerHost::IsActive(int id) const
{
    auto it = m_timers.find(id);
    return it != m_timers.end() && it->second->isActive();
}

int TimerHost::Interval(int id) const
{
    auto it = m_timers.find(id);
    // -1 for an id that was never set.
    return it == m_timers.end() ? -1 : it->second->interval();
}
