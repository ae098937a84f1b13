// One instance per program and user.

#include "Folders.h"
#include "SingleInstance.h"
#include "peer_process.h"
#include "wire_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using msgtest::PeerProcess;
using msgtest::modeOf;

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
    EXPECT_TRUE(here.errorString().isEmpty());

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

// What stands at the lock's place without being a lock is replaced: a link is never
// followed, and what it points to stays. A file is judged once it is old enough not to be
// a lock still being made.
TEST(SingleInstance, WhatIsNoLockIsReplaced)
{
    const msgtest::Elsewhere elsewhere;
    ASSERT_TRUE(elsewhere.made());
    for (const auto& c : msgtest::plantings(elsewhere)) {
        SCOPED_TRACE(c.name);
        SingleInstance here(QStringLiteral("Planted"));
        ASSERT_TRUE(c.plant(here.lockFilePath()));
        EXPECT_TRUE(here.tryLock()) << here.errorString().toStdString();
        EXPECT_TRUE(S_ISREG(modeOf(here.lockFilePath())));
        SingleInstance second(QStringLiteral("Planted"));
        EXPECT_FALSE(second.tryLock());
        EXPECT_TRUE(second.errorString().isEmpty());
        here.unlock();
        EXPECT_EQ(modeOf(here.lockFilePath()), mode_t(0));
        EXPECT_TRUE(elsewhere.intact());
    }
}

// A lock just made, its process not yet written into it, is another program's.
TEST(SingleInstance, AnEmptyLockJustMadeIsLeft)
{
    SingleInstance here(QStringLiteral("JustMade"));
    {
        QFile file(here.lockFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(here.tryLock());
    EXPECT_TRUE(QFile::exists(here.lockFilePath()));
    QFile::remove(here.lockFilePath());
}

// A folder is never removed: the lock cannot be had, and that is said.
TEST(SingleInstance, AFolderInTheLocksPlaceIsLeftAndSaid)
{
    SingleInstance here(QStringLiteral("Folder"));
    ASSERT_TRUE(QDir().mkpath(here.lockFilePath() + QStringLiteral("/inside")));
    EXPECT_FALSE(here.tryLock());
    EXPECT_EQ(here.errorString().toStdString(),
              (here.lockFilePath() + QStringLiteral(" is a folder, not a lock file")).toStdString());
    EXPECT_TRUE(QFileInfo(here.lockFilePath() + QStringLiteral("/inside")).isDir());
    ASSERT_TRUE(QDir(here.lockFilePath()).removeRecursively());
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
