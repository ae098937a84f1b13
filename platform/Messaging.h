#pragma once
// Messages between programs: a window that other programs reach is a MessageEndpoint,
// listening on local sockets in the per-user RuntimeFolder(), one named by its title and one
// named "h-%08X" after its handle. A send waits for the handler's int32 result, a post
// does not. Only processes of the same user get through (private folder, peer uid check).
//
// An endpoint stays answering whatever its peers do: it holds a bounded number of
// connections, drops one that sends no whole frame for a while, and bounds the bytes it
// keeps for unfinished frames and for results a peer does not read. Peers that open
// connections as fast as they can never keep another out: past the cap, connections are
// taken in the order they came, and each is given time to send before it may give way.
//
// Within one process no socket is used: a send from the endpoint's own thread calls its
// handler directly (as a window procedure is called for a message sent by its own
// thread), and a post is queued to the endpoint's thread. A send from another thread of
// the same process goes through the socket and is served by the endpoint thread's event
// loop, so it must not be made while that thread waits for the sender.

#include "MessageFrame.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>

class QSocketNotifier;
class QTimer;

using MessageHandler = std::function<int32_t(int32_t message, int32_t wParam, int32_t lParam, const QByteArray& payload)>;

// What one endpoint holds at most. Past a limit the connection concerned is closed; the
// endpoint and its other connections serve on.
struct EndpointLimits {
    // Open connections; a new one beyond it closes the connection idle the longest, once
    // that one has had evictionGraceMs since its acceptance or its last whole frame. Until
    // then new ones wait in the listen queue, in the order they came.
    int maxConnections = 64;
    uint32_t evictionGraceMs = 100;
    // A connection without a whole frame for this long (since it was opened or since its
    // last whole frame) is closed.
    uint32_t idleTimeoutMs = 30000;
    // Bytes of unfinished frames held for all connections together.
    qsizetype maxBufferedBytes = 32 * 1024 * 1024;
    // Results of sends that one peer has not read yet.
    qsizetype maxUnreadAnswerBytes = 64 * 1024;
};

class MessageEndpoint : public QObject {
    Q_OBJECT
public:
    // An empty title gives an endpoint reached only through its handle.
    MessageEndpoint(const QString& title, MessageHandler handler, QObject* parent = nullptr);
    ~MessageEndpoint() override;

    // Starts both sockets. Fails when the title is taken by a live endpoint (of this or
    // another process), when the title is not a plain name, or when the runtime folder is
    // unusable; a socket left behind by a crashed program is replaced, on a full disk too.
    // A failure that may pass (no room in the runtime folder for a socket, the folder's
    // lock held by another program) leaves the endpoint trying again every few seconds on
    // its thread's event loop: listening() is emitted once it listens. The tries end then,
    // at close(), or when a try fails for a reason that does not pass.
    bool listen();
    bool isRetrying() const;
    // Stops listening and drops open connections; pending posts are lost.
    void close();
    bool isListening() const;

    QString title() const { return title_; }
    // Nonzero, unique among the live endpoints of this user; drawn at construction and
    // fixed once listen() succeeds (it draws again only if a live endpoint holds the number).
    uint32_t handle() const { return handle_; }
    QString errorString() const { return error_; }
    // The system's reason behind errorString() (ENOSPC, EMFILE, ...), 0 when there is none.
    int errorNumber() const { return errno_; }

    // Runs the handler for one message, as a frame arriving from outside would.
    int32_t dispatch(int32_t message, int32_t wParam, int32_t lParam, const QByteArray& payload);

    // Takes effect for what arrives next; connections over a smaller count stay until one
    // more arrives.
    void setLimits(const EndpointLimits& limits);
    const EndpointLimits& limits() const { return limits_; }
    int connectionCount() const { return int(connections_.size()); }
    // Closes the connections idle past the limit by Tick(); a timer calls it while
    // connections are open.
    void dropIdleConnections();

signals:
    // A listen() that failed for a reason that passed has now succeeded.
    void listening();

private:
    struct Connection;
    struct Listener;

    // One try of listen(), waiting at most lockWaitMs for the folder's lock.
    bool claim(int lockWaitMs);
    void serve();
    void acceptFrom(Listener& listener, int count);
    void pull(Connection& connection);
    void handleFrames(uint64_t id);
    void flushAnswers(Connection& connection);
    void queueAnswer(Connection& connection, int32_t result);
    void watch(Connection& connection);
    void account(Connection& connection);
    // The connection a new one may push out: not in a handler, idle the longest, and idle
    // for evictionGraceMs. 0 when there is none; waitMs then tells when to look again.
    uint64_t evictable(uint32_t& waitMs) const;
    // Leaves new connections in the listen queue for waitMs, or until one closes.
    void holdNewcomers(uint32_t waitMs);
    void takeNewcomers();
    // Both listeners wake the poll for new connections.
    void watchListeners();
    void dropConnection(uint64_t id);
    Connection* find(uint64_t id) const;

    QString title_;
    MessageHandler handler_;
    uint32_t handle_ = 0;
    QString error_;
    int errno_ = 0;
    EndpointLimits limits_;
    std::unique_ptr<Listener> titleListener_;
    std::unique_ptr<Listener> handleListener_;
    int poll_ = -1; // epoll set of the listeners and connections
    QSocketNotifier* pollNotifier_ = nullptr;
    QTimer* idleTimer_ = nullptr;
    QTimer* holdTimer_ = nullptr;
    QTimer* retryTimer_ = nullptr; // while a failed listen() is tried again
    bool holding_ = false; // the listeners are out of the epoll set
    // By acceptance number; the number also orders the connections' frames.
    std::unordered_map<uint64_t, std::unique_ptr<Connection>> connections_;
    std::list<uint64_t> byActivity_; // least recently active first
    uint64_t nextId_ = 2;            // 0 and 1 name the listeners
    qsizetype buffered_ = 0;         // unfinished frames and unread results of all connections
};

// Sends a message and waits for its result: nullopt when there is no such window, the
// peer fails or closes, or timeoutMs passes (the call never blocks longer).
std::optional<int32_t> SendToWindow(const QString& title, int32_t message, int32_t wParam, int32_t lParam,
                                    const QByteArray& payload = {}, int timeoutMs = 2000);
std::optional<int32_t> SendToHandle(uint32_t handle, int32_t message, int32_t wParam, int32_t lParam,
                                    const QByteArray& payload = {}, int timeoutMs = 2000);

// Delivers a message without waiting for it to be handled; false when there is no such
// window or the bytes could not be handed over within timeoutMs. Posts from one thread
// to one window are handled in the order they were posted.
bool PostToWindow(const QString& title, int32_t message, int32_t wParam, int32_t lParam,
                  const QByteArray& payload = {}, int timeoutMs = 2000);
bool PostToHandle(uint32_t handle, int32_t message, int32_t wParam, int32_t lParam,
                  const QByteArray& payload = {}, int timeoutMs = 2000);

// True when an endpoint with this title answers.
bool FindWindowByTitle(const QString& title);

// Why an endpoint cannot listen in the runtime folder now, found by making one: the
// system's reason (ENOSPC when there is no room for its socket), 0 when one can. Tells a
// program that finds a running one silent whether that one can be reached at all.
int EndpointListenError();

// Socket name of a handle: "h-%08X".
QString HandleEndpointName(uint32_t handle);
// A title usable as a socket name: a plain, non-empty name without '/' or NUL, not "."
// or "..", short enough for a socket path.
bool IsValidEndpointTitle(const QString& title);

// Uid of the process at the other end of a connected local socket; nullopt when the
// system cannot tell.
std::optional<uid_t> PeerUid(qintptr socketDescriptor);
// The one rule for every connection: the peer is known and is this user.
bool PeerAllowed(std::optional<uid_t> peerUid, uid_t ownUid);
