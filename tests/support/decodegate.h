#pragma once
// Holds the worker that decodes a lesson's later pictures before each picture, until the
// test lets it on: what is seen while a picture decodes, and which pictures come together,
// is then seen without any timing.

#include "LaterPictures.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace testsupport {

class DecodeGate {
public:
    DecodeGate()
    {
        LaterPictures::SetDecodePauseForTests([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            ++held_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return open_ || passes_ > 0; });
            if (!open_)
                --passes_;
        });
    }
    ~DecodeGate()
    {
        Open();
        LaterPictures::SetDecodePauseForTests({});
    }
    DecodeGate(const DecodeGate&) = delete;
    DecodeGate& operator=(const DecodeGate&) = delete;

    // Whether the worker came to a picture (it holds there).
    bool Held() { return HeldAt(1); }
    // Whether the worker came to its n-th picture.
    bool HeldAt(int n)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60), [this, n] { return held_ >= n; });
    }
    // Lets the picture held, or the next one to come, through; the gate holds again after it.
    void Pass()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++passes_;
        changed_.notify_all();
    }
    // Lets every picture through from now on.
    void Open()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int held_ = 0;
    int passes_ = 0;
    bool open_ = false;
};

} // namespace testsupport
