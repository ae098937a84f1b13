// The listening side of the messaging layer.
//
// One epoll set per endpoint holds its two listening sockets and its connections, watched
// by one notifier: whatever many connections are open, each event costs only the sockets
// that are ready. Posts of one sender arrive on connections of their own, one after the
// other; connections are numbered as they are accepted and the ready ones are read in that
// order, and a connection is read no earlier than the round after its acceptance, when
// every frame written before it was opened is visible too. So one sender's posts keep
// their order.

#include "Messaging.h"

#include "Clock.h"
#include "Folders.h"
#include "MessagingInternal.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QPointer>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using messaging::registry;
using messaging::socketPath;

namespace {

constexpr int kProbeTimeoutMs = 1000;
constexpr int kListenLockTimeoutMs = 5000;
// A failure that may pass is tried again this often, then without waiting for the lock:
// the thread that tries is a window's.
constexpr int kRetryMs = 2000;
constexpr int kHandleAttempts = 64;
constexpr int kListenBacklog = 128;
// Rounds of one wake-up; more work waits for the next turn of the event loop, so a flood
// never keeps the thread from its other events.
constexpr int kRoundsPerWakeUp = 64;
constexpr int kMaxEvents = 256;
constexpr qsizetype kReadChunk = 64 * 1024;
constexpr uint64_t kTitleListenerId = 0;
constexpr uint64_t kHandleListenerId = 1;

enum class ListenOutcome { Listening, Taken, Failed };

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

QString withReason(const QString& text, int reason)
{
    return text + QStringLiteral(": ") + QString::fromLocal8Bit(::strerror(reason));
}

// Reasons a listen fails for that go away by themselves: room or descriptors freed, a
// program done with the folder's lock.
bool mayPass(int reason)
{
    return reason == ENOSPC || reason == EDQUOT || reason == ENOMEM || reason == ENOBUFS || reason == EMFILE
        || reason == ENFILE || reason == EWOULDBLOCK;
}

// Waits for an exclusive flock on fd until deadline: 0, or the reason (EWOULDBLOCK: held
// by another program all along).
int waitForFlock(int fd, const QDeadlineTimer& deadline)
{
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int reason = errno;
        if (reason != EWOULDBLOCK && reason != EINTR)
            return reason;
        if (reason == EWOULDBLOCK && deadline.hasExpired())
            return EWOULDBLOCK;
        if (reason == EWOULDBLOCK)
            ::poll(nullptr, 0, 10);
    }
    return 0;
}

// The runtime folder's listen lock: a flock on the folder itself. The system lets go of it
// when its holder ends, so a killed program leaves nothing to take over, and it needs no
// room at all, so it is had on a full disk too, where the dead sockets it lets this
// program remove give back the room a new socket takes. Older programs lock the file
// ".listen.lock" there with QLockFile, which holds a flock on it: that lock is taken too
// where the file can be made, and the file goes as the lock is let go. Where it cannot
// be made for want of room, no older program can make it either; and a socket that finds
// no room takes the file's place (giveWay), since the sockets come first.
class ListenLock {
public:
    ListenLock() = default;
    ListenLock(const ListenLock&) = delete;
    ListenLock& operator=(const ListenLock&) = delete;
    ~ListenLock()
    {
        giveWay();
        closeFd(folderFd_);
    }

    // Lets go of the lock file, so that its inode goes to a socket: false when there is none.
    bool giveWay()
    {
        if (fileFd_ < 0)
            return false;
        ::unlink(path_.constData());
        closeFd(fileFd_);
        return true;
    }

    // 0 once held, else the reason (EWOULDBLOCK: another program held it until deadline).
    int acquire(const QString& folder, const QDeadlineTimer& deadline, QString& error)
    {
        folderFd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        int reason = folderFd_ < 0 ? errno : waitForFlock(folderFd_, deadline);
        if (reason == 0) {
            const QString path = folder + QStringLiteral("/.listen.lock");
            reason = lockFile(path, deadline, error);
            if (reason == ENOSPC || reason == EDQUOT) {
                error.clear();
                reason = 0;
            }
        } else if (reason == EWOULDBLOCK) {
            error = QStringLiteral("another program makes its socket in %1").arg(folder);
        } else {
            error = withReason(QStringLiteral("cannot lock %1").arg(folder), reason);
        }
        return reason;
    }

private:
    int lockFile(const QString& path, const QDeadlineTimer& deadline, QString& error)
    {
        path_ = QFile::encodeName(path);
        for (;;) {
            // Never through a link, and never waiting on a pipe.
            int fd = ::open(path_.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
            const int why = fd < 0 ? errno : 0;
            if (why == EINTR)
                continue;
            struct stat own {};
            if (fd >= 0 && (::fstat(fd, &own) != 0 || !S_ISREG(own.st_mode)))
                closeFd(fd);
            if (fd < 0 && why != 0 && why != ELOOP && why != ENXIO) {
                error = why == EISDIR ? QStringLiteral("%1 is a folder, not a lock file").arg(path)
                                      : withReason(QStringLiteral("cannot make %1").arg(path), why);
                return why;
            }
            if (fd < 0) {
                // A link, a socket or a pipe: in the private folder, nobody else's, and no lock.
                if (::unlink(path_.constData()) != 0 && errno != ENOENT) {
                    const int reason = errno;
                    error = withReason(QStringLiteral("cannot remove %1").arg(path), reason);
                    return reason;
                }
                continue;
            }
            if (const int reason = waitForFlock(fd, deadline); reason != 0) {
                closeFd(fd);
                error = reason == EWOULDBLOCK ? QStringLiteral("another program holds %1").arg(path)
                                              : withReason(QStringLiteral("cannot lock %1").arg(path), reason);
                return reason;
            }
            // The holder before removed the file as it let go: this lock is on a file gone.
            struct stat there {};
            if (::lstat(path_.constData(), &there) != 0 || there.st_ino != own.st_ino || there.st_dev != own.st_dev) {
                closeFd(fd);
                continue;
            }
            fileFd_ = fd;
            return 0;
        }
    }

    QByteArray path_;
    int folderFd_ = -1;
    int fileFd_ = -1;
};

// Binds a listening socket at path unless a live endpoint holds it. A socket whose program
// died is removed first, and so is anything else but a folder found there (a file, a pipe,
// a link, never followed): the path is in the user's private folder, where nobody else can
// have put it. Called with the folder's listen lock held, so two programs never both judge
// the same socket stale. None of it needs room on a full disk but an inode for the socket.
ListenOutcome listenAt(const QString& path, int& fd, ino_t& inode, QString& error, int& reason)
{
    const QByteArray encoded = QFile::encodeName(path);
    // The system's reason, also kept for the caller.
    auto failed = [&](const QString& text, int why) {
        reason = why;
        error = text.isEmpty() ? QString::fromLocal8Bit(::strerror(why)) : withReason(text, why);
        return ListenOutcome::Failed;
    };
    struct stat st;
    if (::lstat(encoded.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            // It may hold the user's files.
            error = QStringLiteral("%1 is a folder, not a socket").arg(path);
            return ListenOutcome::Failed;
        }
        if (S_ISSOCK(st.st_mode)) {
            messaging::LocalConnection probe;
            // Connected, or busy rather than dead: never steal it.
            if (probe.Connect(path, QDeadlineTimer(kProbeTimeoutMs)) != messaging::LocalConnection::Outcome::NoListener)
                return ListenOutcome::Taken;
        }
        if (::unlink(encoded.constData()) != 0 && errno != ENOENT)
            return failed(QStringLiteral("cannot remove %1").arg(path), errno);
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (size_t(encoded.size()) >= sizeof addr.sun_path) {
        error = QStringLiteral("socket path too long");
        return ListenOutcome::Failed;
    }
    std::copy(encoded.begin(), encoded.end(), addr.sun_path);
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return failed({}, errno);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        const int why = errno;
        closeFd(fd);
        if (why == EADDRINUSE) {
            error = QString::fromLocal8Bit(::strerror(why));
            return ListenOutcome::Taken;
        }
        return failed(QStringLiteral("cannot make %1").arg(path), why);
    }
    ::chmod(encoded.constData(), 0600);
    if (::listen(fd, kListenBacklog) != 0 || ::lstat(encoded.constData(), &st) != 0) {
        const int why = errno;
        closeFd(fd);
        ::unlink(encoded.constData());
        return failed({}, why);
    }
    inode = st.st_ino;
    return ListenOutcome::Listening;
}

// Removes the handle sockets of windows that ended without closing them (killed): no
// window ever draws their numbers again, so nobody else would, and on a full disk each
// holds an inode that a new socket needs. Called with the folder's listen lock held, as
// every socket is made, so a socket not listening yet is never among them.
void removeDeadHandleSockets(const QString& folder)
{
    static const QRegularExpression handleName(QStringLiteral("^h-[0-9A-F]{8}$"));
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        if (!handleName.match(name).hasMatch())
            continue;
        const QString path = dir.filePath(name);
        const QByteArray encoded = QFile::encodeName(path);
        struct stat st;
        if (::lstat(encoded.constData(), &st) != 0 || !S_ISSOCK(st.st_mode))
            continue;
        messaging::LocalConnection probe;
        // Refused at once: nobody listens. A full queue is a live window; never waited for.
        if (probe.Connect(path, QDeadlineTimer(0)) == messaging::LocalConnection::Outcome::NoListener)
            ::unlink(encoded.constData());
    }
}

} // namespace

struct MessageEndpoint::Listener {
    int fd = -1;
    QString path;
    ino_t inode = 0;

    ~Listener()
    {
        // Removes the socket file only while it is still ours.
        struct stat st;
        const QByteArray encoded = QFile::encodeName(path);
        if (fd >= 0 && ::lstat(encoded.constData(), &st) == 0 && st.st_ino == inode)
            ::unlink(encoded.constData());
        closeFd(fd);
    }
};

struct MessageEndpoint::Connection {
    uint64_t id = 0;
    int fd = -1;
    FrameDecoder decoder;
    QByteArray answers;        // results the peer has not taken yet
    qsizetype counted = 0;     // what of this connection is in the endpoint's total
    uint32_t lastFrame = 0;    // tick of acceptance or of the last whole frame
    std::list<uint64_t>::iterator activity;
    uint32_t events = 0;       // what the epoll set watches for
    bool busy = false;         // its handler runs; frames that arrive meanwhile wait their turn
    bool ended = false;        // the peer closed: nothing more to read

    ~Connection() { closeFd(fd); }
};

MessageEndpoint::MessageEndpoint(const QString& title, MessageHandler handler, QObject* parent)
    : QObject(parent), title_(title), handler_(std::move(handler)), handle_(messaging::drawHandle())
{
}

MessageEndpoint::~MessageEndpoint()
{
    close();
}

bool MessageEndpoint::isListening() const
{
    return handleListener_ != nullptr;
}

void MessageEndpoint::setLimits(const EndpointLimits& limits)
{
    limits_ = limits;
    limits_.maxConnections = std::max(1, limits_.maxConnections);
    if (idleTimer_)
        idleTimer_->setInterval(int(std::clamp<uint32_t>(limits_.idleTimeoutMs / 4, 10, 1000)));
}

int32_t MessageEndpoint::dispatch(int32_t message, int32_t wParam, int32_t lParam, const QByteArray& payload)
{
    // A copy: the handler may replace or destroy this endpoint while it runs.
    const MessageHandler handler = handler_;
    return handler ? handler(message, wParam, lParam, payload) : 0;
}

bool MessageEndpoint::listen()
{
    if (isListening())
        return true;
    if (claim(kListenLockTimeoutMs))
        return true;
    if (mayPass(errno_) && !retryTimer_) {
        retryTimer_ = new QTimer(this);
        retryTimer_->setInterval(kRetryMs);
        connect(retryTimer_, &QTimer::timeout, this, [this] {
            if (!claim(0) && mayPass(errno_))
                return;
            // Listening, or failing for good now: either way the tries end.
            retryTimer_->deleteLater();
            retryTimer_ = nullptr;
            if (isListening())
                emit listening();
        });
        retryTimer_->start();
    }
    return false;
}

bool MessageEndpoint::isRetrying() const
{
    return retryTimer_ != nullptr;
}

bool MessageEndpoint::claim(int lockWaitMs)
{
    error_.clear();
    errno_ = 0;
    if (!title_.isEmpty() && !IsValidEndpointTitle(title_)) {
        error_ = QStringLiteral("invalid window title");
        return false;
    }
    // The folder is made on demand: a failed mkdir leaves its reason in errno.
    errno = 0;
    const QString folder = RuntimeFolder();
    if (folder.isEmpty() || !messaging::isPrivateFolder(folder)) {
        errno_ = folder.isEmpty() ? errno : 0;
        error_ = QStringLiteral("no private runtime folder");
        if (errno_ != 0)
            error_ = withReason(error_, errno_);
        return false;
    }
    ListenLock listenLock;
    errno_ = listenLock.acquire(folder, QDeadlineTimer(lockWaitMs), error_);
    if (errno_ != 0)
        return false;
    removeDeadHandleSockets(folder);
    auto listenOn = [&](Listener& listener) {
        if (listener.path.isEmpty())
            return ListenOutcome::Failed;
        ListenOutcome outcome = listenAt(listener.path, listener.fd, listener.inode, error_, errno_);
        if (outcome == ListenOutcome::Failed && (errno_ == ENOSPC || errno_ == EDQUOT) && listenLock.giveWay())
            outcome = listenAt(listener.path, listener.fd, listener.inode, error_, errno_);
        return outcome;
    };

    std::unique_ptr<Listener> titleListener;
    if (!title_.isEmpty()) {
        titleListener = std::make_unique<Listener>();
        titleListener->path = socketPath(title_);
        const ListenOutcome outcome = listenOn(*titleListener);
        if (outcome != ListenOutcome::Listening) {
            if (outcome == ListenOutcome::Taken)
                error_ = QStringLiteral("a window titled \"%1\" is already there").arg(title_);
            return false;
        }
    }
    auto handleListener = std::make_unique<Listener>();
    ListenOutcome outcome = ListenOutcome::Failed;
    for (int attempt = 0; attempt < kHandleAttempts; ++attempt) {
        handleListener->path = socketPath(HandleEndpointName(handle_));
        outcome = listenOn(*handleListener);
        if (outcome != ListenOutcome::Taken)
            break;
        handle_ = messaging::drawHandle();
    }
    if (outcome != ListenOutcome::Listening)
        return false; // the title's listener goes with its socket file

    poll_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (poll_ < 0) {
        errno_ = errno;
        error_ = QString::fromLocal8Bit(::strerror(errno_));
        return false;
    }
    error_.clear();
    errno_ = 0;
    titleListener_ = std::move(titleListener);
    handleListener_ = std::move(handleListener);
    watchListeners();
    pollNotifier_ = new QSocketNotifier(poll_, QSocketNotifier::Read, this);
    connect(pollNotifier_, &QSocketNotifier::activated, this, [this] { serve(); });
    idleTimer_ = new QTimer(this);
    setLimits(limits_);
    connect(idleTimer_, &QTimer::timeout, this, [this] { dropIdleConnections(); });
    holdTimer_ = new QTimer(this);
    holdTimer_->setSingleShot(true);
    connect(holdTimer_, &QTimer::timeout, this, [this] { takeNewcomers(); });

    QMutexLocker lock(&registry().mutex);
    if (!title_.isEmpty())
        registry().byTitle.insert(title_, this);
    registry().byHandle.insert(handle_, this);
    return true;
}

void MessageEndpoint::close()
{
    delete retryTimer_;
    retryTimer_ = nullptr;
    {
        QMutexLocker lock(&registry().mutex);
        messaging::Registry& r = registry();
        if (r.byTitle.value(title_, nullptr) == this)
            r.byTitle.remove(title_);
        if (r.byHandle.value(handle_, nullptr) == this)
            r.byHandle.remove(handle_);
    }
    if (pollNotifier_) {
        // It may be the one whose signal runs this very call.
        pollNotifier_->setEnabled(false);
        pollNotifier_->deleteLater();
        pollNotifier_ = nullptr;
    }
    delete idleTimer_;
    idleTimer_ = nullptr;
    delete holdTimer_;
    holdTimer_ = nullptr;
    holding_ = false;
    titleListener_.reset();
    handleListener_.reset();
    connections_.clear();
    byActivity_.clear();
    buffered_ = 0;
    closeFd(poll_);
}

MessageEndpoint::Connection* MessageEndpoint::find(uint64_t id) const
{
    const auto it = connections_.find(id);
    return it == connections_.end() ? nullptr : it->second.get();
}

void MessageEndpoint::account(Connection& c)
{
    const qsizetype now = c.decoder.buffered() + c.answers.size();
    buffered_ += now - c.counted;
    c.counted = now;
}

void MessageEndpoint::watch(Connection& c)
{
    // An ended connection leaves the set: a closed peer would report itself over and over.
    uint32_t events = c.ended ? 0u : uint32_t(EPOLLIN);
    if (!c.ended && !c.answers.isEmpty())
        events |= EPOLLOUT;
    if (events == c.events)
        return;
    epoll_event ev{};
    ev.events = events;
    ev.data.u64 = c.id;
    if (events == 0)
        ::epoll_ctl(poll_, EPOLL_CTL_DEL, c.fd, &ev);
    else
        ::epoll_ctl(poll_, c.events == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, c.fd, &ev);
    c.events = events;
}

void MessageEndpoint::dropConnection(uint64_t id)
{
    const auto it = connections_.find(id);
    if (it == connections_.end())
        return;
    Connection& c = *it->second;
    buffered_ -= c.counted;
    byActivity_.erase(c.activity);
    if (c.events != 0 && poll_ >= 0)
        ::epoll_ctl(poll_, EPOLL_CTL_DEL, c.fd, nullptr);
    connections_.erase(it); // closes the socket
    if (connections_.empty() && idleTimer_)
        idleTimer_->stop();
    // Room for the first one waiting in the queue.
    if (holding_)
        takeNewcomers();
}

uint64_t MessageEndpoint::evictable(uint32_t& waitMs) const
{
    const uint32_t now = Tick();
    waitMs = limits_.evictionGraceMs;
    for (uint64_t id : byActivity_) {
        const Connection* c = find(id);
        if (c->busy)
            continue;
        const uint32_t idle = now - c->lastFrame;
        if (idle >= limits_.evictionGraceMs)
            return id;
        // The rest were active later still.
        waitMs = limits_.evictionGraceMs - idle;
        return 0;
    }
    return 0;
}

void MessageEndpoint::holdNewcomers(uint32_t waitMs)
{
    if (!holding_) {
        for (Listener* listener : {titleListener_.get(), handleListener_.get()}) {
            if (listener)
                ::epoll_ctl(poll_, EPOLL_CTL_DEL, listener->fd, nullptr);
        }
        holding_ = true;
    }
    if (holdTimer_)
        holdTimer_->start(int(std::max<uint32_t>(waitMs, 1)));
}

void MessageEndpoint::takeNewcomers()
{
    if (!holding_ || poll_ < 0)
        return;
    holding_ = false;
    if (holdTimer_)
        holdTimer_->stop();
    watchListeners();
}

void MessageEndpoint::watchListeners()
{
    for (auto [listener, id] : {std::pair{titleListener_.get(), kTitleListenerId}, {handleListener_.get(), kHandleListenerId}}) {
        if (!listener)
            continue;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = id;
        ::epoll_ctl(poll_, EPOLL_CTL_ADD, listener->fd, &ev);
    }
}

void MessageEndpoint::dropIdleConnections()
{
    const uint32_t now = Tick();
    std::vector<uint64_t> idle;
    for (uint64_t id : byActivity_) {
        const Connection* c = find(id);
        if (uint32_t(now - c->lastFrame) < limits_.idleTimeoutMs)
            break; // the rest were active later
        if (!c->busy)
            idle.push_back(id);
    }
    for (uint64_t id : idle)
        dropConnection(id);
}

void MessageEndpoint::acceptFrom(Listener& listener, int count)
{
    const uid_t ownUid = ::getuid();
    for (int i = 0; i < count && !holding_; ++i) {
        // At the cap a new connection is taken only when one may give way to it; until then
        // it waits in the queue. Were it taken and pushed out at once, whoever connects
        // fastest would push out everyone else before they could send a frame.
        uint64_t victim = 0;
        uint32_t waitMs = 0;
        if (int(connections_.size()) >= limits_.maxConnections && !(victim = evictable(waitMs))) {
            holdNewcomers(waitMs);
            return;
        }
        const int fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            if ((errno == EMFILE || errno == ENFILE) && (victim || (victim = evictable(waitMs)))) {
                dropConnection(victim);
                continue;
            }
            // Out of descriptors (or memory) with nothing to give up: stop asking for a
            // while rather than waking up for the same refusal again and again.
            holdNewcomers(waitMs ? waitMs : limits_.evictionGraceMs);
            return;
        }
        if (!PeerAllowed(PeerUid(fd), ownUid)) {
            ::close(fd);
            continue;
        }
        if (victim)
            dropConnection(victim);
        auto connection = std::make_unique<Connection>();
        Connection& c = *connection;
        c.id = nextId_++;
        c.fd = fd;
        c.lastFrame = Tick();
        c.activity = byActivity_.insert(byActivity_.end(), c.id);
        connections_.emplace(c.id, std::move(connection));
        watch(c);
        if (idleTimer_ && !idleTimer_->isActive())
            idleTimer_->start();
    }
}

void MessageEndpoint::pull(Connection& c)
{
    char chunk[kReadChunk];
    const uint64_t id = c.id;
    for (;;) {
        const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n <= 0) {
            c.ended = true; // closed or reset: what is buffered is still handled
            watch(c);
            return;
        }
        if (buffered_ + n > limits_.maxBufferedBytes) {
            dropConnection(id);
            return;
        }
        c.decoder.append(QByteArrayView(chunk, n));
        account(c);
        if (c.decoder.failed()) {
            dropConnection(id); // an oversized or malformed frame ends the connection
            return;
        }
    }
}

void MessageEndpoint::flushAnswers(Connection& c)
{
    qsizetype sent = 0;
    while (sent < c.answers.size()) {
        const ssize_t n = ::send(c.fd, c.answers.constData() + sent, size_t(c.answers.size() - sent),
                                 MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0) {
            sent = c.answers.size(); // the sender is gone: nobody takes the rest
            break;
        }
        sent += n;
    }
    c.answers.remove(0, sent);
    account(c);
    watch(c);
}

void MessageEndpoint::queueAnswer(Connection& c, int32_t result)
{
    c.answers += EncodeResult(result);
    if (c.answers.size() > limits_.maxUnreadAnswerBytes) {
        // Unread results would pile up for as long as the peer keeps sending.
        dropConnection(c.id);
        return;
    }
    flushAnswers(c);
}

void MessageEndpoint::handleFrames(uint64_t id)
{
    Connection* c = find(id);
    if (!c || c->busy)
        return; // the loop below, further up the stack, takes the frames
    QPointer<MessageEndpoint> self(this);
    c->busy = true;
    for (;;) {
        MessageFrame frame;
        const DecodeStatus status = c->decoder.next(frame);
        if (status == DecodeStatus::Error) {
            dropConnection(id);
            return;
        }
        if (status == DecodeStatus::NeedMore)
            break;
        account(*c);
        c->lastFrame = Tick();
        byActivity_.splice(byActivity_.end(), byActivity_, c->activity);
        const int32_t result = dispatch(frame.message, frame.wParam, frame.lParam, frame.payload);
        if (!self)
            return;
        c = find(id);
        if (!c)
            return; // closed while the handler ran
        if (frame.isSend()) {
            queueAnswer(*c, result);
            if (!(c = find(id)))
                return;
        }
    }
    c->busy = false;
    if (c->ended) {
        // Nothing more comes: a partial frame left now can never be completed.
        flushAnswers(*c);
        dropConnection(id);
    }
}

void MessageEndpoint::serve()
{
    if (poll_ < 0)
        return;
    QPointer<MessageEndpoint> self(this);
    for (int round = 0; round < kRoundsPerWakeUp; ++round) {
        epoll_event events[kMaxEvents];
        const int n = ::epoll_wait(poll_, events, kMaxEvents, 0);
        if (n <= 0)
            return;
        std::vector<uint64_t> ready;
        std::vector<uint64_t> writable;
        bool titleReady = false, handleReady = false;
        for (int i = 0; i < n; ++i) {
            const uint64_t id = events[i].data.u64;
            if (id == kTitleListenerId)
                titleReady = true;
            else if (id == kHandleListenerId)
                handleReady = true;
            else if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR))
                ready.push_back(id);
            if (id > kHandleListenerId && (events[i].events & EPOLLOUT))
                writable.push_back(id);
        }
        for (uint64_t id : writable) {
            if (Connection* c = find(id))
                flushAnswers(*c);
        }
        // Older connections first: a frame written before a later connection was opened
        // is seen in the same round as that connection or earlier.
        std::sort(ready.begin(), ready.end());
        for (uint64_t id : ready) {
            if (Connection* c = find(id)) {
                pull(*c);
                handleFrames(id);
                if (!self || poll_ < 0)
                    return;
            }
        }
        // New connections are read from the next round on. Beyond the limit each one
        // gives way to the connection idle the longest, one per round, so what the
        // connections already sent is read before any of them is dropped.
        for (auto [listener, isReady] : {std::pair{titleListener_.get(), titleReady}, {handleListener_.get(), handleReady}}) {
            if (!listener || !isReady)
                continue;
            const int room = limits_.maxConnections - int(connections_.size());
            acceptFrom(*listener, std::max(room, 1));
        }
        if (ready.empty() && writable.empty() && !titleReady && !handleReady)
            return;
    }
}

int EndpointListenError()
{
    // The very path a titled window takes, with as many sockets, so the reason is the one
    // that keeps a window silent.
    MessageEndpoint probe(QStringLiteral(".probe-%1").arg(::getpid()), {});
    return probe.listen() ? 0 : probe.errorNumber();
}
