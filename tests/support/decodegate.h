#pragma once
// Holds a worker at a pause it offers to tests, until the test lets it on: what is seen while
// it works is then seen without any timing. DecodeGate holds the worker that decodes a
// lesson's later pictures before each picture (which pictures come together is seen too),
// ReadGate the one that reads the rest of an opened lesson.

#include "FileNode.h"
#include "LaterPictures.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace testsupport {

class PauseGate {
public:
    // The worker may still be inside the pause, or hold a copy of it, when the gate goes:
    // what it waits on lives as long as either.
    explicit PauseGate(void (*setPause)(std::function<void()>)) : setPause_(setPause), state_(std::make_shared<State>())
    {
        setPause_([state = state_] {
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
    ~PauseGate()
    {
        setPause_({});
        Open();
    }
    PauseGate(const PauseGate&) = delete;
    PauseGate& operator=(const PauseGate&) = delete;

    // Whether the worker came to the pause (it holds there).
    bool Held() { return HeldAt(1); }
    // Whether the worker came to it the n-th time.
    bool HeldAt(int n)
    {
        std::unique_lock<std::mutex> lock(state_->mutex);
        return state_->changed.wait_for(lock, std::chrono::seconds(60), [&] { return state_->held >= n; });
    }
    // Lets the worker held, or the next one to come, through; the gate holds again after it.
    void Pass()
    {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        ++state_->passes;
        state_->changed.notify_all();
    }
    // Lets every one through from now on.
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
    void (*setPause_)(std::function<void()>);
    std::shared_ptr<State> state_;
};

class DecodeGate : public PauseGate {
public:
    DecodeGate() : PauseGate(&LaterPictures::SetDecodePauseForTests) {}
};

class ReadGate : public PauseGate {
public:
    ReadGate() : PauseGate(&FileNode::SetReadPauseForTests) {}
};

} // namespace testsupport
