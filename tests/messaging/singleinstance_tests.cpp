// One instance per program and user.

#include "Folders.h"
#include "SingleInstance.h"
#include "peer_process.h"

#include <QFile>

#include <gtest/gtest.h>

using msgtest::PeerProcess;

namespace {

TEST(SingleInstance, SecondProgramIsRefused)
{
    PeerProcess first;
    ASSERT_TRUE(first.start({QStringLiteral("lock"), QStringLiteral("_TVR_SOFT_20070603_")}));
    ASSERT_FALSE(first.waitForLine(QStringLiteral("locked")).isEmpty());

    PeerProcess second;
    ASSERT_TRUE(second.start({QStringLiteral("lock"), QStringLiteral("_TVR_SOFT_20070603_")}));
    EXPECT_FALSE(second.waitForLine(QStringLiteral("refused")).isEmpty());
    EXPECT_EQ(second.waitForExit(), 1);

    SingleInstance here(QStringLiteral("_TVR_SOFT_20070603_"));
    EXPECT_FALSE(here.tryLock());
    EXPECT_FALSE(here.isLocked());

    // A clean exit gives the lock back.
    EXPECT_EQ(first.finish(), 0);
    EXPECT_FALSE(QFile::exists(here.lockFilePath()));
    EXPECT_TRUE(here.tryLock());
}

TEST(SingleInstance, LockOfACrashedProgramIsTakenOver)
{
    PeerProcess crashed;
    ASSERT_TRUE(crashed.start({QStringLiteral("lock"), QStringLiteral("TVR_Server_20070625")}));
    ASSERT_FALSE(crashed.waitForLine(QStringLiteral("locked")).isEmpty());
    crashed.kill();

    SingleInstance here(QStringLiteral("TVR_Server_20070625"));
    ASSERT_TRUE(QFile::exists(here.lockFilePath())); // left behind
    EXPECT_TRUE(here.tryLock());

    PeerProcess later;
    ASSERT_TRUE(later.start({QStringLiteral("lock"), QStringLiteral("TVR_Server_20070625")}));
    EXPECT_EQ(later.waitForExit(), 1);
}

TEST(SingleInstance, WithinOneProcess)
{
    SingleInstance a(QStringLiteral("SameProcess"));
    SingleInstance b(QStringLiteral("SameProcess"));
    SingleInstance other(QStringLiteral("OtherName"));
    EXPECT_TRUE(a.tryLock());
    EXPECT_TRUE(a.tryLock()); // already held
    EXPECT_FALSE(b.tryLock());
    EXPECT_TRUE(other.tryLock());
    a.unlock();
    EXPECT_FALSE(a.isLocked());
    EXPECT_TRUE(b.tryLock());
}

TEST(SingleInstance, NamesArePlain)
{
    EXPECT_EQ(SingleInstance(QStringLiteral("TVR_Server_20070625")).lockFilePath(),
              RuntimeFolder() + QStringLiteral("/TVR_Server_20070625.lock"));
    for (const QString& bad : {QString(), QStringLiteral(".."), QStringLiteral("a/b"), QStringLiteral("../x")}) {
        SingleInstance instance(bad);
        EXPECT_TRUE(instance.lockFilePath().isEmpty());
        EXPECT_FALSE(instance.tryLock());
    }
}

} // namespace
