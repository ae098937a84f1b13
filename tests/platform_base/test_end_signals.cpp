// A program asked to end by a signal hears of it in its event loop.

#include "EndSignals.h"
#include "xsupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <initializer_list>

#include <sys/wait.h>
#include <unistd.h>

namespace {

bool DefaultHandling(int sig)
{
    struct sigaction current {};
    ::sigaction(sig, nullptr, &current);
    return current.sa_handler == SIG_DFL;
}

// How a child that watches for the end signals, then raises these without running an event
// loop, ends (its wait status; exit 3 where it could not watch).
void StatusOfWatchingChild(std::initializer_list<int> raised, int& status)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        EndSignalWatcher watcher([] {});
        if (!watcher.isWatching())
            ::_exit(3);
        for (int sig : raised)
            ::raise(sig);
        ::_exit(0);
    }
    ASSERT_EQ(::waitpid(child, &status, 0), child);
}

TEST(EndSignals, TermIntAndHangUpReachTheEventLoopOfTheOneWatcher)
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        int ends = 0;
        {
            EndSignalWatcher watcher([&] { ++ends; });
            ASSERT_TRUE(watcher.isWatching());
            // The handlers are the process's: a second watcher gets none.
            EndSignalWatcher second([] { ADD_FAILURE() << "a second watcher was called"; });
            EXPECT_FALSE(second.isWatching());
            EXPECT_FALSE(DefaultHandling(sig));
            ASSERT_EQ(::raise(sig), 0);
            EXPECT_TRUE(testsupport::WaitFor([&] { return ends == 1; }, 10000));
            ASSERT_EQ(::raise(sig), 0);
            EXPECT_TRUE(testsupport::WaitFor([&] { return ends == 2; }, 10000));
        }
        EXPECT_TRUE(DefaultHandling(sig));
    }
}

// A program busy on its event loop's thread when asked to end: the first signal waits for the
// loop, a second one ends it as the signal does by default.
TEST(EndSignals, ASecondSignalWhileTheFirstIsUnheardEndsTheProgram)
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        int status = 0;
        // No event loop runs in the child: the board drawing a page.
        ASSERT_NO_FATAL_FAILURE(StatusOfWatchingChild({sig, sig}, status));
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), sig);
    }
}

// A session's end sends SIGTERM and SIGHUP at once: one request, heard by the event loop,
// not the second asking of a stuck program.
TEST(EndSignals, TermAndHangUpTogetherAreOneEnd)
{
    int status = 0;
    ASSERT_NO_FATAL_FAILURE(StatusOfWatchingChild({SIGTERM, SIGHUP}, status));
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
