#pragma once
// Holds the worker that decodes a lesson's later pictures before each picture, until the
// test lets it on: what is seen while a picture decodes, and which pictures come together,
// is then seen without any timing.

#include "LaterPictures.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace testsupport {

class DecodeGate {
public:
    // The worker may still be inside the pause, or hold a copy of it, when the gate goes:
    // what it waits on lives as long as either.
    DecodeGate() : state_(std::make_shared<State>())
    {
        LaterPictures::SetDecodePauseForTests([state = state_] {
            std::unique_lock<std::mutex> lock(state->mutex);
            ++state->held;
            state->changed.notify_all();
            // Open by itself after a minute: a test that waits for it fails instead of hanging.
            state->changed.wait_for(lock, std::chrono::minutes(1),
                                    [&] { return state->open || state->passes > 0; });
            if (!state->open && state->passes > 0)
                --state->passes;
        });
    }
    ~DecodeGate()
    {
        LaterPictures::SetDecodePauseForTests({});
        Open();
    }
    DecodeGate(const DecodeGate&) = delete;
    DecodeGate& operator=(const DecodeGate&) = delete;

    // Whether the worker came to a picture (it holds there).
    bool Held() { return HeldAt(1); }
    // Whether the worker came to its n-th picture.
    bool HeldAt(int n)
    {
        std::unique_lock<std::mutex> lock(state_->mutex);
        return state_->changed.wait_for(lock, std::chrono::seconds(60), [&] { return state_->held >= n; });
    }
    // Lets the picture held, or the next one to come, through; the gate holds again after it.
    void Pass()
    {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        ++state_->passes;
        state_->changed.notify_all();
    }
    // Lets every picture through from now on.
    void Open()
    {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        state_->open = true;
        state_->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        int held = 0;
        int passes = 0;
        bool open = false;
    };
    std::shared_ptr<State> state_;
};

} // namespace testsupport
