// Files written whole or not at all, and work run on a worker while the UI thread answers.
#include "WholeFile.h"
#include "Worker.h"
#include "fullfs.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include <sys/stat.h>

namespace {

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Waits on the calling thread until done() holds (bounded, so a fault fails instead of hanging).
template <typename F>
bool WaitUntil(F done)
{
    for (int i = 0; i < 6000 && !done(); ++i)
        QThread::msleep(5);
    return done();
}

} // namespace

TEST(WholeFile, AFailedOrCutWriteLeavesTheOldFileAndNoPart)
{
    const QString dir = testsupport::scratchDir();
    const QString path = dir + "/out.pdf";
    const QByteArray old = "old contents";
    const QByteArray big(4096, 'x');
    struct Case {
        const char* name;
        qint64 space;   // negative: no limit
        bool writerSucceeds;
        bool replaced;
    } cases[] = {
        {"a writer that fails halfway", -1, false, false},
        {"a full disk", 1000, true, false},
        {"a disk with room", 1 << 20, true, true},
        {"no limit", -1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(path, old);
        SetWholeFileSpaceForTests(c.space);
        const bool written = WriteFileWhole(path, [&](QIODevice& out) {
            out.write(big);
            return c.writerSucceeds;
        });
        SetWholeFileSpaceForTests(-1);
        EXPECT_EQ(written, c.replaced);
        EXPECT_EQ(Read(path), c.replaced ? big : old);
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"out.pdf"});
    }
    // Only the paths named run out of room.
    SetWholeFileSpaceForTests(10, "other.pdf");
    EXPECT_TRUE(WriteFileWhole(path, QByteArray("fits anyway")));
    EXPECT_FALSE(WriteFileWhole(dir + "/other.pdf", QByteArray("does not fit")));
    SetWholeFileSpaceForTests(-1);
    EXPECT_FALSE(QFile::exists(dir + "/other.pdf"));
    EXPECT_FALSE(WriteFileWhole(dir + "/no/such/folder/x.pdf", QByteArray("x")));
}

// Writers as the program's savers write: the bytes at once, in small pieces as the picture
// writers do, and one that never looks at what a write answered.
struct Writer {
    const char* name;
    std::function<bool(const QString& path, const QByteArray& bytes)> save;
};

const Writer kWriters[] = {
    {"the bytes at once", [](const QString& path, const QByteArray& bytes) { return WriteFileWhole(path, bytes); }},
    {"small pieces", [](const QString& path, const QByteArray& bytes) {
         return WriteFileWhole(path, [&](QIODevice& out) {
             for (qsizetype at = 0; at < bytes.size(); at += 100)
                 if (out.write(bytes.mid(at, 100)) != bytes.mid(at, 100).size())
                     return false;
             return true;
         });
     }},
    {"counts not looked at", [](const QString& path, const QByteArray& bytes) {
         return WriteFileWhole(path, [&](QIODevice& out) {
             out.write(bytes.left(10));
             out.write(bytes.mid(10));
             return true;
         });
     }},
};

// A short file, a few KB, replaced by a larger short one: the sizes every buffered writer
// keeps in memory until the end, where a refused flush is easily lost.
const QByteArray kOld = QByteArray("the lesson as it was\n").repeated(150);
const QByteArray kNew = QByteArray("the lesson as it is now\n").repeated(250);

using testsupport::Summary;

// The two ways to a new file: unnamed until it is whole, and named beside the target
// from the start, as on the file systems of most USB sticks (FAT, exFAT).
struct Way {
    const char* name;
    bool unnamed;
};
const Way kWays[] = {{"unnamed until whole", true}, {"named beside the target", false}};

class WholeFileWays : public testing::TestWithParam<Way> {
protected:
    void SetUp() override { SetWholeFileUnnamedForTests(GetParam().unnamed); }
    void TearDown() override { SetWholeFileUnnamedForTests(true); }
};

// The kernel refuses the bytes past a file size limit, as a full disk does: the save says so
// and the old file stays, with nothing beside it.
TEST_P(WholeFileWays, WritesPastAFileSizeLimitKeepTheOldFile)
{
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        const QString dir = testsupport::scratchDir();
        const QString path = dir + "/lesson.inkd";
        ASSERT_TRUE(testsupport::WritePlain(path, kOld));
        const auto saved = testsupport::RunWithFileSizeLimit(4096, [&] { return w.save(path, kNew); });
        ASSERT_TRUE(saved.has_value()) << "the child did not answer";
        EXPECT_FALSE(*saved);
        EXPECT_EQ(Summary(testsupport::ReadWhole(path)), Summary(kOld));
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"lesson.inkd"});
        // Under the limit the same save replaces the file.
        const auto small = testsupport::RunWithFileSizeLimit(4096, [&] { return w.save(path, "short"); });
        EXPECT_EQ(small, std::optional<bool>(true));
        EXPECT_EQ(testsupport::ReadWhole(path), "short");
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"lesson.inkd"});
    }
}

// A file system with no byte left: the save fails and the old file stays whole.
TEST_P(WholeFileWays, AFullFileSystemKeepsTheOldFile)
{
    testsupport::SmallFileSystem small;
    if (!small.Mounted())
        GTEST_SKIP() << small.WhyNot();
    const QString path = small.Path() + "/lesson.inkd";
    ASSERT_TRUE(testsupport::WritePlain(path, kOld));
    ASSERT_TRUE(small.Fill());
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        EXPECT_FALSE(w.save(path, kNew));
        EXPECT_EQ(Summary(testsupport::ReadWhole(path)), Summary(kOld));
        EXPECT_EQ(QDir(small.Path()).entryList(QDir::Files | QDir::Hidden), (QStringList{".filler", "lesson.inkd"}));
    }
}

// What the save replaces: a file keeps its permissions, a new one gets the usual ones, a link
// stays a link to the file that gets the contents; a folder is never replaced.
TEST_P(WholeFileWays, AReplacedFileKeepsItsPermissionsAndLinks)
{
    const QString dir = testsupport::scratchDir();
    const QString kept = dir + "/kept.ini";
    ASSERT_TRUE(testsupport::WritePlain(kept, "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0640), 0);
    ASSERT_TRUE(WriteFileWhole(kept, QByteArray("new")));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(testsupport::ReadWhole(kept), "new");

    const mode_t mask = ::umask(022);
    ::umask(mask);
    ASSERT_TRUE(WriteFileWhole(dir + "/fresh.ini", QByteArray("new")));
    ASSERT_EQ(::stat(QFile::encodeName(dir + "/fresh.ini").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);

    ASSERT_TRUE(QFile::link(kept, dir + "/link.ini"));
    ASSERT_TRUE(WriteFileWhole(dir + "/link.ini", QByteArray("through the link")));
    EXPECT_TRUE(QFileInfo(dir + "/link.ini").isSymLink());
    EXPECT_EQ(testsupport::ReadWhole(kept), "through the link");

    ASSERT_TRUE(QDir().mkpath(dir + "/folder.ini"));
    EXPECT_FALSE(WriteFileWhole(dir + "/folder.ini", QByteArray("x")));
    EXPECT_TRUE(QFileInfo(dir + "/folder.ini").isDir());
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), (QStringList{"fresh.ini", "kept.ini", "link.ini"}));
}

INSTANTIATE_TEST_SUITE_P(Ways, WholeFileWays, testing::ValuesIn(kWays),
                         [](const testing::TestParamInfo<Way>& info) {
                             return info.param.unnamed ? std::string("Unnamed") : std::string("Named");
                         });

// The UI thread serves its timers while the work runs: here the work waits for one.
TEST(Worker, WorkRunsOnAWorkerWhileTheCallingThreadServesItsEvents)
{
    std::atomic<bool> answered{false};
    QThread* worker = nullptr;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { answered = true; });
    timer.start(10);
    int ticks = 0;
    int lastDone = -1;
    const bool result = RunAndServeEvents([&](WorkProgress& progress) {
        worker = QThread::currentThread();
        progress.total = 2;
        progress.done = 1;
        const bool ok = WaitUntil([&] { return answered.load(); });
        progress.done = 2;
        return ok && !IsWorkCancelled();
    }, [&](const WorkProgress& progress) {
        ++ticks;
        lastDone = progress.done;
    });
    EXPECT_TRUE(result);
    EXPECT_TRUE(answered);
    EXPECT_NE(worker, QThread::currentThread());
    EXPECT_GE(ticks, 1);
    EXPECT_GE(lastDone, 0);
    EXPECT_FALSE(IsWorkCancelled());
}

// The application asked to end meanwhile: the work is cancelled and waited for, and a file
// it was writing keeps its old contents.
TEST(Worker, TheProgramsEndCancelsTheWorkAndKeepsTheOldFile)
{
    const QString path = testsupport::scratchDir() + "/out.pdf";
    Write(path, "old");
    std::atomic<bool> writing{false};
    std::atomic<bool> sawCancel{false};
    QTimer quit;
    QObject::connect(&quit, &QTimer::timeout, [&] {
        if (writing)
            QCoreApplication::exit(0);
    });
    quit.start(5);
    bool cut = false;
    const bool result = RunAndServeEvents([&](WorkProgress&) {
        return WriteFileWhole(path, [&](QIODevice& out) {
            out.write("half of the new");
            writing = true;
            sawCancel = WaitUntil([] { return IsWorkCancelled(); });
            return true;
        });
    }, {}, &cut);
    quit.stop();
    EXPECT_FALSE(result);
    EXPECT_TRUE(cut);
    EXPECT_TRUE(sawCancel);
    EXPECT_EQ(Read(path), "old");
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.pdf"});
    // The exit request ends with the event loop that takes it.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// The end asked for while the work runs, and the work done before the calling thread looks
// again: still cut short, so that nothing the work made lands after the end.
TEST(Worker, WorkThatEndsAfterTheProgramsEndWasAskedForIsCut)
{
    std::atomic<bool> asked{false};
    std::atomic<QThread*> worker{nullptr};
    QTimer quit;
    QObject::connect(&quit, &QTimer::timeout, [&] {
        QCoreApplication::exit(0);
        asked = true;
        // The worker ends here, before this thread's loop returns (its deletion waits for
        // this thread's events).
        WaitUntil([&] { return worker.load() && worker.load()->isFinished(); });
    });
    quit.setSingleShot(true);
    quit.start(0);
    bool cut = false;
    const bool result = RunAndServeEvents([&](WorkProgress&) {
        worker = QThread::currentThread();
        WaitUntil([&] { return asked.load(); });
        return true;
    }, {}, &cut);
    EXPECT_FALSE(result);
    EXPECT_TRUE(cut);
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}
