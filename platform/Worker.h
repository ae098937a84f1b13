#pragma once
// Work that would hold up the UI thread (conversions, long exports and imports) runs on a
// thread of its own while the UI thread keeps serving its events.

#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>

// Starts work on a new thread, which deletes itself when done; done then runs on
// context's thread, unless context is gone by then (the work's answer is then lost).
// The thread, for a caller that must wait for it.
QThread* RunOnWorker(std::function<void()> work, QObject* context, std::function<void()> done);

// What a long piece of work tells the UI thread while it runs.
struct WorkProgress {
    std::atomic<int> done{0};
    std::atomic<int> total{0};
};

// Runs work on a worker and returns its result once it has ended; meanwhile this thread
// serves its events (sockets, timers, paints) and tick runs on it about every 100 ms.
// When the application is asked to end meanwhile, the work is cancelled (IsWorkCancelled
// answers true on its thread) and waited for; the result is then false, *cut is set.
bool RunAndServeEvents(const std::function<bool(WorkProgress&)>& work,
                       const std::function<void(const WorkProgress&)>& tick = {}, bool* cut = nullptr);

// On a worker of RunAndServeEvents: whether its work was cancelled, so that it stops at
// the next page and replaces no file. False on any other thread.
bool IsWorkCancelled();
