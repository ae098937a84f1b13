// Endpoints in a runtime folder without room: a killed program's files are taken over on
// a full disk, and a window that finds no room for its socket is reached once room is back.

#include "Folders.h"
#include "Messaging.h"
#include "fullfs.h"
#include "peer_process.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using msgtest::PeerProcess;
using msgtest::waitUntil;

namespace {

// The peers' runtime folder on a small tmpfs of its own, for this test only.
class FullRuntimeFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        small_.emplace(256);
        if (!small_->Mounted())
            GTEST_SKIP() << small_->WhyNot();
        ASSERT_EQ(::chmod(QFile::encodeName(small_->Path()).constData(), 0700), 0);
        savedRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(small_->Path()));
        SetRuntimeFolderForTests({});
        folder_ = RuntimeFolder();
        ASSERT_EQ(folder_, small_->Path() + "/velmora");
    }

    void TearDown() override
    {
        if (!small_->Mounted())
            return;
        qputenv("XDG_RUNTIME_DIR", savedRuntime_);
        SetRuntimeFolderForTests({});
    }

    enum class Fullness { NoByteLeft, NoInodeLeft };

    bool Fill(Fullness fullness) { return fullness == Fullness::NoByteLeft ? small_->Fill() : small_->TakeEveryInode(); }

    // Entries of the runtime folder.
    QStringList Entries() const
    {
        return QDir(folder_).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    std::optional<testsupport::SmallFileSystem> small_;
    QByteArray savedRuntime_;
    QString folder_;
};

// A program killed while it listened, or while it held the folder's lock to start
// listening: its socket files, and that lock file, stay behind. A disk is full when no
// byte is left (what dd leaves) or no inode (on many small files).
TEST_F(FullRuntimeFolder, AKilledWindowsFilesAreTakenOverAndItsSuccessorIsReached)
{
    for (const Fullness fullness : {Fullness::NoByteLeft, Fullness::NoInodeLeft}) {
        for (const bool killedWhileClaiming : {false, true}) {
            SCOPED_TRACE(std::string(fullness == Fullness::NoByteLeft ? "no byte left" : "no inode left")
                         + (killedWhileClaiming ? ", its lock file left too" : ", its sockets left"));
            PeerProcess killed;
            ASSERT_TRUE(killed.start({QStringLiteral("listen"), QStringLiteral("Tessaro")}));
            ASSERT_TRUE(killed.waitForLine(QStringLiteral("ready")).startsWith("ready"))
                << killed.lines().join('\n').toStdString();
            killed.kill();
            ASSERT_TRUE(QFile::exists(folder_ + "/Tessaro"));
            const QString listenLock = folder_ + "/.listen.lock";
            if (killedWhileClaiming) {
                const pid_t child = ::fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    QLockFile lock(listenLock);
                    ::_exit(lock.tryLock(0) ? 0 : 1); // never let go: no destructor runs
                }
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                ASSERT_TRUE(QFile::exists(listenLock));
            }
            ASSERT_TRUE(Fill(fullness));
            EXPECT_FALSE(FindWindowByTitle(QStringLiteral("Tessaro")));

            PeerProcess restarted;
            ASSERT_TRUE(restarted.start({QStringLiteral("listen"), QStringLiteral("Tessaro")}));
            EXPECT_TRUE(restarted.waitForLine(QStringLiteral("ready")).startsWith("ready"))
                << restarted.lines().join('\n').toStdString();
            EXPECT_TRUE(FindWindowByTitle(QStringLiteral("Tessaro")));
            EXPECT_EQ(SendToWindow(QStringLiteral("Tessaro"), 1, 0, 0), 7);
            EXPECT_EQ(restarted.finish(), 0);
            EXPECT_EQ(Entries(), QStringList()) << "what a clean end leaves";
            small_->FreeRoom();
        }
    }
}

TEST_F(FullRuntimeFolder, AWindowWithoutRoomForItsSocketIsReachedOnceRoomIsFreed)
{
    ASSERT_TRUE(small_->TakeEveryInode());
    EXPECT_EQ(EndpointListenError(), ENOSPC);

    PeerProcess window;
    ASSERT_TRUE(window.start({QStringLiteral("listen"), QStringLiteral("Tessaro")}));
    const QString waiting = window.waitForLine(QStringLiteral("waiting"));
    EXPECT_TRUE(waiting.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << window.lines().join('\n').toStdString();
    MessageEndpoint here(QStringLiteral("Other"), [](int32_t, int32_t, int32_t, const QByteArray&) { return 5; });
    bool heard = false;
    QObject::connect(&here, &MessageEndpoint::listening, [&heard] { heard = true; });
    EXPECT_FALSE(here.listen());
    EXPECT_EQ(here.errorNumber(), ENOSPC) << here.errorString().toStdString();
    EXPECT_TRUE(here.isRetrying());
    EXPECT_FALSE(FindWindowByTitle(QStringLiteral("Tessaro")));
    EXPECT_EQ(Entries(), QStringList()) << "a try that fails leaves nothing";

    small_->FreeRoom();
    EXPECT_TRUE(window.waitForLine(QStringLiteral("ready")).startsWith("ready")) << window.lines().join('\n').toStdString();
    EXPECT_EQ(SendToWindow(QStringLiteral("Tessaro"), 1, 0, 0), 7);
    EXPECT_TRUE(waitUntil([&] { return heard; }));
    EXPECT_TRUE(here.isListening());
    EXPECT_FALSE(here.isRetrying());
    EXPECT_EQ(EndpointListenError(), 0);

    // A title taken by a live window is no want of room: it is not tried again.
    MessageEndpoint second(QStringLiteral("Tessaro"), {});
    EXPECT_FALSE(second.listen());
    EXPECT_FALSE(second.isRetrying());
    EXPECT_EQ(window.finish(), 0);
}

// A runtime folder with exactly the inodes an endpoint's sockets take: it comes up, the lock
// file kept for older builds giving way to its sockets. With one fewer it says the disk is
// full, waits for room and leaves nothing.
TEST_F(FullRuntimeFolder, AnEndpointComesUpWithExactlyTheInodesOfItsSockets)
{
    const struct {
        const char* name;
        QString title;
        int sockets;
    } cases[] = {{"a window with a title", QStringLiteral("Tessaro"), 2}, {"an endpoint with a handle only", {}, 1}};
    for (const auto& c : cases) {
        for (const int inodes : {c.sockets, c.sockets - 1}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(inodes) + " inodes free");
            ASSERT_TRUE(small_->TakeEveryInode(inodes));
            {
                MessageEndpoint here(c.title, [](int32_t, int32_t, int32_t, const QByteArray&) { return 5; });
                const bool up = here.listen();
                if (inodes == c.sockets) {
                    EXPECT_TRUE(up) << here.errorString().toStdString();
                    QStringList sockets{HandleEndpointName(here.handle())};
                    if (!c.title.isEmpty())
                        sockets << c.title;
                    sockets.sort(Qt::CaseInsensitive);
                    EXPECT_EQ(Entries(), sockets);
                    for (const QString& name : sockets) {
                        QLocalSocket peer;
                        peer.connectToServer(folder_ + "/" + name);
                        EXPECT_TRUE(peer.waitForConnected(5000)) << name.toStdString() << " does not listen";
                    }
                } else {
                    EXPECT_FALSE(up);
                    EXPECT_EQ(here.errorNumber(), ENOSPC) << here.errorString().toStdString();
                    EXPECT_TRUE(here.isRetrying());
                    EXPECT_EQ(Entries(), QStringList()) << "a try that fails leaves nothing";
                }
            }
            EXPECT_EQ(Entries(), QStringList()) << "what a clean end leaves";
            small_->FreeRoom();
        }
    }
}

} // namespace
