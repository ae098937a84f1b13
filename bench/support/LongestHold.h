#pragma once
// How long a call holds the event loop: the benchmarks of work the window must stay
// answering through.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <utility>

// Runs call from the event loop, then serves events for as long as busy says (work the
// call left to a worker) and settleMs more (a first paint that follows): the whole time and
// the longest gap between turns of the loop meanwhile, which a timer every 50 ms marks.
inline std::pair<double, double> TimedTurns(const std::function<void()>& call, int settleMs = 0,
                                            const std::function<bool()>& busy = {})
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, gap = 0;
    const auto turn = [&] {
        gap = std::max(gap, clock.elapsed() - last);
        last = clock.elapsed();
    };
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, turn);
    tick.start(50);
    bool done = false;
    QTimer::singleShot(0, [&] {
        call();
        turn();
        done = true;
    });
    while (!done || (busy && busy()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // A hold that ends the work is one too, though no tick came after it.
    turn();
    const double took = double(clock.elapsed());
    while (clock.elapsed() < qint64(took) + settleMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return {took, double(gap)};
}
