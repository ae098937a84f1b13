#pragma once
// SIGTERM, SIGINT and SIGHUP turned into a call on the thread that made the watcher, so a
// program asked to end by the session or by kill leaves by its own exit path: temporary
// folders removed, sockets and locks released, the user's work kept. One watcher per
// process.
//
// Signals that come close together are one request, whichever they are and however the
// event loop's reads fall: a session's end sends SIGTERM and SIGHUP at once, and a user may
// type kill twice. Only an end signal that comes when an earlier one has gone unheard by the
// event loop for kPatienceMs ends the process at once, as the signal does by default: the
// loop is stuck, and a session's stop must not wait on it. What was written before stays:
// files are replaced whole, and the next start cleans up after a killed process.
//
// Once the program has begun to end (programEnding), end signals are counted and do nothing
// else until the process exits, the watcher gone or not: the exit path keeps the work, and
// a late signal must not cut it short.

#include <QObject>

#include <cstdint>
#include <functional>

class QSocketNotifier;

class EndSignalWatcher : public QObject {
public:
    // How long the first of unheard end signals waits before another one ends at once.
    static constexpr int64_t kPatienceMs = 5000;

    // onEnd runs from the event loop when signals have arrived (once for those that came
    // together).
    explicit EndSignalWatcher(std::function<void()> onEnd, QObject* parent = nullptr);
    // Gives the signals back their default handling, unless the program is ending.
    ~EndSignalWatcher() override;

    // False when the handlers could not be installed (or another watcher holds them).
    bool isWatching() const { return notifier_ != nullptr; }

    // The program has begun to end by its exit path; for the rest of the process.
    static void programEnding();
    // End signals that came after programEnding().
    static int signalsWhileEnding();
    // Replaces the monotonic milliseconds the handler reads (tests); the function runs in a
    // signal handler. nullptr restores the system's clock.
    static void setClockForTests(int64_t (*nowMs)());

private:
    std::function<void()> onEnd_;
    QSocketNotifier* notifier_ = nullptr;
};
