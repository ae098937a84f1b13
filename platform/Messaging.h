#pragma once
// Messages between programs: a window that other programs reach is a MessageEndpoint,
// listening on local sockets in the per-user RuntimeFolder(), one named by its title and one
// named "h-%08X" after its handle. A send waits for the handler's int32 result, a post
// does not. Only processes of the same user get through (private folder, peer uid check).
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

class QLocalServer;
class QLocalSocket;

using MessageHandler = std::function<int32_t(int32_t message, int32_t wParam, int32_t lParam, const QByteArray& payload)>;

class MessageEndpoint : public QObject {
    Q_OBJECT
public:
    // An empty title gives an endpoint reached only through its handle.
    MessageEndpoint(const QString& title, MessageHandler handler, QObject* parent = nullptr);
    ~MessageEndpoint() override;

    // Starts both sockets. Fails when the title is taken by a live endpoint (of this or
    // another process), when the title is not a plain name, or when the runtime folder is
    // unusable; a socket left behind by a crashed program is replaced.
    bool listen();
    // Stops listening and drops open connections; pending posts are lost.
    void close();
    bool isListening() const;

    QString title() const { return title_; }
    // Nonzero, unique among the live endpoints of this user; drawn at construction and
    // fixed once listen() succeeds (it draws again only if a live endpoint holds the number).
    uint32_t handle() const { return handle_; }
    QString errorString() const { return error_; }

    // Runs the handler for one message, as a frame arriving from outside would.
    int32_t dispatch(int32_t message, int32_t wParam, int32_t lParam, const QByteArray& payload);

private:
    struct Connection;

    bool listenOn(QLocalServer* server, const QString& name);
    void acceptPending(QLocalServer* server);
    void readConnection(Connection* connection);
    void dropConnection(Connection* connection);
    Connection* findConnection(const QLocalSocket* socket) const;

    QString title_;
    MessageHandler handler_;
    uint32_t handle_ = 0;
    QString error_;
    QLocalServer* titleServer_ = nullptr;
    QLocalServer* handleServer_ = nullptr;
    std::list<std::unique_ptr<Connection>> connections_; // in order of acceptance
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
