// Files written whole or not at all, and work run on a worker while the UI thread answers.
#include "WholeFile.h"
#include "Worker.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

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
