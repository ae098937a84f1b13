#include "Messaging.h"

#include "Folders.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>

#include <atomic>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int kMaxTitleLength = 64;
constexpr int kProbeTimeoutMs = 1000;
constexpr int kListenLockTimeoutMs = 5000;
constexpr int kHandleAttempts = 64;

// Endpoints of this process that listen, so messages between them skip the sockets.
struct Registry {
    QMutex mutex;
    QHash<QString, MessageEndpoint*> byTitle;
    QHash<uint32_t, MessageEndpoint*> byHandle;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

std::atomic<uint32_t> g_handleCounter{0};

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

// Full socket path of an endpoint name, or empty when the name or the folder is unusable.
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

int remainingMs(const QDeadlineTimer& deadline)
{
    return int(std::max<qint64>(0, deadline.remainingTime()));
}

MessageEndpoint* localEndpoint(const QString& title, uint32_t handle)
{
    Registry& r = registry();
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

enum class ListenOutcome { Listening, Taken, Failed };

} // namespace

struct MessageEndpoint::Connection {
    QLocalSocket* socket = nullptr;
    FrameDecoder decoder;
    bool busy = false; // its handler runs; frames that arrive meanwhile wait their turn
};

MessageEndpoint::MessageEndpoint(const QString& title, MessageHandler handler, QObject* parent)
    : QObject(parent), title_(title), handler_(std::move(handler)), handle_(drawHandle())
{
}

MessageEndpoint::~MessageEndpoint()
{
    close();
}

bool MessageEndpoint::isListening() const
{
    return handleServer_ != nullptr;
}

int32_t MessageEndpoint::dispatch(int32_t message, int32_t wParam, int32_t lParam, const QByteArray& payload)
{
    // A copy: the handler may replace or destroy this endpoint while it runs.
    const MessageHandler handler = handler_;
    return handler ? handler(message, wParam, lParam, payload) : 0;
}

namespace {

// Binds server to path unless a live endpoint holds it; a socket whose program died is
// removed first. Called with the folder's listen lock held, so two programs never both
// judge the same socket stale.
ListenOutcome listenAt(QLocalServer* server, const QString& path, QString& error)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat st;
    if (::lstat(encoded.constData(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            error = QStringLiteral("%1 is not a socket").arg(path);
            return ListenOutcome::Failed;
        }
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.state() == QLocalSocket::ConnectedState || probe.waitForConnected(kProbeTimeoutMs)) {
            probe.abort();
            return ListenOutcome::Taken;
        }
        const QLocalSocket::LocalSocketError why = probe.error();
        if (why != QLocalSocket::ConnectionRefusedError && why != QLocalSocket::ServerNotFoundError)
            return ListenOutcome::Taken; // busy rather than dead: never steal it
        ::unlink(encoded.constData());
    }
    if (!server->listen(path)) {
        error = server->errorString();
        return server->serverError() == QAbstractSocket::AddressInUseError ? ListenOutcome::Taken
                                                                             : ListenOutcome::Failed;
    }
    ::chmod(encoded.constData(), 0600);
    return ListenOutcome::Listening;
}

} // namespace

bool MessageEndpoint::listen()
{
    if (isListening())
        return true;
    error_.clear();
    if (!title_.isEmpty() && !IsValidEndpointTitle(title_)) {
        error_ = QStringLiteral("invalid window title");
        return false;
    }
    const QString folder = RuntimeFolder();
    if (folder.isEmpty() || !isPrivateFolder(folder)) {
        error_ = QStringLiteral("no private runtime folder");
        return false;
    }
    QLockFile listenLock(folder + QStringLiteral("/.listen.lock"));
    listenLock.setStaleLockTime(0);
    if (!listenLock.tryLock(kListenLockTimeoutMs)) {
        error_ = QStringLiteral("runtime folder is locked");
        return false;
    }

    auto* titleServer = title_.isEmpty() ? nullptr : new QLocalServer(this);
    if (titleServer) {
        const QString path = socketPath(title_);
        const ListenOutcome outcome = path.isEmpty() ? ListenOutcome::Failed : listenAt(titleServer, path, error_);
        if (outcome != ListenOutcome::Listening) {
            if (outcome == ListenOutcome::Taken)
                error_ = QStringLiteral("a window titled \"%1\" is already there").arg(title_);
            delete titleServer;
            return false;
        }
    }
    auto* handleServer = new QLocalServer(this);
    ListenOutcome outcome = ListenOutcome::Failed;
    for (int attempt = 0; attempt < kHandleAttempts; ++attempt) {
        const QString path = socketPath(HandleEndpointName(handle_));
        outcome = path.isEmpty() ? ListenOutcome::Failed : listenAt(handleServer, path, error_);
        if (outcome != ListenOutcome::Taken)
            break;
        handle_ = drawHandle();
    }
    if (outcome != ListenOutcome::Listening) {
        delete handleServer;
        delete titleServer; // closing removes its socket file
        return false;
    }

    titleServer_ = titleServer;
    handleServer_ = handleServer;
    for (QLocalServer* server : {titleServer_, handleServer_}) {
        if (server)
            connect(server, &QLocalServer::newConnection, this, [this, server] { acceptPending(server); });
    }
    QMutexLocker lock(&registry().mutex);
    if (!title_.isEmpty())
        registry().byTitle.insert(title_, this);
    registry().byHandle.insert(handle_, this);
    return true;
}

void MessageEndpoint::close()
{
    {
        QMutexLocker lock(&registry().mutex);
        Registry& r = registry();
        if (r.byTitle.value(title_, nullptr) == this)
            r.byTitle.remove(title_);
        if (r.byHandle.value(handle_, nullptr) == this)
            r.byHandle.remove(handle_);
    }
    for (QLocalServer* server : {titleServer_, handleServer_}) {
        if (server) {
            server->disconnect(this);
            delete server; // closes it and removes its socket file
        }
    }
    titleServer_ = nullptr;
    handleServer_ = nullptr;
    while (!connections_.empty())
        dropConnection(connections_.front().get());
}

MessageEndpoint::Connection* MessageEndpoint::findConnection(const QLocalSocket* socket) const
{
    for (const auto& connection : connections_) {
        if (connection->socket == socket)
            return connection.get();
    }
    return nullptr;
}

void MessageEndpoint::dropConnection(Connection* connection)
{
    QLocalSocket* socket = connection->socket;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    connections_.remove_if([connection](const std::unique_ptr<Connection>& c) { return c.get() == connection; });
}

void MessageEndpoint::acceptPending(QLocalServer* server)
{
    const uid_t ownUid = ::getuid();
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        socket->setParent(this);
        if (!PeerAllowed(PeerUid(socket->socketDescriptor()), ownUid)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        connections_.push_back(std::move(connection));
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (Connection* c = findConnection(socket))
                readConnection(c);
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            Connection* c = findConnection(socket);
            if (!c)
                return;
            readConnection(c); // posts written just before the close
            c = findConnection(socket);
            if (c && !c->busy)
                dropConnection(c);
        });
    }

    // Every message arrives on a connection of its own. A frame written completely before a
    // later connection was opened is already in its socket, so reading the older
    // connections first keeps one sender's posts in order.
    std::vector<QPointer<QLocalSocket>> inOrder;
    for (const auto& connection : connections_)
        inOrder.emplace_back(connection->socket);
    QPointer<MessageEndpoint> self(this);
    for (const QPointer<QLocalSocket>& socket : inOrder) {
        if (!self)
            return;
        Connection* c = socket ? findConnection(socket) : nullptr;
        if (!c || c->busy)
            continue;
        if (socket->bytesAvailable() == 0)
            socket->waitForReadyRead(0); // takes what the kernel holds, without waiting
        // That may already have run a handler (through readyRead) that closed or
        // destroyed this endpoint.
        if (!self)
            return;
        if (socket && (c = findConnection(socket)) != nullptr)
            readConnection(c);
    }
}

void MessageEndpoint::readConnection(Connection* connection)
{
    if (connection->busy)
        return; // the loop below, further up the stack, picks the bytes up
    QPointer<MessageEndpoint> self(this);
    QPointer<QLocalSocket> socket(connection->socket);
    connection->decoder.append(socket->readAll());
    connection->busy = true;
    for (;;) {
        MessageFrame frame;
        const DecodeStatus status = connection->decoder.next(frame);
        if (status == DecodeStatus::NeedMore)
            break;
        if (status == DecodeStatus::Error) {
            dropConnection(connection); // an oversized or malformed frame ends the connection
            return;
        }
        const int32_t result = dispatch(frame.message, frame.wParam, frame.lParam, frame.payload);
        if (!self || !socket)
            return;
        connection = findConnection(socket);
        if (!connection)
            return; // closed while the handler ran
        if (frame.isSend() && socket->state() == QLocalSocket::ConnectedState) {
            socket->write(EncodeResult(result));
            socket->flush();
        }
        connection->decoder.append(socket->readAll());
    }
    connection->busy = false;
    if (socket->state() == QLocalSocket::UnconnectedState)
        dropConnection(connection);
}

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
