#pragma once
// SIGTERM, SIGINT and SIGHUP turned into a call on the thread that made the watcher, so a
// program asked to end by the session or by kill leaves by its own exit path: temporary
// folders removed, sockets and locks released, the user's work kept. One watcher per
// process. The same signal a second time before the event loop heard of the first ends the
// process at once, as the signal does by default: the loop is stuck, and a session's stop
// must not wait on it. SIGTERM and SIGHUP together, as a session's end sends them, are one
// request.

#include <QObject>

#include <functional>

class QSocketNotifier;

class EndSignalWatcher : public QObject {
public:
    // onEnd runs from the event loop when signals have arrived (once for those that came
    // together).
    explicit EndSignalWatcher(std::function<void()> onEnd, QObject* parent = nullptr);
    // Gives the signals back their default handling.
    ~EndSignalWatcher() override;

    // False when the handlers could not be installed (or another watcher holds them).
    bool isWatching() const { return notifier_ != nullptr; }

private:
    std::function<void()> onEnd_;
    QSocketNotifier* notifier_ = nullptr;
};
