#pragma once
// Handlers that record, and clients that write bytes of their own choosing straight onto
// an endpoint's socket, for the tests of endpoints on the wire.

#include "Folders.h"
#include "Messaging.h"
#include "peer_process.h"
#include "testsupport.h"

#include <QFile>
#include <QLocalSocket>

#include <initializer_list>
#include <vector>

#include <sys/stat.h>

namespace msgtest {

struct Received {
    int32_t message;
    int32_t wParam;
    int32_t lParam;
    QByteArray payload;
};

// Records what a handler is given and answers with a fixed result.
struct Recorder {
    std::vector<Received> got;
    int32_t result = 0;

    MessageHandler handler()
    {
        return [this](int32_t message, int32_t wParam, int32_t lParam, const QByteArray& payload) {
            got.push_back({message, wParam, lParam, payload});
            return result;
        };
    }
};

inline QString pathOf(const QString& name)
{
    return RuntimeFolder() + QLatin1Char('/') + name;
}

inline mode_t modeOf(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

// Little-endian 32-bit values as bytes, for hand-made frames.
inline QByteArray le(std::initializer_list<uint32_t> values)
{
    QByteArray out;
    for (uint32_t v : values)
        out += testsupport::bytes({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)});
    return out;
}

// A client that writes bytes of its own choosing straight onto an endpoint's socket.
class RawClient {
public:
    explicit RawClient(const QString& name)
    {
        socket_.connectToServer(pathOf(name));
        connected_ = socket_.waitForConnected(kWaitMs);
    }
    bool connected() const { return connected_; }
    void write(const QByteArray& data)
    {
        socket_.write(data);
        socket_.flush();
    }
    // Waits (serving this process's events) until count reply bytes are there.
    QByteArray read(qsizetype count)
    {
        waitUntil([&] { return socket_.bytesAvailable() >= count || socket_.state() != QLocalSocket::ConnectedState; });
        return socket_.read(count);
    }
    bool waitClosed()
    {
        return waitUntil([&] { return socket_.state() == QLocalSocket::UnconnectedState; });
    }
    QLocalSocket& socket() { return socket_; }

private:
    QLocalSocket socket_;
    bool connected_ = false;
};

} // namespace msgtest
