#include "EndSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <limits>

#include <fcntl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace {

// A session's end sends SIGTERM and SIGHUP at once.
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int64_t kNone = std::numeric_limits<int64_t>::min();

int g_pipe[2] = {-1, -1};
std::atomic<bool> g_taken{false};
// When the oldest end signal the event loop has not heard of came; kNone when it heard all.
std::atomic<int64_t> g_unheardSince{kNone};
std::atomic<bool> g_ending{false};
std::atomic<int> g_whileEnding{0};
std::atomic<int64_t (*)()> g_clock{nullptr};

static_assert(std::atomic<int64_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "read and written in a signal handler");

int64_t NowMs()
{
    if (int64_t (*clock)() = g_clock.load())
        return clock();
    // clock_gettime may be called in a signal handler; the program's tick may not.
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void onSignal(int sig)
{
    const int saved = errno;
    if (g_ending.load()) {
        g_whileEnding.fetch_add(1);
        errno = saved;
        return;
    }
    // The first unheard signal starts the wait; the ones after it, whichever signal they are
    // and however the loop's reads fall between them, are the same request, until the loop
    // has left the first unheard so long that it is stuck and whoever asks again means now.
    const int64_t now = NowMs();
    int64_t since = kNone;
    if (!g_unheardSince.compare_exchange_strong(since, now) && now - since >= EndSignalWatcher::kPatienceMs) {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        ::sigaction(sig, &action, nullptr);
        // Blocked while its handler runs: delivered on return.
        ::raise(sig);
    }
    const char c = 1;
    // A full pipe already holds a wake-up: the byte may be lost.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &c, 1);
    errno = saved;
}

} // namespace

EndSignalWatcher::EndSignalWatcher(std::function<void()> onEnd, QObject* parent)
    : QObject(parent), onEnd_(std::move(onEnd))
{
    if (g_taken.exchange(true))
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) {
        g_taken = false;
        return;
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    g_unheardSince = kNone;
    for (int s : kSignals)
        ::sigaction(s, &action, nullptr);
    notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char buffer[64];
        bool arrived = false;
        while (::read(g_pipe[0], buffer, sizeof buffer) > 0)
            arrived = true;
        // Heard after the read: a signal between the two leaves its byte for the next read,
        // never a time that outlives its hearing.
        g_unheardSince = kNone;
        if (arrived && onEnd_)
            onEnd_();
    });
}

EndSignalWatcher::~EndSignalWatcher()
{
    if (!notifier_)
        return;
    delete notifier_;
    notifier_ = nullptr;
    // Ending: the handler stays and only counts until the process exits, and the pipe stays
    // open for a handler that was already on its way to it on another thread.
    if (g_ending)
        return;
    for (int s : kSignals)
        ::signal(s, SIG_DFL);
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
    g_taken = false;
}

void EndSignalWatcher::programEnding()
{
    g_ending = true;
}

int EndSignalWatcher::signalsWhileEnding()
{
    return g_whileEnding;
}

void EndSignalWatcher::setClockForTests(int64_t (*nowMs)())
{
    g_clock = nowMs;
}
