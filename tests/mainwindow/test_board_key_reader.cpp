// The reader of the board's own keys with a fake device list: reports reach the UI thread
// in order, a board that goes away is opened again when it comes back, and the thread is
// joined when the reader goes.

#include "BoardKeyReader.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstring>
#include <dlfcn.h>
#include <deque>
#include <mutex>

namespace {

// A board whose reports the test queues; it can be unplugged and plugged in again.
struct FakeBoard {
    std::mutex mutex;
    bool present = true;
    bool readable = true;          // false: the user may not open it
    int opens = 0;
    int tries = 0;                 // opens asked for, granted or not
    int looks = 0;                 // searches for the board
    int generation = 0;            // bumped by every unplug: open devices of before are gone
    std::deque<QByteArray> reports;
    std::thread::id readerThread;
};

class FakeDevice : public IHidDevice {
public:
    FakeDevice(FakeBoard& board, int generation) : m_board(board), m_generation(generation) {}
    int Read(uint8_t* buf, size_t size, int timeoutMs) override
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(m_board.mutex);
                m_board.readerThread = std::this_thread::get_id();
                if (m_board.generation != m_generation)
                    return -1;
                if (!m_board.reports.empty()) {
                    const QByteArray r = m_board.reports.front();
                    m_board.reports.pop_front();
                    const size_t n = std::min(size, size_t(r.size()));
                    std::memcpy(buf, r.constData(), n);
                    return int(n);
                }
            }
            if (t.elapsed() >= timeoutMs)
                return 0;
            QThread::msleep(2);
        }
    }

private:
    FakeBoard& m_board;
    int m_generation;
};

class FakeBackend : public IHidBackend {
public:
    explicit FakeBackend(FakeBoard& board) : m_board(board) {}
    std::vector<std::string> FindBoardKeyDevices() override
    {
        std::lock_guard<std::mutex> lock(m_board.mutex);
        ++m_board.looks;
        if (!m_board.present)
            return {};
        return {"/dev/hidraw7"};
    }
    std::unique_ptr<IHidDevice> Open(const std::string&) override
    {
        std::lock_guard<std::mutex> lock(m_board.mutex);
        ++m_board.tries;
        if (!m_board.present || !m_board.readable)
            return nullptr;
        ++m_board.opens;
        return std::make_unique<FakeDevice>(m_board, m_board.generation);
    }

private:
    FakeBoard& m_board;
};

bool WaitFor(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

TEST(BoardKeyReader, ReportsReachTheUiThreadInOrderAndABoardIsReopened)
{
    FakeBoard board;
    std::vector<QByteArray> got;
    std::vector<bool> onUiThread;
    {
        BoardKeyReader reader(std::make_unique<FakeBackend>(board),
                              [&](const QByteArray& r) {
                                  got.push_back(r);
                                  onUiThread.push_back(QThread::currentThread() == qApp->thread());
                              },
                              50);
        reader.Start();
        ASSERT_TRUE(WaitFor([&] { return reader.OpenDevices() == 1; }));
        {
            std::lock_guard<std::mutex> lock(board.mutex);
            board.reports = {QByteArray("\x02\x80\x00 one", 8), QByteArray("two"), QByteArray(300, 'x')};
        }
        ASSERT_TRUE(WaitFor([&] { return got.size() == 3; }));
        EXPECT_EQ(got[0], QByteArray("\x02\x80\x00 one", 8));
        EXPECT_EQ(got[1], QByteArray("two"));
        EXPECT_EQ(got[2].size(), 256) << "a report is read whole up to the buffer";
        EXPECT_EQ(onUiThread, std::vector<bool>(3, true));
        EXPECT_NE(board.readerThread, std::this_thread::get_id());

        // Unplugged: the device is closed; plugged in again: opened again.
        {
            std::lock_guard<std::mutex> lock(board.mutex);
            board.present = false;
            ++board.generation;
        }
        ASSERT_TRUE(WaitFor([&] { return reader.OpenDevices() == 0; }));
        {
            std::lock_guard<std::mutex> lock(board.mutex);
            board.present = true;
            board.reports = {QByteArray("back")};
        }
        ASSERT_TRUE(WaitFor([&] { return got.size() == 4; }));
        EXPECT_EQ(got[3], QByteArray("back"));
        EXPECT_EQ(board.opens, 2);
        EXPECT_TRUE(reader.IsRunning());
        // Reports the UI thread has not taken yet are dropped with the reader.
        std::lock_guard<std::mutex> lock(board.mutex);
        board.reports = {QByteArray("late")};
    }
    // The thread is joined: nothing arrives after the reader is gone.
    QCoreApplication::processEvents();
    EXPECT_EQ(got.size(), 4u);
}

TEST(BoardKeyReader, ABoardWithoutAccessIsTriedAgainAndStopIsPrompt)
{
    FakeBoard board;
    board.readable = false;
    int reports = 0;
    BoardKeyReader reader(std::make_unique<FakeBackend>(board), [&](const QByteArray&) { ++reports; }, 30);
    reader.Start();
    // Refused, the open is tried again.
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> lock(board.mutex);
        return board.tries >= 2;
    }));
    EXPECT_EQ(reader.OpenDevices(), 0);
    {
        std::lock_guard<std::mutex> lock(board.mutex);
        board.readable = true;
        board.reports = {QByteArray("k")};
    }
    ASSERT_TRUE(WaitFor([&] { return reports == 1; }));
    QElapsedTimer t;
    t.start();
    reader.Stop();
    EXPECT_FALSE(reader.IsRunning());
    EXPECT_LT(t.elapsed(), 1000);
}

TEST(BoardKeyReader, WithoutABoardTheReaderWaitsAndStops)
{
    FakeBoard board;
    board.present = false;
    auto reader = std::make_unique<BoardKeyReader>(std::make_unique<FakeBackend>(board),
                                                   [](const QByteArray&) {}, 2000);
    reader->Start();
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> lock(board.mutex);
        return board.looks >= 1;
    }));
    QElapsedTimer t;
    t.start();
    reader.reset();
    EXPECT_LT(t.elapsed(), 1000) << "a stop wakes the wait for the next look";
}

TEST(BoardKeyReader, TheSystemBackendLoadsTheHidrawLibraryWhenFirstAsked)
{
    auto backend = CreateHidrawBackend();
    ASSERT_NE(backend, nullptr);
    // No board here: nothing found, and a path that is no device opens nothing.
    EXPECT_TRUE(backend->FindBoardKeyDevices().empty());
    EXPECT_EQ(backend->Open("/nonexistent/hidraw9"), nullptr);
    // The library is in the process now, and stays for the next backend.
    void* loaded = dlopen("libhidapi-hidraw.so.0", RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(loaded, nullptr);
    if (loaded)
        dlclose(loaded);
    backend.reset();
    EXPECT_TRUE(CreateHidrawBackend()->FindBoardKeyDevices().empty());
}

} // namespace
