// Endpoints, sends and posts: within this process, over raw sockets with hand-made
// frames, and with a second program.

#include "Folders.h"
#include "Messaging.h"
#include "SingleInstance.h"
#include "peer_process.h"
#include "wire_support.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <set>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using msgtest::Elsewhere;
using msgtest::PeerProcess;
using msgtest::Planting;
using msgtest::plantLink;
using msgtest::plantings;
using msgtest::RawClient;
using msgtest::Received;
using msgtest::Recorder;
using msgtest::le;
using msgtest::modeOf;
using msgtest::pathOf;
using msgtest::waitUntil;
using testsupport::bytes;
using testsupport::hex;

namespace {

// Every test of this program, and the peers it starts, share a private runtime folder.
class RuntimeEnvironment : public ::testing::Environment {
public:
    // Runs once, before any test. It points XDG_RUNTIME_DIR at a fresh temporary folder, so every
    // endpoint this program opens, and every peer process it starts with this environment, finds
    // its sockets in the same private place. It also keeps the tests off the user's real runtime
    // folder.
    void SetUp() override
    {
        // QTemporaryDir removes its folder, and everything in it, when it is destroyed; the
        // unique_ptr keeps it alive until TearDown.
        dir_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(dir_->isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_->path()));
        // The runtime folder is derived from the variable set just above, so it must lie inside
        // the temporary folder; otherwise the tests would share sockets with whatever else runs
        // for this user.
        ASSERT_FALSE(RuntimeFolder().isEmpty());
        ASSERT_TRUE(RuntimeFolder().startsWith(dir_->path()));
    }
    // Runs after the last test, deleting the temporary folder with any socket files the tests left
    // behind.
    void TearDown() override { dir_.reset(); }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

// Registering at static initialisation makes gtest run the environment around the whole suite;
// gtest owns the object from here on. The variable exists only for this side effect, hence
// [[maybe_unused]].
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new RuntimeEnvironment);

// ---- one process ------------------------------------------------------------------

TEST(MessageEndpoint, ListensUnderTitleAndHandle)
{
    Recorder r;
    MessageEndpoint endpoint(QStringLiteral("Alpha"), r.handler());
    // A constructed endpoint does not listen until listen() is called.
    EXPECT_FALSE(endpoint.isListening());
    ASSERT_TRUE(endpoint.listen()) << endpoint.errorString().toStdString();
    // A listening endpoint has a handle, and 0 is never one, so 0 can stand for "no endpoint".
    EXPECT_NE(endpoint.handle(), 0u);

    // A titled endpoint listens on two sockets, one named by its title and one by its handle; both
    // must exist, be sockets, and be open to the owner only.
    const QString titleSocket = pathOf(QStringLiteral("Alpha"));
    const QString handleSocket = pathOf(HandleEndpointName(endpoint.handle()));
    for (const QString& path : {titleSocket, handleSocket}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(S_ISSOCK(modeOf(path)));
        EXPECT_EQ(modeOf(path) & 0777, 0600u);
    }
    // The folder holding them is owner-only as well, 0700.
    EXPECT_EQ(modeOf(RuntimeFolder()) & 0777, 0700u);
    EXPECT_TRUE(FindWindowByTitle(QStringLiteral("Alpha")));

    // close() removes both socket files, so the title can no longer be found and a later endpoint
    // may take it.
    endpoint.close();
    EXPECT_FALSE(endpoint.isListening());
    EXPECT_FALSE(QFile::exists(titleSocket));
    EXPECT_FALSE(QFile::exists(handleSocket));
    EXPECT_FALSE(FindWindowByTitle(QStringLiteral("Alpha")));
}

TEST(MessageEndpoint, HandlesAreNonzeroDistinctAndNamed)
{
    // A handle's socket name is "h-" and eight upper-case hex digits, zero-padded: 0x00ABCDEF
    // gives "h-00ABCDEF".
    EXPECT_EQ(HandleEndpointName(0x00ABCDEFu), QStringLiteral("h-00ABCDEF"));
    EXPECT_EQ(HandleEndpointName(0xFFFFFFFFu), QStringLiteral("h-FFFFFFFF"));

    std::vector<std::unique_ptr<MessageEndpoint>> endpoints;
    std::set<uint32_t> handles;
    for (int i = 0; i < 8; ++i) {
        // An empty title makes an endpoint reachable by handle only; eight of them must all
        // listen.
        endpoints.push_back(std::make_unique<MessageEndpoint>(QString(), MessageHandler()));
        ASSERT_TRUE(endpoints.back()->listen());
        EXPECT_NE(endpoints.back()->handle(), 0u);
        handles.insert(endpoints.back()->handle());
    }
    // The set drops duplicates, so equal sizes mean eight distinct handles.
    EXPECT_EQ(handles.size(), endpoints.size());
}

TEST(MessageEndpoint, SendRunsTheHandlerAndPostIsQueued)
{
    Recorder r;
    r.result = 42;
    MessageEndpoint endpoint(QStringLiteral("Beta"), r.handler());
    ASSERT_TRUE(endpoint.listen());

    // A send runs the handler before SendToWindow returns and yields the handler's result, here
    // 42; so got holds the frame right after the call.
    EXPECT_EQ(SendToWindow(QStringLiteral("Beta"), 1000, 1, 2, "xy"), 42);
    ASSERT_EQ(r.got.size(), 1u);
    EXPECT_EQ(r.got[0].message, 1000);
    EXPECT_EQ(r.got[0].payload, QByteArray("xy"));
    EXPECT_EQ(SendToHandle(endpoint.handle(), 1001, 0, 0), 42);
    ASSERT_EQ(r.got.size(), 2u);

    r.got.clear();
    // Posts alternate between the two ways of naming the endpoint: even i by handle, odd i by
    // title.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(i % 2 ? PostToWindow(QStringLiteral("Beta"), WM_BOARD_EVENT, i, 0)
                          : PostToHandle(endpoint.handle(), WM_BOARD_EVENT, i, 0));
    EXPECT_TRUE(r.got.empty()); // a post never runs inside the poster's call
    // Posts are handled only once this thread serves its events, which waitUntil lets happen.
    ASSERT_TRUE(waitUntil([&] { return r.got.size() == 10; }));
    // All ten arrive in the order posted, whichever way each was addressed.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(r.got[size_t(i)].wParam, i);
}

TEST(MessageEndpoint, PayloadLimitHoldsInProcessToo)
{
    Recorder r;
    r.result = 3;
    MessageEndpoint endpoint(QStringLiteral("Lambda"), r.handler());
    ASSERT_TRUE(endpoint.listen());
    // A payload of exactly kMaxFramePayload bytes is accepted; one byte more is refused by the
    // sending side, by send and post alike.
    const QByteArray limit(qsizetype(kMaxFramePayload), 'p');
    const QByteArray over = limit + 'p';
    EXPECT_EQ(SendToWindow(QStringLiteral("Lambda"), WM_COPYDATA, 0, 101, limit), 3);
    EXPECT_EQ(SendToWindow(QStringLiteral("Lambda"), WM_COPYDATA, 0, 101, over), std::nullopt);
    EXPECT_FALSE(PostToHandle(endpoint.handle(), WM_COPYDATA, 0, 101, over));
    // The pause gives a post that slipped through time to arrive, so got.size() of 1 proves only
    // the first send reached the handler.
    waitUntil([] { return false; }, 50);
    EXPECT_EQ(r.got.size(), 1u);
}

TEST(MessageEndpoint, NoSuchWindow)
{
    EXPECT_EQ(SendToWindow(QStringLiteral("Nobody"), 1, 0, 0), std::nullopt);
    EXPECT_FALSE(PostToWindow(QStringLiteral("Nobody"), 1, 0, 0));
    EXPECT_FALSE(FindWindowByTitle(QStringLiteral("Nobody")));
    // Handle 0 never names an endpoint, and 0x7654321 is taken by no endpoint here, so both fail
    // like an unknown title.
    EXPECT_EQ(SendToHandle(0, 1, 0, 0), std::nullopt);
    EXPECT_EQ(SendToHandle(0x7654321u, 1, 0, 0), std::nullopt);
    EXPECT_FALSE(PostToHandle(0, 1, 0, 0));
    EXPECT_FALSE(PostToHandle(0x7654321u, 1, 0, 0));
}

TEST(MessageEndpoint, TitlesArePlainNames)
{
    // Valid titles may hold spaces and dots and run to 64 characters; 65 characters, path parts,
    // "." and "..", empty, and an embedded NUL are refused.
    const struct {
        QString title;
        bool valid;
    } cases[] = {
        {QStringLiteral("TVR_Server"), true},
        {QStringLiteral("Tessaro"), true},
        {QStringLiteral("Tool Program 2.1"), true},
        {QString(64, QLatin1Char('x')), true},
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("../Tessaro"), false},
        {QStringLiteral("/tmp/x"), false},
        {QString(65, QLatin1Char('x')), false},
        {QStringLiteral("nul") + QChar(0) + QStringLiteral("x"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(IsValidEndpointTitle(c.title), c.valid);
        // An invalid title must fail on every path: send, post, lookup and listen.
        if (c.valid)
            continue;
        EXPECT_EQ(SendToWindow(c.title, 1, 0, 0), std::nullopt);
        EXPECT_FALSE(PostToWindow(c.title, 1, 0, 0));
        EXPECT_FALSE(FindWindowByTitle(c.title));
        // An empty title is skipped for listen because an endpoint without a title listens by
        // handle only and would succeed.
        if (!c.title.isEmpty()) {
            MessageEndpoint endpoint(c.title, MessageHandler());
            EXPECT_FALSE(endpoint.listen());
        }
    }
}

TEST(MessageEndpoint, LiveTitleIsNotTaken)
{
    Recorder first;
    first.result = 1;
    MessageEndpoint a(QStringLiteral("Delta"), first.handler());
    ASSERT_TRUE(a.listen());
    {
        // The second endpoint is refused and says why; leaving this scope destroys it, which must
        // not remove the first one's socket.
        MessageEndpoint b(QStringLiteral("Delta"), MessageHandler());
        EXPECT_FALSE(b.listen());
        EXPECT_FALSE(b.errorString().isEmpty());
    }
    // The refused endpoint removed nothing: the first one is still reached from outside.
    RawClient client(QStringLiteral("Delta"));
    ASSERT_TRUE(client.connected());
    client.write(le({7, 0, 0, kFrameFlagSend, 0}));
    // Frames are five little-endian 32-bit words; flags kFrameFlagSend ask for a reply, and the
    // reply 1 is first's result.
    EXPECT_EQ(hex(client.read(4)), hex(le({1})));
}

TEST(MessageEndpoint, StaleSocketIsReplaced)
{
    // What a crashed program leaves: a socket file nobody listens on.
    const QByteArray stale = QFile::encodeName(pathOf(QStringLiteral("Epsilon")));
    // Binding creates the socket file; closing without unlinking leaves the file with nobody
    // listening, so a connect to it is refused.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, stale.constData(), sizeof(addr.sun_path) - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(S_ISSOCK(modeOf(QFile::decodeName(stale))));
    // A socket file alone does not count as a window; only one that accepts a connection does.
    EXPECT_FALSE(FindWindowByTitle(QStringLiteral("Epsilon")));

    Recorder r;
    r.result = 5;
    MessageEndpoint endpoint(QStringLiteral("Epsilon"), r.handler());
    // listen() must take the stale path over and then serve on it, answering 5.
    ASSERT_TRUE(endpoint.listen()) << endpoint.errorString().toStdString();
    RawClient client(QStringLiteral("Epsilon"));
    client.write(le({7, 0, 0, kFrameFlagSend, 0}));
    EXPECT_EQ(hex(client.read(4)), hex(le({5})));
}

// Whatever else is left at the title's path in the user's private folder is replaced as a
// stale socket is; a link is never followed, and what it points to stays as it was.
TEST(MessageEndpoint, OtherEntryUnderTheTitleIsReplaced)
{
    const Elsewhere elsewhere;
    ASSERT_TRUE(elsewhere.made());
    // A live endpoint of its own, reached only through a link.
    MessageEndpoint live(QStringLiteral("Omicron"), [](int32_t, int32_t, int32_t, const QByteArray&) { return 9; });
    ASSERT_TRUE(live.listen());
    // Each planting puts some other kind of entry at the title's path; a link to Omicron's live
    // socket is added to check that replacing a link removes the link and not what it points to.
    std::vector<Planting> cases = plantings(elsewhere);
    cases.push_back({"a link to a live endpoint", [](const QString& p) { return plantLink(pathOf("Omicron"), p); }});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString title = QStringLiteral("Xi");
        // The plant goes in before the endpoint is built, so listen() meets it in place.
        ASSERT_TRUE(c.plant(pathOf(title)));
        Recorder r;
        r.result = 5;
        {
            MessageEndpoint endpoint(title, r.handler());
            ASSERT_TRUE(endpoint.listen()) << endpoint.errorString().toStdString();
            // Whatever was planted, the path now holds a real socket that answers.
            EXPECT_TRUE(S_ISSOCK(modeOf(pathOf(title))));
            RawClient client(title);
            client.write(le({7, 0, 0, kFrameFlagSend, 0}));
            EXPECT_EQ(hex(client.read(4)), hex(le({5})));
        }
        // With the endpoint destroyed at the closing brace, the title's path must hold nothing.
        EXPECT_EQ(modeOf(pathOf(title)), mode_t(0));
        EXPECT_TRUE(elsewhere.intact());
        // Omicron still answers 9, so its socket survived being the target of a replaced link.
        EXPECT_EQ(SendToWindow(QStringLiteral("Omicron"), 7, 0, 0), 9);
    }
}

// A folder is never removed: the endpoint says why it cannot listen under the title.
TEST(MessageEndpoint, FolderUnderTheTitleIsLeftAndSaid)
{
    // Both an empty folder and one with a file in it are refused alike.
    for (const bool empty : {true, false}) {
        SCOPED_TRACE(empty ? "empty folder" : "folder with a file");
        const QString folder = pathOf(QStringLiteral("Pi"));
        ASSERT_TRUE(QDir().mkpath(folder));
        if (!empty) {
            QFile file(folder + QStringLiteral("/inside"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        MessageEndpoint endpoint(QStringLiteral("Pi"), MessageHandler());
        EXPECT_FALSE(endpoint.listen());
        // The error text names the folder's path and says it is a folder, not a socket.
        EXPECT_EQ(endpoint.errorString().toStdString(), (folder + QStringLiteral(" is a folder, not a socket")).toStdString());
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_EQ(QFile::exists(folder + QStringLiteral("/inside")), !empty);
        // The folder is removed here so the next case starts with nothing at the path.
        ASSERT_TRUE(QDir(folder).removeRecursively());
    }
}

// ---- hand-made frames on the wire -----------------------------------------------------

class WireTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a fresh endpoint. The handler records every frame and returns twice its
        // wParam, computed in uint32_t so that large values wrap instead of overflowing a signed
        // int.
        endpoint = std::make_unique<MessageEndpoint>(
            QStringLiteral("Gamma"), [this](int32_t message, int32_t wParam, int32_t lParam, const QByteArray& payload) {
                got.push_back({message, wParam, lParam, payload});
                return int32_t(uint32_t(wParam) * 2u);
            });
        ASSERT_TRUE(endpoint->listen());
    }

    // Destroyed after each test, which frees the title "Gamma" for the next.
    std::unique_ptr<MessageEndpoint> endpoint;
    std::vector<Received> got;
};

TEST_F(WireTest, SendIsAnsweredWithFourLittleEndianBytes)
{
    RawClient client(QStringLiteral("Gamma"));
    ASSERT_TRUE(client.connected());
    // Message 0x4A arrives as WM_COPYDATA. The reply is 0x40000001 * 2 = 0x80000002, which on the
    // wire is 02 00 00 80 in little-endian order.
    client.write(le({0x4A, 0x40000001u, 101, kFrameFlagSend, 3}) + QByteArray("abc"));
    EXPECT_EQ(hex(client.read(4)), hex(bytes({0x02, 0x00, 0x00, 0x80})));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_COPYDATA);
    EXPECT_EQ(got[0].wParam, 0x40000001);
    EXPECT_EQ(got[0].lParam, 101);
    EXPECT_EQ(got[0].payload, QByteArray("abc"));
}

TEST_F(WireTest, PostAndSendInOneWriteAreHandledInOrder)
{
    RawClient client(QStringLiteral("Gamma"));
    // Three frames in one write; only the middle one, a send, is answered: 21 * 2 = 42.
    client.write(le({WM_BOARD_EVENT, 20, 0, 0, 0}) + le({WM_SERVER_REGISTER, 21, 0, kFrameFlagSend, 0})
                 + le({WM_BOARD_EVENT, 24, 0, 0, 0}));
    EXPECT_EQ(hex(client.read(4)), hex(le({42})));
    // The posts on either side are handled too, in wire order.
    ASSERT_TRUE(waitUntil([&] { return got.size() == 3; }));
    EXPECT_EQ(got[0].wParam, 20);
    EXPECT_EQ(got[1].wParam, 21);
    EXPECT_EQ(got[2].wParam, 24);
    EXPECT_EQ(client.socket().bytesAvailable(), 0); // posts are never answered
}

TEST_F(WireTest, SplitFrameIsAnsweredWhenComplete)
{
    RawClient client(QStringLiteral("Gamma"));
    const QByteArray frame = le({WM_COPYDATA, 3, 100, kFrameFlagSend, 5}) + QByteArray("hello");
    // The frame's 20-byte header is cut after 3 bytes and after 19, one byte short of whole; the
    // 5-byte payload is then cut after 2 bytes. Four pieces are written in turn.
    const qsizetype cuts[] = {0, 3, 19, 22, frame.size()};
    for (size_t i = 0; i + 1 < std::size(cuts); ++i) {
        client.write(frame.mid(cuts[i], cuts[i + 1] - cuts[i]));
        // After every piece but the last the handler must not have run, since the frame is not yet
        // whole.
        if (i + 2 < std::size(cuts)) {
            // Give the endpoint every chance to act on a part.
            waitUntil([] { return false; }, 50);
            EXPECT_TRUE(got.empty());
        }
    }
    // Only the last piece completes the frame; its answer is wParam 3 * 2 = 6.
    EXPECT_EQ(hex(client.read(4)), hex(le({6})));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].payload, QByteArray("hello"));
}

TEST_F(WireTest, BadHeaderClosesTheConnection)
{
    const struct {
        const char* name;
        // A declared length one byte over kMaxFramePayload, or a flags word of 4, closes the
        // connection at once, before any payload is read.
        QByteArray bytes;
    } cases[] = {
        {"length over 16 MiB", le({WM_COPYDATA, 0, 101, kFrameFlagSend, kMaxFramePayload + 1})},
        {"unknown flag", le({WM_COPYDATA, 0, 101, 4, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(QStringLiteral("Gamma"));
        client.write(c.bytes);
        EXPECT_TRUE(client.waitClosed());
        // A connection closed for a bad header gets no answer.
        EXPECT_EQ(client.socket().bytesAvailable(), 0);
    }
    EXPECT_TRUE(got.empty());

    // The endpoint itself serves on.
    RawClient next(QStringLiteral("Gamma"));
    next.write(le({1, 8, 0, kFrameFlagSend, 0}));
    // A new connection still gets its answer, 8 * 2 = 16.
    EXPECT_EQ(hex(next.read(4)), hex(le({16})));
}

TEST_F(WireTest, TruncatedFrameIsDropped)
{
    {
        RawClient client(QStringLiteral("Gamma"));
        // The header declares 10 payload bytes but only 5 ("short") follow before the client
        // disconnects.
        client.write(le({WM_COPYDATA, 0, 101, 0, 10}) + QByteArray("short"));
        client.socket().disconnectFromServer();
    }
    RawClient next(QStringLiteral("Gamma"));
    next.write(le({1, 1, 0, kFrameFlagSend, 0}));
    EXPECT_EQ(hex(next.read(4)), hex(le({2})));
    // The truncated frame never reached the handler; only the next client's message 1 did.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, 1);
}

TEST_F(WireTest, PostJustBeforeTheClientClosesIsStillHandled)
{
    {
        RawClient client(QStringLiteral("Gamma"));
        client.write(le({WM_BOARD_EVENT, 900, 0, 0, 0}));
        // Waiting until the bytes are written puts the post in the endpoint's reach before the
        // close; the endpoint must still handle what was read before the connection ended.
        client.socket().waitForBytesWritten(msgtest::kWaitMs);
        client.socket().disconnectFromServer();
    }
    ASSERT_TRUE(waitUntil([&] { return got.size() == 1; }));
    EXPECT_EQ(got[0].wParam, 900);
}

TEST_F(WireTest, SenderGoneBeforeTheResult)
{
    {
        RawClient client(QStringLiteral("Gamma"));
        client.write(le({1, 3, 0, kFrameFlagSend, 0}));
        client.socket().waitForBytesWritten(msgtest::kWaitMs);
        // abort() drops the connection at once, so the endpoint writes its result to a socket
        // whose other end is gone.
        client.socket().abort();
    }
    ASSERT_TRUE(waitUntil([&] { return got.size() == 1; }));
    // Writing the result to the closed connection neither kills this process nor the endpoint.
    RawClient next(QStringLiteral("Gamma"));
    next.write(le({1, 4, 0, kFrameFlagSend, 0}));
    // The endpoint answers the next client, 4 * 2 = 8.
    EXPECT_EQ(hex(next.read(4)), hex(le({8})));
}

// A handler that runs an event loop (a modal box, say) must not see the next frame of the
// same sender before it returns.
TEST(MessageEndpointLifetime, FramesOfOneConnectionNeverOverlap)
{
    QStringList trace;
    std::unique_ptr<RawClient> client;
    // The handler returns the message number, and records begin and end so any overlap would show
    // as "begin 2" before "end 1".
    MessageEndpoint endpoint(QStringLiteral("Mu"), [&](int32_t message, int32_t, int32_t, const QByteArray&) {
        trace << QStringLiteral("begin %1").arg(message);
        if (message == 1) {
            // The next frame arrives while this handler still runs its loop.
            client->write(le({2, 0, 0, kFrameFlagSend, 0}));
            // The 100 ms wait serves events while frame 2 sits ready on the same connection.
            waitUntil([] { return false; }, 100);
        }
        trace << QStringLiteral("end %1").arg(message);
        return message;
    });
    ASSERT_TRUE(endpoint.listen());
    client = std::make_unique<RawClient>(QStringLiteral("Mu"));
    // Frame 1 is a post (flags 0), so the only answer read is frame 2's, which is 2.
    client->write(le({1, 0, 0, 0, 0}));
    EXPECT_EQ(hex(client->read(4)), hex(le({2})));
    EXPECT_EQ(trace, QStringList({"begin 1", "end 1", "begin 2", "end 2"}));
}

TEST(MessageEndpointLifetime, HandlerMayDestroyOrCloseItsEndpoint)
{
    for (bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "destroyed" : "closed");
        MessageEndpoint* endpoint = nullptr;
        std::unique_ptr<MessageEndpoint> owner;
        int calls = 0;
        // Inside its one call the handler destroys the endpoint through its owner, or closes it
        // through the raw pointer, depending on the case.
        owner = std::make_unique<MessageEndpoint>(QStringLiteral("Eta"), [&](int32_t, int32_t, int32_t, const QByteArray&) {
            ++calls;
            if (destroy)
                owner.reset();
            else
                endpoint->close();
            return 1;
        });
        endpoint = owner.get();
        ASSERT_TRUE(endpoint->listen());
        RawClient client(QStringLiteral("Eta"));
        // Two frames in one write: the second must not reach a dead or closed endpoint.
        client.write(le({1, 0, 0, kFrameFlagSend, 0}) + le({2, 0, 0, 0, 0}));
        // The endpoint closes the connection, and calls of 1 show the second frame was never
        // handled.
        EXPECT_TRUE(client.waitClosed());
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(FindWindowByTitle(QStringLiteral("Eta")));
    }
}

TEST(MessageEndpointLifetime, HandlerMaySendToAnotherEndpoint)
{
    Recorder inner;
    inner.result = 10;
    MessageEndpoint b(QStringLiteral("Theta"), inner.handler());
    // A handler may make a nested send: 77 goes on to Theta, which answers 10, and 10 + 1 gives
    // the 11 read below. A failed send would show as -100 + 1 = -99.
    MessageEndpoint a(QStringLiteral("Iota"), [](int32_t, int32_t wParam, int32_t, const QByteArray&) {
        return SendToWindow(QStringLiteral("Theta"), 5, wParam, 0).value_or(-100) + 1;
    });
    ASSERT_TRUE(a.listen());
    // Theta starts listening after Iota; it only needs to be up before the client's frame arrives.
    ASSERT_TRUE(b.listen());
    RawClient client(QStringLiteral("Iota"));
    client.write(le({1, 77, 0, kFrameFlagSend, 0}));
    EXPECT_EQ(hex(client.read(4)), hex(le({11})));
    ASSERT_EQ(inner.got.size(), 1u);
    EXPECT_EQ(inner.got[0].wParam, 77);
}

// A thread of the same process reaches the endpoint through its socket; the handler still
// runs on the endpoint's own thread.
TEST(MessageEndpointLifetime, OtherThreadsReachTheEndpointThread)
{
    // Both vectors are filled only on the thread that runs the handler; this thread reads them
    // after the wait.
    std::vector<QThread*> handlerThreads;
    std::vector<int32_t> wParams;
    MessageEndpoint endpoint(QStringLiteral("Kappa"), [&](int32_t, int32_t wParam, int32_t, const QByteArray&) {
        handlerThreads.push_back(QThread::currentThread());
        wParams.push_back(wParam);
        return wParam + 1;
    });
    ASSERT_TRUE(endpoint.listen());

    std::atomic<bool> done{false};
    std::optional<int32_t> sent;
    bool posted = false;
    std::thread worker([&] {
        // The worker's send blocks until the endpoint answers, which needs this thread to serve
        // events inside waitUntil below; kWaitMs bounds that wait.
        sent = SendToWindow(QStringLiteral("Kappa"), 1, 30, 0, {}, msgtest::kWaitMs);
        posted = PostToHandle(endpoint.handle(), 1, 40, 0);
        done = true;
    });
    // Both frames must have reached the handler, not merely been sent, before the worker is
    // joined.
    EXPECT_TRUE(waitUntil([&] { return done.load() && wParams.size() == 2; }));
    worker.join();
    // The send's result is wParam 30 + 1 = 31.
    EXPECT_EQ(sent, 31);
    EXPECT_TRUE(posted);
    ASSERT_EQ(wParams.size(), 2u);
    EXPECT_EQ(wParams[0], 30);
    EXPECT_EQ(wParams[1], 40);
    for (QThread* t : handlerThreads)
        EXPECT_EQ(t, QThread::currentThread());
}

// ---- peer credentials ---------------------------------------------------------------

TEST(PeerCredentials, UidOfTheOtherEnd)
{
    int pair[2];
    // Both ends of a socket pair belong to this process, so each reports this process's uid.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_EQ(PeerUid(pair[0]), ::getuid());
    EXPECT_EQ(PeerUid(pair[1]), ::getuid());
    ::close(pair[0]);
    ::close(pair[1]);

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // PeerUid gives no value for a descriptor that is not a socket, or for -1.
    EXPECT_EQ(PeerUid(pipeFds[0]), std::nullopt); // not a socket
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    EXPECT_EQ(PeerUid(-1), std::nullopt);
}

TEST(PeerCredentials, OnlyTheSameUserIsAllowed)
{
    // PeerAllowed admits a peer only when it has a uid equal to the endpoint's own; an unknown uid
    // is refused.
    const struct {
        std::optional<uid_t> peer;
        uid_t own;
        bool allowed;
    } cases[] = {
        {1000u, 1000u, true},
        {0u, 0u, true},
        {0u, 1000u, false}, // not even root gets in
        {1001u, 1000u, false},
        {1000u, 0u, false},
        {std::nullopt, 1000u, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PeerAllowed(c.peer, c.own), c.allowed);
}

// ---- two programs ------------------------------------------------------------------

TEST(TwoPrograms, SendAndPost)
{
    PeerProcess peer;
    ASSERT_TRUE(peer.start({QStringLiteral("listen"), QStringLiteral("Peer1")}));
    // The peer prints "ready" followed by its handle in decimal; section(' ', 1) takes that
    // number.
    const QString ready = peer.waitForLine(QStringLiteral("ready "));
    ASSERT_FALSE(ready.isEmpty()) << peer.lines().join('\n').toStdString();
    const uint32_t peerHandle = ready.section(QLatin1Char(' '), 1).toUInt();
    ASSERT_NE(peerHandle, 0u);

    EXPECT_TRUE(FindWindowByTitle(QStringLiteral("Peer1")));
    // The peer answers 7 * message + 3 * wParam + lParam + payload size.
    EXPECT_EQ(SendToWindow(QStringLiteral("Peer1"), 1000, 5, -3, "abc"), 7015);
    // The peer logs the payload as hex: 616263 is "abc".
    EXPECT_EQ(peer.waitForLine(QStringLiteral("got 1000")), QStringLiteral("got 1000 5 -3 616263"));
    // 7 * 2 + 3 * 0 + 1 + 0 = 15.
    EXPECT_EQ(SendToHandle(peerHandle, 2, 0, 1), 15);

    const QByteArray data = bytes({0x00, 0xFF, 0x10, 0x20});
    EXPECT_TRUE(PostToWindow(QStringLiteral("Peer1"), WM_COPYDATA, 0, 101, data));
    EXPECT_EQ(peer.waitForLine(QStringLiteral("got 74")), QStringLiteral("got 74 0 101 00ff1020"));
    EXPECT_TRUE(PostToHandle(peerHandle, WM_BOARD_EVENT, 24, 0));
    // Message 2034 is WM_BOARD_EVENT; "-" stands for an empty payload.
    EXPECT_EQ(peer.waitForLine(QStringLiteral("got 2034")), QStringLiteral("got 2034 24 0 -"));

    // A payload of the full 16 MiB crosses too.
    const QByteArray big(qsizetype(kMaxFramePayload), 'z');
    // With every number 0 the answer is just the payload size, 16 MiB.
    EXPECT_EQ(SendToWindow(QStringLiteral("Peer1"), 0, 0, 0, big, msgtest::kWaitMs), int32_t(kMaxFramePayload));

    // A clean exit, code 0, removes the peer's sockets, so its title is gone.
    EXPECT_EQ(peer.finish(), 0);
    EXPECT_FALSE(FindWindowByTitle(QStringLiteral("Peer1")));
}

TEST(TwoPrograms, RegisteredWindowGetsBoardEventsInOrder)
{
    PeerProcess peer;
    ASSERT_TRUE(peer.start({QStringLiteral("listen"), QStringLiteral("Peer2")}));
    ASSERT_FALSE(peer.waitForLine(QStringLiteral("ready")).isEmpty());

    Recorder r;
    MessageEndpoint client(QString(), r.handler());
    ASSERT_TRUE(client.listen());
    // Registering with wParam 101 and then 102 is answered 1; the 102 call passes this endpoint's
    // handle in lParam for the peer to post to.
    EXPECT_EQ(SendToWindow(QStringLiteral("Peer2"), WM_SERVER_REGISTER, 101, 0), 1);
    EXPECT_EQ(SendToWindow(QStringLiteral("Peer2"), WM_SERVER_REGISTER, 102, int32_t(client.handle())), 1);
    // The peer posts 40 board events, 800 to 839, each on a connection of its own.
    EXPECT_TRUE(PostToWindow(QStringLiteral("Peer2"), 3001, 800, 40));
    // The wait stops at 40 or more, and the next line rejects any extra event.
    ASSERT_TRUE(waitUntil([&] { return r.got.size() >= 40; }));
    ASSERT_EQ(r.got.size(), 40u);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(r.got[size_t(i)].message, WM_BOARD_EVENT);
        EXPECT_EQ(r.got[size_t(i)].wParam, 800 + i);
        EXPECT_EQ(r.got[size_t(i)].lParam, 0);
    }
}

TEST(TwoPrograms, ExactBytesOnTheWire)
{
    PeerProcess peer;
    // The raw peer answers every send with the given number, 305419896, which is 0x12345678.
    ASSERT_TRUE(peer.start({QStringLiteral("raw"), QStringLiteral("RawPeer"), QStringLiteral("305419896")}));
    ASSERT_FALSE(peer.waitForLine(QStringLiteral("ready")).isEmpty());

    // The peer logs the frame: five little-endian words (message 4a, wParam 0d0c0b0a, lParam 65 =
    // 101, a flags word of 1 for this send, length 3), then the payload 01 02 03.
    EXPECT_EQ(SendToWindow(QStringLiteral("RawPeer"), WM_COPYDATA, 0x0A0B0C0D, 101, bytes({1, 2, 3})), 0x12345678);
    EXPECT_EQ(peer.waitForLine(QStringLiteral("frame")),
              QStringLiteral("frame 4a0000000d0c0b0a650000000100000003000000010203"));

    // Counting the lines seen so far makes the next wait skip the first frame's line.
    const qsizetype seen = peer.lines().size();
    EXPECT_TRUE(PostToWindow(QStringLiteral("RawPeer"), WM_BOARD_EVENT, 20, 0));
    // A post's frame: message f2070000 = 2034, wParam 0x14 = 20, and zero lParam, flags and
    // length.
    EXPECT_EQ(peer.waitForLine(QStringLiteral("frame"), seen),
              QStringLiteral("frame f207000014000000000000000000000000000000"));
    EXPECT_TRUE(peer.lines().filter(QStringLiteral("partial")).isEmpty());
}

TEST(TwoPrograms, SendFailsWithoutAResult)
{
    const struct {
        const char* title;
        const char* behaviour;
    } cases[] = {
        {"Silent", "none"},  // never answers: the time-out ends the wait
        {"Closer", "close"}, // closes instead of answering
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        PeerProcess peer;
        ASSERT_TRUE(peer.start({QStringLiteral("raw"), QLatin1String(c.title), QLatin1String(c.behaviour)}));
        ASSERT_FALSE(peer.waitForLine(QStringLiteral("ready")).isEmpty());
        // A 300 ms time-out keeps the silent case short; both cases end without a result.
        EXPECT_EQ(SendToWindow(QLatin1String(c.title), 1, 0, 0, {}, 300), std::nullopt);
        // The peer did receive the frame, so the failure comes from the missing answer, not from
        // delivery.
        EXPECT_FALSE(peer.waitForLine(QStringLiteral("frame")).isEmpty());
    }
}

TEST(TwoPrograms, LiveTitleOfAnotherProgramIsNotTakenButADeadOneIs)
{
    PeerProcess peer;
    ASSERT_TRUE(peer.start({QStringLiteral("listen"), QStringLiteral("Peer3")}));
    ASSERT_FALSE(peer.waitForLine(QStringLiteral("ready")).isEmpty());

    PeerProcess second;
    ASSERT_TRUE(second.start({QStringLiteral("listen"), QStringLiteral("Peer3")}));
    // A second program cannot take a live title; it says "taken" and exits with code 3.
    EXPECT_FALSE(second.waitForLine(QStringLiteral("taken")).isEmpty());
    EXPECT_EQ(second.waitForExit(), 3);

    Recorder r;
    r.result = -9;
    MessageEndpoint mine(QStringLiteral("Peer3"), r.handler());
    // The same holds for an endpoint in this process.
    EXPECT_FALSE(mine.listen());
    EXPECT_EQ(SendToWindow(QStringLiteral("Peer3"), 1, 0, 0), 7); // still the peer

    peer.kill(); // leaves its socket files behind
    // The file still exists, yet the killed peer's title can no longer be found or sent to.
    EXPECT_TRUE(QFile::exists(pathOf(QStringLiteral("Peer3"))));
    EXPECT_FALSE(FindWindowByTitle(QStringLiteral("Peer3")));
    EXPECT_EQ(SendToWindow(QStringLiteral("Peer3"), 1, 0, 0), std::nullopt);
    // Now the dead peer's socket is replaced, and sends reach this endpoint, answering -9.
    ASSERT_TRUE(mine.listen()) << mine.errorString().toStdString();
    EXPECT_EQ(SendToWindow(QStringLiteral("Peer3"), 1, 0, 0), -9);
}

TEST(TwoPrograms, WithoutARuntimeFolderBothFindTheSameEndpointsAndLocks)
{
    // No XDG_RUNTIME_DIR, and another user took the old shared names in /tmp first: every
    // program of this user must still come to one folder.
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    // Every variable that chooses a folder is saved so that the end of the test can put it back.
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedTmp = qgetenv("TMPDIR");
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    const QString home = testsupport::scratchDir();
    const QString sharedTmp = testsupport::scratchDir();
    // A link at TMPDIR/velmora-<uid> leading into another folder plays the part of names taken in
    // /tmp first.
    ASSERT_TRUE(QFile::link(testsupport::scratchDir(), sharedTmp + QStringLiteral("/velmora-%1").arg(::getuid())));
    qunsetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_CACHE_HOME");
    qputenv("HOME", QFile::encodeName(home));
    qputenv("TMPDIR", QFile::encodeName(sharedTmp));
    // Clearing the overrides makes the folders be worked out again from the environment set above.
    SetRuntimeFolderForTests(QString());
    SetPrivateTempFolderForTests(QString());
    // With no runtime or cache variable the runtime folder falls back to HOME/.cache/velmora/run.
    ASSERT_EQ(RuntimeFolder(), home + QStringLiteral("/.cache/velmora/run"));

    PeerProcess server;
    ASSERT_TRUE(server.start({QStringLiteral("listen"), QStringLiteral("Peer4")}));
    ASSERT_FALSE(server.waitForLine(QStringLiteral("ready")).isEmpty()) << server.lines().join('\n').toStdString();
    Recorder r;
    MessageEndpoint client(QString(), r.handler());
    ASSERT_TRUE(client.listen());
    // The peer server runs in the same environment and so picked the same folder; registering and
    // one posted board event prove both reach each other.
    EXPECT_EQ(SendToWindow(QStringLiteral("Peer4"), WM_SERVER_REGISTER, 102, int32_t(client.handle())), 1);
    EXPECT_TRUE(PostToWindow(QStringLiteral("Peer4"), 3001, 800, 1));
    EXPECT_TRUE(waitUntil([&] { return r.got.size() == 1; }));

    PeerProcess holder;
    ASSERT_TRUE(holder.start({QStringLiteral("lock"), QStringLiteral("FolderRuleLock")}));
    ASSERT_FALSE(holder.waitForLine(QStringLiteral("locked")).isEmpty()) << holder.lines().join('\n').toStdString();
    // A SingleInstance lock taken by another program must be seen here too, so locks share the
    // same folder rule.
    SingleInstance second(QStringLiteral("FolderRuleLock"));
    EXPECT_FALSE(second.tryLock());

    // The peers stop before the environment is restored, while their folder is still the one in
    // use.
    holder.stop();
    server.stop();
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    qputenv("HOME", savedHome);
    // A saved empty value stands for an unset variable, so it is unset rather than set to empty.
    for (auto [name, value] : {std::pair{"TMPDIR", savedTmp}, std::pair{"XDG_CACHE_HOME", savedCache}}) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // With the environment back, the folders are worked out afresh for the tests that follow.
    SetRuntimeFolderForTests(QString());
    SetPrivateTempFolderForTests(QString());
}

} // namespace
