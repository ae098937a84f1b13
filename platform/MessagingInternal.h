#pragma once
// What the endpoint and the senders of the messaging layer share inside the library.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QString>

#include <cstdint>

class MessageEndpoint;

namespace messaging {

// Endpoints of this process that listen, so messages between them skip the sockets.
struct Registry {
    QMutex mutex;
    QHash<QString, MessageEndpoint*> byTitle;
    QHash<uint32_t, MessageEndpoint*> byHandle;
};

Registry& registry();

// A handle no endpoint of this process holds; unique among live processes too.
uint32_t drawHandle();

// True for a real directory of this user that nobody else may enter.
bool isPrivateFolder(const QString& folder);

// Full socket path of an endpoint name, or empty when the name or the folder is unusable.
QString socketPath(const QString& name);

// A blocking connection to a local socket, for the senders and the probes. Plain sockets:
// Qt's local socket would bring the network library and its own into every program at start.
class LocalConnection {
public:
    enum class Outcome {
        Connected,
        NoListener,   // refused, or no socket at the path
        Failed,       // anything else, the deadline included
    };
    LocalConnection() = default;
    ~LocalConnection() { Close(); }
    LocalConnection(const LocalConnection&) = delete;
    LocalConnection& operator=(const LocalConnection&) = delete;

    Outcome Connect(const QString& path, const QDeadlineTimer& deadline);
    bool WriteAll(const QByteArray& bytes, const QDeadlineTimer& deadline);
    // Exactly size bytes; false at the peer's end, an error or the deadline.
    bool ReadExactly(char* into, qsizetype size, const QDeadlineTimer& deadline);
    int Descriptor() const { return fd_; }
    void Close();

private:
    // Until the socket is ready for events or the deadline passes.
    bool Wait(short events, const QDeadlineTimer& deadline);

    int fd_ = -1;
};

} // namespace messaging
