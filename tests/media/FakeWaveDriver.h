/*
 * Fakes for the wave driver: output and input devices that hand finished blocks back from a worker
 * thread of their own, as a sound card driver calls back from its thread. FakeWaveDriver installs
 * itself as the test driver while it lives, and its Open calls keep the address of the last device
 * opened so a test can reach it. Headers given to a device wait in a mutex-guarded queue until a
 * job on the worker marks them done and calls the callback. Reset, Release, Capture and ReturnOne
 * wait until the worker has run their job, so every callback they cause has finished when they
 * return.
 */
#pragma once
// A wave driver that returns blocks on a thread of its own, as a sound card's driver does.

#include "WaveDriver.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// One thread running posted jobs in order.
class DriverThread {
public:
    // Members are built in declaration order, so the mutex, queue and quit_ exist before the
    // thread starts Run.
    DriverThread() : thread_([this] { Run(); }) {}
    ~DriverThread()
    {
        {
            // quit_ is set under the lock so Run's wait cannot miss it between its check and its
            // sleep.
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    void Post(std::function<void()> job)
    {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        cv_.notify_all();
    }
    void PostAndWait(std::function<void()> job)
    {
        // The job uses these locals by reference, which holds because this call does not return
        // until finished is set; a job on this same thread must not call it, or the thread would
        // wait on itself.
        std::mutex m;
        std::condition_variable done;
        bool finished = false;
        Post([&] {
            job();
            std::lock_guard lock(m);
            finished = true;
            done.notify_all();
        });
        std::unique_lock lock(m);
        done.wait(lock, [&] { return finished; });
    }
    // Jobs run in posting order, so an empty job that has finished means every job posted before
    // it has finished too.
    void Drain() { PostAndWait([] {}); }

private:
    void Run()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                cv_.wait(lock, [&] { return quit_ || !jobs_.empty(); });
                // After quit_, Run leaves only once the queue is empty, so jobs posted before
                // destruction still run.
                if (jobs_.empty())
                    return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
    bool quit_ = false;
    std::thread thread_;
};

class FakeWaveOut final : public IWaveOutDriver {
public:
    FakeWaveOut(WaveDoneCallback done, bool hold) : done_(std::move(done)), hold_(hold) {}
    // Drains first, so any Finish already posted runs while the queue and callback are still
    // whole.
    ~FakeWaveOut() override { thread_.Drain(); }
    bool Write(WaveHeader* h) override
    {
        if (failWrites_)
            return false;
        {
            std::lock_guard lock(mutex_);
            h->flags |= kWaveHeaderInQueue;
            pending_.push_back(h);
            // chunks_ keeps every written length in order, whether the block is later played or
            // reset.
            chunks_.push_back(h->bufferLength);
        }
        // With hold_ set, blocks stay queued until Release or Reset.
        if (!hold_)
            thread_.Post([this] { Finish(true); });
        return true;
    }
    bool Reset() override
    {
        thread_.PostAndWait([this] {
            // Each queued block comes back marked done, but its bytes are not added to played_.
            while (Finish(false)) {
            }
        });
        return true;
    }
    // Plays every block held so far.
    void Release()
    {
        hold_ = false;
        thread_.PostAndWait([this] {
            while (Finish(true)) {
            }
        });
    }
    void Settle() { thread_.Drain(); }
    std::vector<uint32_t> Chunks()
    {
        std::lock_guard lock(mutex_);
        return chunks_;
    }
    std::vector<uint8_t> Played()
    {
        std::lock_guard lock(mutex_);
        return played_;
    }
    bool failWrites_ = false;

private:
    // Returns false on an empty queue, which ends the loops in Reset and Release.
    bool Finish(bool played)
    {
        WaveHeader* h = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (pending_.empty())
                return false;
            h = pending_.front();
            pending_.pop_front();
            if (played)
                played_.insert(played_.end(), h->data, h->data + h->bufferLength);
        }
        // The flags and callback are handled outside the lock, so a callback that writes another
        // block does not lock mutex_ a second time.
        h->flags = (h->flags & ~kWaveHeaderInQueue) | kWaveHeaderDone;
        done_(h);
        return true;
    }
    WaveDoneCallback done_;
    bool hold_;
    std::mutex mutex_;
    std::deque<WaveHeader*> pending_;
    std::vector<uint32_t> chunks_;
    std::vector<uint8_t> played_;
    DriverThread thread_;   // last: joined before the rest goes
};

class FakeWaveIn final : public IWaveInDriver {
public:
    explicit FakeWaveIn(WaveDoneCallback done) : done_(std::move(done)) {}
    ~FakeWaveIn() override { thread_.Drain(); }
    bool AddBuffer(WaveHeader* h) override
    {
        std::lock_guard lock(mutex_);
        h->flags |= kWaveHeaderInQueue;
        // Recording restarts at the block's first byte.
        h->bytesRecorded = 0;
        pending_.push_back(h);
        return true;
    }
    // Only records the call; blocks come back through Capture or ReturnOne.
    bool Start() override { return started_ = true; }
    bool Reset() override
    {
        thread_.PostAndWait([this] {
            while (ReturnFront()) {
            }
        });
        return true;
    }
    // The microphone hands over bytes: they fill the queued blocks in order.
    void Capture(const std::vector<uint8_t>& bytes)
    {
        thread_.PostAndWait([&] {
            size_t at = 0;
            while (at < bytes.size()) {
                WaveHeader* h = Front();
                if (!h)
                    return;
                // A block of 100 bytes holding 60, given 50 bytes: n is 40, the block fills and
                // goes back, and the last 10 start the next block; with no block queued, bytes
                // left over are dropped.
                const size_t n = std::min<size_t>(bytes.size() - at, h->bufferLength - h->bytesRecorded);
                std::copy(bytes.begin() + long(at), bytes.begin() + long(at + n), h->data + h->bytesRecorded);
                h->bytesRecorded += uint32_t(n);
                at += n;
                if (h->bytesRecorded == h->bufferLength)
                    ReturnFront();
            }
        });
    }
    // Hands back the front block as it is (also with nothing in it).
    void ReturnOne()
    {
        thread_.PostAndWait([this] { ReturnFront(); });
    }
    bool started_ = false;

private:
    WaveHeader* Front()
    {
        std::lock_guard lock(mutex_);
        return pending_.empty() ? nullptr : pending_.front();
    }
    bool ReturnFront()
    {
        WaveHeader* h = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (pending_.empty())
                return false;
            h = pending_.front();
            pending_.pop_front();
        }
        h->flags = (h->flags & ~kWaveHeaderInQueue) | kWaveHeaderDone;
        done_(h);
        return true;
    }
    WaveDoneCallback done_;
    std::mutex mutex_;
    std::deque<WaveHeader*> pending_;
    DriverThread thread_;
};

class FakeWaveDriver final : public IWaveDriver {
public:
    FakeWaveDriver() { SetWaveDriverForTests(this); }
    ~FakeWaveDriver() override { SetWaveDriverForTests(nullptr); }
    bool CanPlay(int, const WaveFormat&) override { return canPlay; }
    bool CanRecord(int, const WaveFormat&) override
    {
        ++recordQueries;
        return canRecord;
    }
    std::unique_ptr<IWaveOutDriver> OpenOut(int, const WaveFormat& f, WaveDoneCallback done) override
    {
        // Returns a null device, and opened is not counted.
        if (!canPlay)
            return nullptr;   // no output device
        ++opened;
        auto out = std::make_unique<FakeWaveOut>(std::move(done), holdOutput);
        // The device belongs to the caller; only its address is kept here.
        lastOut = out.get();
        lastOutFormat = f;
        return out;
    }
    std::unique_ptr<IWaveInDriver> OpenIn(int, const WaveFormat&, WaveDoneCallback done) override
    {
        ++opened;
        auto in = std::make_unique<FakeWaveIn>(std::move(done));
        lastIn = in.get();
        return in;
    }
    bool canPlay = true, canRecord = true, holdOutput = false;
    int opened = 0, recordQueries = 0;
    FakeWaveOut* lastOut = nullptr;
    FakeWaveIn* lastIn = nullptr;
    WaveFormat lastOutFormat;
};
