#include "EndSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A session's end sends SIGTERM and SIGHUP at once.
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalCount = int(std::size(kSignals));

int g_pipe[2] = {-1, -1};
std::atomic<bool> g_taken{false};
// Of each signal, how many the event loop has not yet heard of.
std::atomic<int> g_unheard[kSignalCount];

void onSignal(int sig)
{
    const int saved = errno;
    int index = 0;
    while (index < kSignalCount - 1 && kSignals[index] != sig)
        ++index;
    // The same signal again while the first is unheard: the event loop is stuck in a long
    // piece of work, and whoever asked twice means now. Another signal with it is the same
    // request said twice, as a session's end says it.
    if (g_unheard[index].fetch_add(1) > 0) {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        ::sigaction(sig, &action, nullptr);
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
    for (auto& unheard : g_unheard)
        unheard = 0;
    for (int s : kSignals)
        ::sigaction(s, &action, nullptr);
    notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char buffer[64];
        bool arrived = false;
        for (auto& unheard : g_unheard)
            unheard = 0;
        while (::read(g_pipe[0], buffer, sizeof buffer) > 0)
            arrived = true;
        if (arrived && onEnd_)
            onEnd_();
    });
}

EndSignalWatcher::~EndSignalWatcher()
{
    if (!notifier_)
        return;
    for (int s : kSignals)
        ::signal(s, SIG_DFL);
    delete notifier_;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
    g_taken = false;
}
