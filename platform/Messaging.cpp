/*
 * Carries window-style messages between endpoints, either directly inside this process or over
 * Unix stream sockets in a private per-user runtime folder. The public Send and Post functions
 * build a MessageFrame and pass it to sendTo or postTo, which look the target up by title or by
 * handle in the shared registry under its mutex. A send to an endpoint on the calling thread is
 * dispatched at once, and a post to any local endpoint is queued to that endpoint's thread.
 * Otherwise transmit opens a fresh connection, checks that the peer is the same user, writes the
 * frame and, for a send, reads the four-byte result. LocalConnection's connect, write and read
 * share one deadline.
 */
#include "Messaging.h"

#include "Folders.h"
#include "MessagingInternal.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QMutexLocker>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace messaging {

// The function-local static is built on first use and shared by every caller in the process; the
// lookups shown here hold its mutex.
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
        // Only distinct values matter, so the counter needs no ordering. The low ten bits repeat
        // every 1024 draws, so the registry check below rejects a number still in use. E.g. pid
        // 1234 and counter 5 give (1234 << 10) ^ 5 = 1263621.
        const uint32_t counter = g_handleCounter.fetch_add(1, std::memory_order_relaxed);
        const uint32_t handle = (uint32_t(::getpid()) << 10) ^ (counter & 0x3FFu);
        // Zero is skipped because SendToHandle and PostToHandle reject handle 0.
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
    // lstat does not follow links, so a symlink in place of the folder fails S_ISDIR. The folder
    // must also belong to the real uid and have the group and other bits (077) clear.
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
        && (st.st_mode & 077) == 0;
}

QString socketPath(const QString& name)
{
    // The title becomes a file name, so the bans on '/', NUL, '.' and '..' keep the path inside
    // the folder.
    if (!IsValidEndpointTitle(name))
        return {};
    const QString folder = RuntimeFolder();
    if (folder.isEmpty() || !isPrivateFolder(folder))
        return {};
    const QString path = folder + QLatin1Char('/') + name;
    // sun_path needs room for a terminating NUL, hence >=; with Linux's 108-byte sun_path, a
    // 108-byte path is refused.
    if (size_t(QFile::encodeName(path).size()) >= sizeof(sockaddr_un::sun_path))
        return {};
    return path;
}

void LocalConnection::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    // Resetting to -1 makes a second Close harmless and ends the loops of WriteAll and
    // ReadExactly.
    fd_ = -1;
}

bool LocalConnection::Wait(short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd p{fd_, events, 0};
        // Negative or expired remaining times become 0, a single non-blocking check, and the upper
        // clamp keeps the value within poll's int.
        const int ms = int(std::min<qint64>(std::max<qint64>(0, deadline.remainingTime()), 1 << 30));
        const int n = ::poll(&p, 1, ms);
        if (n > 0)
            return true;   // ready, or an error the next call reports
        // On EINTR the loop retries with the time recomputed from the deadline; a timeout or any
        // other error reports not ready.
        if (n == 0 || errno != EINTR)
            return false;
    }
}

LocalConnection::Outcome LocalConnection::Connect(const QString& path, const QDeadlineTimer& deadline)
{
    // Any earlier descriptor is closed first, so one LocalConnection holds at most one socket.
    Close();
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // addr was zero-filled, so a path that leaves room for the NUL stays terminated after the
    // copy.
    if (encoded.isEmpty() || size_t(encoded.size()) >= sizeof addr.sun_path)
        return Outcome::Failed;
    std::memcpy(addr.sun_path, encoded.constData(), size_t(encoded.size()));
    // The socket is non-blocking, so connect and later I/O return EAGAIN or EINPROGRESS rather
    // than blocking past the deadline; SOCK_CLOEXEC keeps it out of child processes.
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return Outcome::Failed;
    for (;;) {
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0)
            return Outcome::Connected;
        const int why = errno;
        if (why == EINTR)
            continue;
        // A missing socket file or one with nobody listening is reported as NoListener, not
        // Failed.
        if (why == ECONNREFUSED || why == ENOENT) {
            Close();
            return Outcome::NoListener;
        }
        if (why == EAGAIN && !deadline.hasExpired()) {
            // The listener's queue is full: it is alive, and may take us in a moment.
            ::poll(nullptr, 0, int(std::min<qint64>(10, std::max<qint64>(1, deadline.remainingTime()))));
            continue;
        }
        // A connect still in progress is finished by waiting for writability and then reading
        // SO_ERROR.
        if (why == EINPROGRESS && Wait(POLLOUT, deadline)) {
            int error = 0;
            socklen_t size = sizeof error;
            if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)
                return Outcome::Connected;
            Close();
            return error == ECONNREFUSED || error == ENOENT ? Outcome::NoListener : Outcome::Failed;
        }
        Close();
        return Outcome::Failed;
    }
}

bool LocalConnection::WriteAll(const QByteArray& bytes, const QDeadlineTimer& deadline)
{
    qsizetype done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error, which reaches the last branch,
        // instead of a SIGPIPE.
        const ssize_t n = ::send(fd_, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Every wait uses the same deadline, so it bounds the whole write rather than each
            // chunk.
            if (!Wait(POLLOUT, deadline))
                return false;
        } else {
            return false;
        }
    }
    return fd_ >= 0;
}

bool LocalConnection::ReadExactly(char* into, qsizetype size, const QDeadlineTimer& deadline)
{
    qsizetype done = 0;
    while (fd_ >= 0 && done < size) {
        // recv returning 0 means the peer closed before size bytes arrived.
        const ssize_t n = ::recv(fd_, into + done, size_t(size - done), 0);
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!Wait(POLLIN, deadline))
                return false;
        } else {
            return false;   // the peer's end, or an error
        }
    }
    return fd_ >= 0;
}

} // namespace messaging

namespace {

using messaging::registry;
using messaging::socketPath;

constexpr int kMaxTitleLength = 64;
constexpr int kProbeTimeoutMs = 1000;

MessageEndpoint* localEndpoint(const QString& title, uint32_t handle)
{
    messaging::Registry& r = registry();
    // An empty title means a lookup by handle; callers must hold registry().mutex.
    return title.isEmpty() ? r.byHandle.value(handle, nullptr) : r.byTitle.value(title, nullptr);
}

// Connects to a socket of the runtime folder and checks that the listener is this user.
bool connectChecked(messaging::LocalConnection& socket, const QString& path, const QDeadlineTimer& deadline)
{
    if (socket.Connect(path, deadline) != messaging::LocalConnection::Outcome::Connected)
        return false;
    // SO_PEERCRED needs a connected socket, so the uid is checked after connecting, and a listener
    // of another user is dropped.
    if (!PeerAllowed(PeerUid(socket.Descriptor()), ::getuid())) {
        socket.Close();
        return false;
    }
    return true;
}

// One frame over a fresh connection; for a send, waits for the result.
std::optional<int32_t> transmit(const QString& name, const MessageFrame& frame, int timeoutMs)
{
    const QString path = socketPath(name);
    const QByteArray bytes = EncodeFrame(frame);
    // An invalid title, an unsafe runtime folder, an over-long path or an oversize payload all end
    // here without a result.
    if (path.isEmpty() || bytes.isEmpty())
        return std::nullopt;
    // One deadline covers the connect, the write and the answer; a negative timeout becomes 0.
    const QDeadlineTimer deadline(std::max(0, timeoutMs));
    messaging::LocalConnection socket;
    if (!connectChecked(socket, path, deadline))
        return std::nullopt;
    if (!socket.WriteAll(bytes, deadline))
        return std::nullopt;
    // A post counts as delivered once written, and gives 0 without reading an answer.
    if (!frame.isSend())
        return 0;
    QByteArray answer(kFrameResultSize, Qt::Uninitialized);
    if (!socket.ReadExactly(answer.data(), answer.size(), deadline))
        return std::nullopt;
    // answer always holds exactly kFrameResultSize bytes here, so DecodeResult yields a value.
    return DecodeResult(answer);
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
    // A target without a title is reached through the socket named by HandleEndpointName.
    return transmit(title.isEmpty() ? HandleEndpointName(handle) : title, frame, timeoutMs);
}

bool postTo(const QString& title, uint32_t handle, const MessageFrame& frame, int timeoutMs)
{
    if (!payloadFits(frame))
        return false;
    {
        QMutexLocker lock(&registry().mutex);
        // The lambda keeps its own copy of frame, so the caller's payload may change after return.
        if (MessageEndpoint* local = localEndpoint(title, handle)) {
            // Queued to the endpoint's thread; dropped with the endpoint if it goes first.
            QMetaObject::invokeMethod(
                local, [local, frame] { local->dispatch(frame.message, frame.wParam, frame.lParam, frame.payload); },
                Qt::QueuedConnection);
            return true;
        }
    }
    // has_value maps the 0 returned for a written post to true, and a failed transmit to false.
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
    // An empty title is refused here because sendTo reads an empty title as a lookup by handle.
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
        // Local endpoints are found without touching the runtime folder.
        if (registry().byTitle.contains(title))
            return true;
    }
    const QString path = socketPath(title);
    if (path.isEmpty())
        return false;
    messaging::LocalConnection socket;
    // A probe only: a checked connect within kProbeTimeoutMs means a listener of this user exists.
    return connectChecked(socket, path, QDeadlineTimer(kProbeTimeoutMs));
}

QString HandleEndpointName(uint32_t handle)
{
    // E.g. handle 0x1A2B gives "h-00001A2B": eight hex digits, zero-padded, with only the number
    // upper-cased.
    return QStringLiteral("h-") + QStringLiteral("%1").arg(handle, 8, 16, QLatin1Char('0')).toUpper();
}

bool IsValidEndpointTitle(const QString& title)
{
    // The length limit counts UTF-16 units, at most 64.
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
    // A reply of an unexpected size counts as a failure, like a failed call.
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0
        || size != sizeof(credentials))
        return std::nullopt;
    return credentials.uid;
}

bool PeerAllowed(std::optional<uid_t> peerUid, uid_t ownUid)
{
    // A missing uid, e.g. from a failed getsockopt, is never allowed.
    return peerUid.has_value() && *peerUid == ownUid;
}
