#include "Messaging.h"

#include "Folders.h"
#include "MessagingInternal.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QMutexLocker>
#include <QThread>

#include <atomic>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace messaging {

Registry& registry()
{
    static Registry instance;
    return instance;
}

namespace {
std::atomic<uint32_t> g_handleCounter{0};
} // namespace

// pid in the high bits (Linux pids stay below 2^22), a per-process counter in the low ten,
// so two live processes never draw the same number.
uint32_t drawHandle()
{
    for (;;) {
        const uint32_t counter = g_handleCounter.fetch_add(1, std::memory_order_relaxed);
        const uint32_t handle = (uint32_t(::getpid()) << 10) ^ (counter & 0x3FFu);
        if (handle == 0)
            continue;
        QMutexLocker lock(&registry().mutex);
        if (!registry().byHandle.contains(handle))
            return handle;
    }
}

bool isPrivateFolder(const QString& folder)
{
    struct stat st;
    const QByteArray path = QFile::encodeName(folder);
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
        && (st.st_mode & 077) == 0;
}

QString socketPath(const QString& name)
{
    if (!IsValidEndpointTitle(name))
        return {};
    const QString folder = RuntimeFolder();
    if (folder.isEmpty() || !isPrivateFolder(folder))
        return {};
    const QString path = folder + QLatin1Char('/') + name;
    if (size_t(QFile::encodeName(path).size()) >= sizeof(sockaddr_un::sun_path))
        return {};
    return path;
}

} // namespace messaging

namespace {

using messaging::registry;
using messaging::socketPath;

constexpr int kMaxTitleLength = 64;
constexpr int kProbeTimeoutMs = 1000;

int remainingMs(const QDeadlineTimer& deadline)
{
    return int(std::max<qint64>(0, deadline.remainingTime()));
}

MessageEndpoint* localEndpoint(const QString& title, uint32_t handle)
{
    messaging::Registry& r = registry();
    return title.isEmpty() ? r.byHandle.value(handle, nullptr) : r.byTitle.value(title, nullptr);
}

// Connects to a socket of the runtime folder and checks that the listener is this user.
bool connectChecked(QLocalSocket& socket, const QString& path, const QDeadlineTimer& deadline)
{
    socket.connectToServer(path);
    if (socket.state() != QLocalSocket::ConnectedState && !socket.waitForConnected(remainingMs(deadline)))
        return false;
    if (!PeerAllowed(PeerUid(socket.socketDescriptor()), ::getuid())) {
        socket.abort();
        return false;
    }
    return true;
}

// One frame over a fresh connection; for a send, waits for the result.
std::optional<int32_t> transmit(const QString& name, const MessageFrame& frame, int timeoutMs)
{
    const QString path = socketPath(name);
    const QByteArray bytes = EncodeFrame(frame);
    if (path.isEmpty() || bytes.isEmpty())
        return std::nullopt;
    const QDeadlineTimer deadline(std::max(0, timeoutMs));
    QLocalSocket socket;
    if (!connectChecked(socket, path, deadline))
        return std::nullopt;
    if (socket.write(bytes) != bytes.size()) {
        socket.abort();
        return std::nullopt;
    }
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(remainingMs(deadline))) {
            socket.abort();
            return std::nullopt;
        }
    }
    if (!frame.isSend()) {
        socket.disconnectFromServer();
        return 0;
    }
    while (socket.bytesAvailable() < kFrameResultSize) {
        if (!socket.waitForReadyRead(remainingMs(deadline))) {
            socket.abort();
            return std::nullopt;
        }
    }
    const std::optional<int32_t> result = DecodeResult(socket.read(kFrameResultSize));
    socket.abort();
    return result;
}

// The same limit inside this process as on the wire, so a caller cannot depend on a
// message that would fail once the window moves to another program.
bool payloadFits(const MessageFrame& frame)
{
    return frame.payload.size() <= qsizetype(kMaxFramePayload);
}

std::optional<int32_t> sendTo(const QString& title, uint32_t handle, const MessageFrame& frame, int timeoutMs)
{
    if (!payloadFits(frame))
        return std::nullopt;
    MessageEndpoint* local = nullptr;
    {
        QMutexLocker lock(&registry().mutex);
        MessageEndpoint* found = localEndpoint(title, handle);
        // Only an endpoint of the calling thread can be called directly; one of another
        // thread is reached through its socket and served by its own event loop.
        if (found && found->thread() == QThread::currentThread())
            local = found;
    }
    if (local) // lives on this thread, so nothing can delete it before the call
        return local->dispatch(frame.message, frame.wParam, frame.lParam, frame.payload);
    return transmit(title.isEmpty() ? HandleEndpointName(handle) : title, frame, timeoutMs);
}

bool postTo(const QString& title, uint32_t handle, const MessageFrame& frame, int timeoutMs)
{
    if (!payloadFits(frame))
        return false;
    {
        QMutexLocker lock(&registry().mutex);
        if (MessageEndpoint* local = localEndpoint(title, handle)) {
            // Queued to the endpoint's thread; dropped with the endpoint if it goes first.
            QMetaObject::invokeMethod(
                local, [local, frame] { local->dispatch(frame.message, frame.wParam, frame.lParam, frame.payload); },
                Qt::QueuedConnection);
            return true;
        }
    }
    return transmit(title.isEmpty() ? HandleEndpointName(handle) : title, frame, timeoutMs).has_value();
}

MessageFrame makeFrame(int32_t message, int32_t wParam, int32_t lParam, const QByteArray& payload, bool send)
{
    MessageFrame frame;
    frame.message = message;
    frame.wParam = wParam;
    frame.lParam = lParam;
    frame.flags = send ? kFrameFlagSend : 0;
    frame.payload = payload;
    return frame;
}

} // namespace

std::optional<int32_t> SendToWindow(const QString& title, int32_t message, int32_t wParam, int32_t lParam,
                                    const QByteArray& payload, int timeoutMs)
{
    if (title.isEmpty())
        return std::nullopt;
    return sendTo(title, 0, makeFrame(message, wParam, lParam, payload, true), timeoutMs);
}

std::optional<int32_t> SendToHandle(uint32_t handle, int32_t message, int32_t wParam, int32_t lParam,
                                    const QByteArray& payload, int timeoutMs)
{
    if (handle == 0)
        return std::nullopt;
    return sendTo(QString(), handle, makeFrame(message, wParam, lParam, payload, true), timeoutMs);
}

bool PostToWindow(const QString& title, int32_t message, int32_t wParam, int32_t lParam, const QByteArray& payload,
                  int timeoutMs)
{
    if (title.isEmpty())
        return false;
    return postTo(title, 0, makeFrame(message, wParam, lParam, payload, false), timeoutMs);
}

bool PostToHandle(uint32_t handle, int32_t message, int32_t wParam, int32_t lParam, const QByteArray& payload,
                  int timeoutMs)
{
    if (handle == 0)
        return false;
    return postTo(QString(), handle, makeFrame(message, wParam, lParam, payload, false), timeoutMs);
}

bool FindWindowByTitle(const QString& title)
{
    if (title.isEmpty())
        return false;
    {
        QMutexLocker lock(&registry().mutex);
        if (registry().byTitle.contains(title))
            return true;
    }
    const QString path = socketPath(title);
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    const bool found = connectChecked(socket, path, QDeadlineTimer(kProbeTimeoutMs));
    socket.abort();
    return found;
}

QString HandleEndpointName(uint32_t handle)
{
    return QStringLiteral("h-") + QStringLiteral("%1").arg(handle, 8, 16, QLatin1Char('0')).toUpper();
}

bool IsValidEndpointTitle(const QString& title)
{
    if (title.isEmpty() || title.size() > kMaxTitleLength || title == QLatin1String(".")
        || title == QLatin1String(".."))
        return false;
    for (QChar c : title) {
        if (c == QLatin1Char('/') || c.unicode() == 0)
            return false;
    }
    return true;
}

std::optional<uid_t> PeerUid(qintptr socketDescriptor)
{
    if (socketDescriptor < 0)
        return std::nullopt;
    struct ucred credentials {};
    socklen_t size = sizeof(credentials);
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0
        || size != sizeof(credentials))
        return std::nullopt;
    return credentials.uid;
}

bool PeerAllowed(std::optional<uid_t> peerUid, uid_t ownUid)
{
    return peerUid.has_value() && *peerUid == ownUid;
}
