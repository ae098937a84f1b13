// What an endpoint holds at most, whatever its peers do: connections, idle time, bytes of
// unfinished frames, unread results. Past a limit only the connection concerned closes.

#include "Clock.h"
#include "Messaging.h"
#include "wire_support.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using msgtest::le;
using msgtest::pathOf;
using msgtest::RawClient;
using msgtest::Recorder;
using msgtest::waitUntil;

namespace {

// The tick the endpoint reads, moved by hand.
class FakeTick {
public:
    FakeTick() { SetTickSource([this] { return now; }); }
    ~FakeTick() { SetTickSource(nullptr); }
    uint32_t now = 5000;
};

bool staysOpen(RawClient& client)
{
    waitUntil([] { return false; }, 50);
    return client.socket().state() == QLocalSocket::ConnectedState;
}

// A socket that never reads what comes back unless asked to (a QLocalSocket always does).
class BareClient {
public:
    explicit BareClient(const QString& name)
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(pathOf(name));
        std::strncpy(addr.sun_path, path.constData(), sizeof(addr.sun_path) - 1);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~BareClient() { ::close(fd_); }
    bool connected() const { return connected_; }

    // Writes everything, serving this process's events while the socket is full; false
    // once the endpoint has closed the connection.
    bool writeAll(const QByteArray& data)
    {
        qsizetype sent = 0;
        bool open = true;
        waitUntil([&] {
            const ssize_t n = ::send(fd_, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
            if (n > 0)
                sent += n;
            else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                open = false;
            QCoreApplication::processEvents();
            return !open || sent == data.size();
        });
        return open;
    }
    // Takes the results that are there (4 bytes each).
    qsizetype readAnswers()
    {
        char buffer[65536];
        qsizetype total = 0;
        ssize_t n;
        while ((n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
            total += n;
        return total / 4;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

TEST(EndpointLimits, BeyondTheCapTheConnectionIdleLongestGivesWay)
{
    Recorder r;
    r.result = 7;
    MessageEndpoint endpoint(QStringLiteral("Capped"), r.handler());
    ASSERT_TRUE(endpoint.listen());
    ASSERT_EQ(endpoint.limits().maxConnections, 64);

    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 64; ++i)
        clients.push_back(std::make_unique<RawClient>(QStringLiteral("Capped")));
    ASSERT_TRUE(waitUntil([&] { return endpoint.connectionCount() == 64; }));
    // The first one sends a whole frame: no longer the one idle the longest.
    clients[0]->write(le({WM_BOARD_EVENT, 1, 0, 0, 0}));
    ASSERT_TRUE(waitUntil([&] { return r.got.size() == 1; }));

    // 63 newcomers push out the 63 that never spoke, oldest first.
    for (int i = 0; i < 63; ++i)
        clients.push_back(std::make_unique<RawClient>(QStringLiteral("Capped")));
    ASSERT_TRUE(waitUntil([&] { return clients[63]->socket().state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(endpoint.connectionCount(), 64);
    for (int i = 1; i <= 63; ++i)
        EXPECT_TRUE(clients[size_t(i)]->waitClosed()) << i;
    EXPECT_TRUE(staysOpen(*clients[0]));
    for (size_t i = 64; i < clients.size(); ++i)
        EXPECT_EQ(clients[i]->socket().state(), QLocalSocket::ConnectedState) << i;
    // The one that spoke lately still gets its answers, and so does a newcomer.
    clients[0]->write(le({1, 0, 0, kFrameFlagSend, 0}));
    EXPECT_EQ(clients[0]->read(4), le({7}));
    EXPECT_EQ(SendToWindow(QStringLiteral("Capped"), 1, 0, 0), 7);
}

// Clients that connect again and again, as fast as the endpoint takes them, keep it at its
// cap; a client that comes meanwhile is still served, every time. The crowd holds its last
// connections open, or closes each one at once.
TEST(EndpointLimits, NewcomersBeyondTheCapWaitUntilAConnectionHasHadItsTimeToSpeak)
{
    FakeTick tick;
    Recorder r;
    r.result = 3;
    MessageEndpoint endpoint(QStringLiteral("Grace"), r.handler());
    ASSERT_TRUE(endpoint.listen());
    ASSERT_EQ(endpoint.limits().evictionGraceMs, 100u);
    std::vector<std::unique_ptr<RawClient>> first, later;
    for (int i = 0; i < 64; ++i)
        first.push_back(std::make_unique<RawClient>(QStringLiteral("Grace")));
    ASSERT_TRUE(waitUntil([&] { return endpoint.connectionCount() == 64; }));
    // 64 more at once, while the first ones are not yet 100 ms old: they wait in the queue.
    tick.now += 99;
    for (int i = 0; i < 64; ++i)
        later.push_back(std::make_unique<RawClient>(QStringLiteral("Grace")));
    // The last of the first ones speaks only now, and is answered.
    first.back()->write(le({WM_BOARD_EVENT, 1, 0, kFrameFlagSend, 0}));
    EXPECT_EQ(first.back()->read(4), le({3}));
    EXPECT_EQ(endpoint.connectionCount(), 64);
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i]->socket().state(), QLocalSocket::ConnectedState) << i;

    // Their time over, the 63 silent ones give way, oldest first; the one that spoke stays.
    tick.now += 1;
    for (size_t i = 0; i + 1 < first.size(); ++i)
        EXPECT_TRUE(first[i]->waitClosed()) << i;
    EXPECT_TRUE(waitUntil([&] { return endpoint.connectionCount() == 64; }));
    EXPECT_TRUE(staysOpen(*first.back()));
    // The newcomers were taken in the order they came: the last one waits still.
    later.front()->write(le({WM_BOARD_EVENT, 2, 0, kFrameFlagSend, 0}));
    EXPECT_EQ(later.front()->read(4), le({3}));
    EXPECT_EQ(later.back()->socket().state(), QLocalSocket::ConnectedState);
}

TEST(EndpointLimits, ANewClientGetsThroughWhileACrowdKeepsReconnecting)
{
    constexpr int kCrowd = 8;
    constexpr int kPings = 25;
    constexpr int kMaxConnectsEach = 200000;
    for (const int held : {32, 0}) {
        SCOPED_TRACE(held ? "the crowd holds its connections" : "the crowd closes each connection");
        Recorder r;
        r.result = 5;
        MessageEndpoint endpoint(QStringLiteral("Crowded"), r.handler());
        ASSERT_TRUE(endpoint.listen());
        const QByteArray path = QFile::encodeName(pathOf(QStringLiteral("Crowded")));

        std::atomic<bool> stop{false};
        std::atomic<int> connects{0};
        std::vector<std::thread> crowd;
        for (int t = 0; t < kCrowd; ++t) {
            crowd.emplace_back([&] {
                std::deque<int> open;
                for (int i = 0; i < kMaxConnectsEach && !stop; ++i) {
                    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                    // A full listen queue makes connect wait: never past the end of the test.
                    timeval tv{0, 100 * 1000};
                    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
                    sockaddr_un addr{};
                    addr.sun_family = AF_UNIX;
                    std::strncpy(addr.sun_path, path.constData(), sizeof(addr.sun_path) - 1);
                    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
                        ::close(fd);
                        continue;
                    }
                    ++connects;
                    open.push_back(fd);
                    while (int(open.size()) > held) {
                        ::close(open.front());
                        open.pop_front();
                    }
                }
                for (int fd : open)
                    ::close(fd);
            });
        }

        // The pings come from a thread of their own: this one serves the endpoint.
        std::atomic<bool> crowded{false};
        std::atomic<int> answered{0};
        std::atomic<bool> pinged{false};
        std::unique_ptr<QThread> pinger(QThread::create([&] {
            while (!crowded && !stop)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            for (int i = 0; i < kPings && !stop; ++i) {
                if (SendToWindow(QStringLiteral("Crowded"), WM_SERVER_REGISTER, 101, 0, {}, msgtest::kWaitMs) == 5)
                    ++answered;
            }
            pinged = true;
        }));
        pinger->start();
        // Crowded: the cap reached and a good many connections turned away since.
        const bool reached = waitUntil([&] { return connects > 2000; }, 60000);
        crowded = true;
        EXPECT_TRUE(reached) << connects;
        if (held)
            EXPECT_EQ(endpoint.connectionCount(), 64);
        const bool done = waitUntil([&] { return pinged.load(); }, 4 * 60000);
        stop = true;
        waitUntil([&] { return pinged.load(); }, msgtest::kWaitMs);
        pinger->wait();
        for (std::thread& t : crowd)
            t.join();
        EXPECT_TRUE(done);
        EXPECT_EQ(answered, kPings) << connects << " connections";
        EXPECT_EQ(int(r.got.size()), answered.load());
    }
}

TEST(EndpointLimits, ConnectionWithoutAWholeFrameForThirtySecondsIsClosed)
{
    const QByteArray whole = le({WM_BOARD_EVENT, 2, 0, 0, 0});
    const struct {
        const char* name;
        QByteArray first;   // written on connecting
        uint32_t later;     // ms after connecting, when `second` is written
        QByteArray second;
        uint32_t check;     // ms after connecting, when idle connections are dropped
        bool closed;
    } cases[] = {
        {"silent, just under", {}, 0, {}, 29999, false},
        {"silent", {}, 0, {}, 30000, true},
        {"part of a header", whole.left(7), 0, {}, 30000, true},
        {"header without its payload", le({WM_COPYDATA, 0, 101, 0, 10}), 0, {}, 30000, true},
        {"bytes trickling in never count", whole.left(5), 20000, whole.mid(5, 5), 30000, true},
        {"a whole frame restarts the wait", {}, 20000, whole, 30000, false},
        {"idle again after the frame", {}, 20000, whole, 50000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTick tick;
        Recorder r;
        MessageEndpoint endpoint(QStringLiteral("Idle"), r.handler());
        ASSERT_TRUE(endpoint.listen());
        const uint32_t start = tick.now;
        RawClient client(QStringLiteral("Idle"));
        ASSERT_TRUE(waitUntil([&] { return endpoint.connectionCount() == 1; }));
        client.write(c.first);
        waitUntil([] { return false; }, 30);
        tick.now = start + c.later;
        client.write(c.second);
        waitUntil([] { return false; }, 30);
        tick.now = start + c.check;
        endpoint.dropIdleConnections();
        if (c.closed)
            EXPECT_TRUE(client.waitClosed());
        else
            EXPECT_TRUE(staysOpen(client));
        EXPECT_EQ(endpoint.connectionCount(), c.closed ? 0 : 1);
    }
}

TEST(EndpointLimits, TheEndpointsOwnTimerDropsIdleConnections)
{
    FakeTick tick;
    MessageEndpoint endpoint(QStringLiteral("Timer"), Recorder().handler());
    EndpointLimits limits;
    limits.idleTimeoutMs = 40;
    endpoint.setLimits(limits);
    ASSERT_TRUE(endpoint.listen());
    RawClient client(QStringLiteral("Timer"));
    ASSERT_TRUE(waitUntil([&] { return endpoint.connectionCount() == 1; }));
    EXPECT_TRUE(staysOpen(client));
    tick.now += 40;
    EXPECT_TRUE(client.waitClosed());
}

TEST(EndpointLimits, BytesOfUnfinishedFramesAreBoundedPerEndpoint)
{
    Recorder r;
    r.result = 9;
    MessageEndpoint endpoint(QStringLiteral("Flood"), r.handler());
    ASSERT_TRUE(endpoint.listen());
    ASSERT_EQ(endpoint.limits().maxBufferedBytes, 32 * 1024 * 1024);

    // Three frames of 16 MiB, each short of its last byte: two of them pass 32 MiB.
    const QByteArray header = le({WM_COPYDATA, 0, 101, kFrameFlagSend, kMaxFramePayload});
    const QByteArray almost = header + QByteArray(qsizetype(kMaxFramePayload) - 1, 'f');
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(std::make_unique<RawClient>(QStringLiteral("Flood")));
        clients.back()->write(almost);
    }
    auto openOnes = [&] {
        std::vector<RawClient*> open;
        for (auto& c : clients) {
            if (c->socket().state() == QLocalSocket::ConnectedState)
                open.push_back(c.get());
        }
        return open;
    };
    ASSERT_TRUE(waitUntil([&] { return openOnes().size() == 1 && openOnes()[0]->socket().bytesToWrite() == 0; }));
    EXPECT_TRUE(r.got.empty());

    // The one left is served once its last byte comes, and its room is free again.
    RawClient* survivor = openOnes()[0];
    survivor->write("!");
    EXPECT_EQ(survivor->read(4), le({9}));
    ASSERT_EQ(r.got.size(), 1u);
    EXPECT_EQ(r.got[0].payload.size(), qsizetype(kMaxFramePayload));
    EXPECT_EQ(SendToWindow(QStringLiteral("Flood"), WM_COPYDATA, 0, 101, QByteArray(qsizetype(kMaxFramePayload), 'g'),
                           msgtest::kWaitMs),
              9);
}

TEST(EndpointLimits, ResultsAPeerDoesNotReadAreBounded)
{
    // 40,000 sends make 160 KB of results, more than the 64 KiB an endpoint keeps unread.
    QByteArray sends;
    for (uint32_t i = 0; i < 40000; ++i)
        sends += le({1, i, 0, kFrameFlagSend, 0});
    for (bool reads : {false, true}) {
        SCOPED_TRACE(reads ? "reads its results" : "never reads");
        Recorder r;
        r.result = 1;
        MessageEndpoint endpoint(QStringLiteral("Unread"), r.handler());
        ASSERT_TRUE(endpoint.listen());
        BareClient client(QStringLiteral("Unread"));
        ASSERT_TRUE(client.connected());
        qsizetype answers = 0;
        bool open = true;
        for (qsizetype at = 0; at < sends.size() && open; at += 20 * 1000) {
            open = client.writeAll(sends.mid(at, 20 * 1000));
            if (reads)
                answers += client.readAnswers();
        }
        if (reads) {
            EXPECT_TRUE(open);
            waitUntil([&] {
                answers += client.readAnswers();
                return answers == 40000;
            });
            EXPECT_EQ(answers, 40000);
        } else {
            EXPECT_TRUE(waitUntil([&] { return endpoint.connectionCount() == 0; }));
            EXPECT_LT(r.got.size(), 40000u);
        }
    }
}

} // namespace
