/*
 * Backs IClock with the steady clock; ticks wrap at 32 bits, and sleeps of zero or less return at
 * once.
 */
#include "Clocks.h"

#include <chrono>
#include <thread>

uint32_t SteadyClock::tick()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SteadyClock::sleep(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
