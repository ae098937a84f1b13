#pragma once
// Handlers that record, and clients that write bytes of their own choosing straight onto
// an endpoint's socket, for the tests of endpoints on the wire.

#include "Folders.h"
#include "Messaging.h"
#include "peer_process.h"
#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <functional>
#include <initializer_list>
#include <vector>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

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

// What is left in the runtime folder where a socket or a lock would go, made by plant.
struct Planting {
    const char* name;
    std::function<bool(const QString& path)> plant;
};

// A folder elsewhere holding a file that links point to and that must stay as it was.
class Elsewhere {
public:
    Elsewhere()
    {
        QFile file(kept());
        made_ = dir_.isValid() && file.open(QIODevice::WriteOnly) && file.write("keep me") == 7;
    }
    bool made() const { return made_; }
    QString path() const { return dir_.path(); }
    QString kept() const { return dir_.filePath(QStringLiteral("keep")); }
    bool intact() const
    {
        QFile file(kept());
        return QFileInfo(path()).isDir() && file.open(QIODevice::ReadOnly) && file.readAll() == "keep me";
    }

private:
    QTemporaryDir dir_;
    bool made_ = false;
};

// A file left a long time ago.
inline bool plantFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    const timeval past[2] = {{1000000000, 0}, {1000000000, 0}};
    return ::utimes(QFile::encodeName(path).constData(), past) == 0;
}

inline bool plantLink(const QString& to, const QString& path)
{
    return ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(path).constData()) == 0;
}

// Files, a pipe and links that are neither a socket nor a lock.
inline std::vector<Planting> plantings(const Elsewhere& elsewhere)
{
    return {
        {"a file of other words", [](const QString& p) { return plantFile(p, "not this\n"); }},
        {"an empty file", [](const QString& p) { return plantFile(p, {}); }},
        {"a pipe", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }},
        {"a link to a file elsewhere", [&](const QString& p) { return plantLink(elsewhere.kept(), p); }},
        {"a link to a folder elsewhere", [&](const QString& p) { return plantLink(elsewhere.path(), p); }},
        {"a link to nothing", [&](const QString& p) { return plantLink(elsewhere.path() + "/none", p); }},
    };
}

} // namespace msgtest
