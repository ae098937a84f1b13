#include "Worker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace {

thread_local const std::atomic<bool>* t_cancelled = nullptr;

} // namespace

QThread* RunOnWorker(std::function<void()> work, QObject* context, std::function<void()> done)
{
    QThread* thread = QThread::create(std::move(work));
    // The thread deletes itself; a context gone by then only loses the answer.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    if (context && done)
        QObject::connect(thread, &QThread::finished, context, std::move(done));
    thread->start();
    return thread;
}

bool IsWorkCancelled()
{
    return t_cancelled && t_cancelled->load();
}

bool RunAndServeEvents(const std::function<bool(WorkProgress&)>& work,
                       const std::function<void(const WorkProgress&)>& tick, bool* cut)
{
    struct Shared {
        WorkProgress progress;
        std::atomic<bool> cancelled{false};
        std::atomic<bool> result{false};
    };
    auto shared = std::make_shared<Shared>();
    QEventLoop loop;
    bool endSeen = false;
    QPointer<QThread> thread = RunOnWorker([shared, &work] {
        t_cancelled = &shared->cancelled;
        shared->result = work(shared->progress);
        t_cancelled = nullptr;
    }, &loop, [&loop, &endSeen] {
        endSeen = true;
        loop.quit();
    });
    QTimer timer;
    if (tick) {
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] { tick(shared->progress); });
        timer.start(100);
        tick(shared->progress);
    }
    // The loop also ends when the application is asked to quit (it ends every loop).
    if (thread->isFinished())
        endSeen = true;
    else
        loop.exec();
    timer.stop();
    // Ended by the application's end rather than by the work's: cut short, even where the
    // worker finished meanwhile, so that nothing it made lands after the end was asked for.
    if (!endSeen) {
        shared->cancelled = true;
        if (thread)
            thread->wait();
    }
    if (cut)
        *cut = shared->cancelled;
    return shared->result && !shared->cancelled;
}
