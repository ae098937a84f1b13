// The single-instance lock where it cannot be made: never taken for another instance.

#include "Folders.h"
#include "SingleInstance.h"
#include "fullfs.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QLockFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <ctime>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The lock cannot be made, and no other instance holds it: tryLock fails, says why and
// names the system's reason, so the program can tell the user instead of ending silently.
bool SaysWhy(const char* name, int reason)
{
    SingleInstance instance{QString::fromLatin1(name)};
    const bool locked = instance.tryLock();
    const bool named = instance.errorString().contains(QString::fromLatin1(name));
    if (locked || !named || instance.errorNumber() != reason) {
        std::fprintf(stderr, "locked %d, error \"%s\", errno %d (wanted %d)\n", int(locked),
                     qPrintable(instance.errorString()), instance.errorNumber(), reason);
        return false;
    }
    return true;
}

class LockNotMade : public ::testing::Test {
protected:
    void TearDown() override { SetRuntimeFolderForTests({}); }

    // The runtime folder on a small file system of its own; empty where none can be had.
    QString RuntimeOnASmallDisk()
    {
        small_.emplace();
        const QString runtime = small_->Path() + "/run";
        if (!small_->Mounted() || !EnsurePrivateFolder(runtime))
            return {};
        SetRuntimeFolderForTests(runtime);
        return runtime;
    }

    std::optional<testsupport::SmallFileSystem> small_;
};

TEST_F(LockNotMade, OnAFullDisk)
{
    const QString runtime = RuntimeOnASmallDisk();
    if (runtime.isEmpty())
        GTEST_SKIP() << small_->WhyNot();
    ASSERT_TRUE(small_->Fill());
    EXPECT_TRUE(SaysWhy("_TVR_SOFT_20070603_", ENOSPC));
    EXPECT_TRUE(QDir(runtime).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << "nothing is left behind";
}

TEST_F(LockNotMade, OnAFullDiskAStaleLockIsTakenOver)
{
    const QString runtime = RuntimeOnASmallDisk();
    if (runtime.isEmpty())
        GTEST_SKIP() << small_->WhyNot();
    // A killed instance's lock: its process is gone, the file stays.
    const QString stale = runtime + "/_TVR_SOFT_20070603_.lock";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QLockFile lock(stale);
        ::_exit(lock.tryLock(0) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFile::exists(stale));
    const timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(stale).constData(), hourAgo, 0), 0);
    ASSERT_TRUE(small_->Fill());
    // Taking it over needs a file beside it, for which there is no room; removing it
    // frees the room the new lock takes.
    SingleInstance instance{QStringLiteral("_TVR_SOFT_20070603_")};
    EXPECT_TRUE(instance.tryLock()) << "a stale lock is no running instance: " << qPrintable(instance.errorString());
}

TEST_F(LockNotMade, InAFolderClosedToTheUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to act as an ordinary user";
    const QString base = testsupport::scratchDir();
    const QString runtime = base + "/run";
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_EQ(::chmod(QFile::encodeName(base).constData(), 0755), 0);
    ASSERT_EQ(::chown(QFile::encodeName(runtime).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0500), 0);
    SetRuntimeFolderForTests(runtime);
    EXPECT_EQ(testsupport::RunAsNobody([] { return SaysWhy("TVR_Server_20070625", EACCES); }), std::optional<bool>(true));
}

TEST_F(LockNotMade, WithoutItsFolder)
{
    SetRuntimeFolderForTests(testsupport::scratchDir() + "/gone");
    EXPECT_TRUE(SaysWhy("_TVR_SOFT_20070603_", ENOENT));
}

} // namespace
