// A program asked to end by a signal hears of it in its event loop.

#include "EndSignals.h"
#include "xsupport.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

bool DefaultHandling(int sig)
{
    struct sigaction current {};
    ::sigaction(sig, nullptr, &current);
    return current.sa_handler == SIG_DFL;
}

TEST(EndSignals, TermAndIntReachTheEventLoopOfTheOneWatcher)
{
    for (int sig : {SIGTERM, SIGINT}) {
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

} // namespace
