#pragma once
#include "ServerInterfaces.h"

#include <atomic>

// The system's monotonic millisecond tick.
class SteadyClock : public IClock {
public:
    uint32_t tick() override;
    void sleep(int ms) override;
};

// A clock that moves only when told: sleeping advances it at once.
class FakeClock : public IClock {
public:
    explicit FakeClock(uint32_t start = 1000) : now_(start) {}
    uint32_t tick() override { return now_.load(); }
    void sleep(int ms) override { advance(ms); }
    void advance(int ms) { now_ += uint32_t(ms > 0 ? ms : 0); }

private:
    std::atomic<uint32_t> now_;
};
