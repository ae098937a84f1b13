// The other program of the messaging tests. Every line it prints ends with a flush, so the
// test can follow it through its standard output.
//
//   msg_test_peer listen TITLE       an endpoint that answers sends and records every message;
//                                    "waiting" while it finds no room, "ready" once it listens
//   msg_test_peer raw TITLE REPLY    a bare socket that prints the bytes of each frame and
//                                    answers a send with REPLY, or never ("none"), or closes
//                                    the connection instead ("close")
//   msg_test_peer lock NAME          holds the single-instance lock until its input closes

#include "Folders.h"
#include "Messaging.h"
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>
#include <QtEndian>

#include <cstdio>
#include <vector>

#include <unistd.h>

namespace {

// Messages the tests use to drive this program.
constexpr int32_t kFireBoardEvents = 3001; // post WM_BOARD_EVENT wParam .. wParam+lParam-1 to every client
constexpr int32_t kQuit = 3002;

void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Small payloads in hex; a large one by its size, so the output pipe never fills up.
QByteArray describe(const QByteArray& payload)
{
    if (payload.isEmpty())
        return "-";
    if (payload.size() > 64)
        return "size:" + QByteArray::number(payload.size());
    return payload.toHex();
}

void quitWhenInputCloses(QCoreApplication& app)
{
    auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app, notifier] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            notifier->setEnabled(false);
            app.quit();
        }
    });
}

int runListen(QCoreApplication& app, const QString& title)
{
    std::vector<uint32_t> clients;
    MessageEndpoint endpoint(title, [&](int32_t message, int32_t wParam, int32_t lParam, const QByteArray& payload) {
        say(QByteArray("got ") + QByteArray::number(message) + ' ' + QByteArray::number(wParam) + ' '
            + QByteArray::number(lParam) + ' ' + describe(payload));
        if (message == WM_SERVER_REGISTER) {
            if (wParam == 101)
                return 1;
            if (wParam == 102) {
                clients.push_back(uint32_t(lParam));
                return 1;
            }
            return 0;
        }
        if (message == kFireBoardEvents) {
            for (int32_t i = 0; i < lParam; ++i) {
                for (uint32_t client : clients)
                    PostToHandle(client, WM_BOARD_EVENT, wParam + i, 0);
            }
            return 0;
        }
        if (message == kQuit) {
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
            return 0;
        }
        // Any other message: a result that depends on every field.
        return int32_t(uint32_t(message) * 7u + uint32_t(wParam) * 3u + uint32_t(lParam) + uint32_t(payload.size()));
    });
    if (!endpoint.listen() && !endpoint.isRetrying()) {
        say("taken " + endpoint.errorString().toUtf8());
        return 3;
    }
    if (endpoint.isListening())
        say("ready " + QByteArray::number(endpoint.handle()));
    else
        say("waiting " + endpoint.errorString().toUtf8());
    QObject::connect(&endpoint, &MessageEndpoint::listening, &app,
                     [&endpoint] { say("ready " + QByteArray::number(endpoint.handle())); });
    quitWhenInputCloses(app);
    return app.exec();
}

int runRaw(QCoreApplication& app, const QString& title, const QString& reply)
{
    QLocalServer server;
    if (!server.listen(RuntimeFolder() + QLatin1Char('/') + title)) {
        say("taken");
        return 3;
    }
    QObject::connect(&server, &QLocalServer::newConnection, &app, [&] {
        while (QLocalSocket* socket = server.nextPendingConnection()) {
            auto* buffer = new QByteArray;
            QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer, reply] {
                buffer->append(socket->readAll());
                // Split by hand, not with the decoder under test.
                while (buffer->size() >= 20) {
                    const uint32_t flags = qFromLittleEndian<uint32_t>(buffer->constData() + 12);
                    const qsizetype length = qsizetype(qFromLittleEndian<uint32_t>(buffer->constData() + 16));
                    if (buffer->size() < 20 + length)
                        break;
                    say("frame " + buffer->left(20 + length).toHex());
                    buffer->remove(0, 20 + length);
                    if (!(flags & 1) || reply == QLatin1String("none"))
                        continue;
                    if (reply == QLatin1String("close")) {
                        socket->abort();
                        return;
                    }
                    char out[4];
                    qToLittleEndian<int32_t>(reply.toInt(), out);
                    socket->write(out, 4);
                }
            });
            QObject::connect(socket, &QLocalSocket::disconnected, socket, [socket, buffer] {
                if (!buffer->isEmpty())
                    say("partial " + buffer->toHex());
                socket->deleteLater();
            });
        }
    });
    say("ready");
    quitWhenInputCloses(app);
    return app.exec();
}

int runLock(QCoreApplication& app, const QString& name)
{
    SingleInstance instance(name);
    if (!instance.tryLock()) {
        say("refused");
        return 1;
    }
    say("locked");
    quitWhenInputCloses(app);
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("listen"))
        return runListen(app, args[2]);
    if (args.size() >= 4 && args[1] == QLatin1String("raw"))
        return runRaw(app, args[2], args[3]);
    if (args.size() >= 3 && args[1] == QLatin1String("lock"))
        return runLock(app, args[2]);
    std::fprintf(stderr, "usage: msg_test_peer listen TITLE | raw TITLE REPLY | lock NAME\n");
    return 2;
}
