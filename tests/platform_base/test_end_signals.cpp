// A program asked to end by a signal hears of it in its event loop.

#include "EndSignals.h"
#include "xsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <vector>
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

// The clock the handler reads in the sequences below: moved by the sequence, not by time.
std::atomic<int64_t> g_now{0};
int64_t SequenceNow()
{
    return g_now.load();
}

// What a program does, step by step, as end signals come.
struct Step {
    enum Kind { Raise, Hear, Drop };
    Kind kind;
    int sig = 0;        // Raise: the signal
    int64_t at = 0;     // Raise: the clock then, in ms
};
Step At(int64_t ms, int sig) { return {Step::Raise, sig, ms}; }
const Step kHear{Step::Hear};   // the event loop runs until it has heard the signals
const Step kDrop{Step::Drop};   // the watcher goes, as at the end of main

// Runs the steps in this process and leaves it by its exit path with heard * 10 + the signals
// counted while ending; 90 when the event loop never heard.
[[noreturn]] void RunSequence(const std::vector<Step>& steps, bool endsOnHearing)
{
    EndSignalWatcher::setClockForTests(SequenceNow);
    int heard = 0;
    auto watcher = std::make_unique<EndSignalWatcher>([&] {
        ++heard;
        if (endsOnHearing)
            EndSignalWatcher::programEnding();
    });
    if (!watcher->isWatching())
        ::_exit(91);
    for (const Step& step : steps) {
        if (step.kind == Step::Raise) {
            g_now = step.at;
            ::raise(step.sig);
        } else if (step.kind == Step::Hear) {
            const int before = heard;
            if (!testsupport::WaitFor([&] { return heard > before; }, 30000))
                ::_exit(90);
        } else {
            watcher.reset();
        }
    }
    ::_exit(heard * 10 + EndSignalWatcher::signalsWhileEnding());
}

// End signals one after another, the event loop busy between them unless it hears: one request
// until the first unheard has waited five seconds; heard, the wait starts again; and while the
// program ends nothing ends it by a signal, the watcher gone or not.
TEST(EndSignals, RepeatedSignalsAreOneRequestUntilTheLoopIsStuckAndNeverCutTheEndingShort)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool endsOnHearing;
        int killedBy;   // 0: ends by its exit path with exitCode
        int exitCode;
    };
    const Case cases[] = {
        {"two TERMs back to back", {At(0, SIGTERM), At(0, SIGTERM), kHear, kDrop}, false, 0, 10},
        {"TERM then HUP, as a session's end", {At(0, SIGTERM), At(0, SIGHUP), kHear, kDrop}, false, 0, 10},
        {"TERM, HUP and TERM within the wait",
         {At(0, SIGTERM), At(2000, SIGHUP), At(4999, SIGTERM), kHear, kDrop}, false, 0, 10},
        {"TERM, then TERM once the first waited", {At(0, SIGTERM), At(5000, SIGTERM)}, false, SIGTERM, 0},
        {"TERM, then HUP once the first waited", {At(0, SIGTERM), At(2000, SIGTERM), At(6000, SIGHUP)}, false,
         SIGHUP, 0},
        {"INT, then INT once the first waited", {At(0, SIGINT), At(5000, SIGINT)}, false, SIGINT, 0},
        {"heard, the wait starts again",
         {At(0, SIGTERM), kHear, At(4000, SIGTERM), At(8000, SIGTERM), kHear, kDrop}, false, 0, 20},
        {"signals while ending, before and after the watcher goes",
         {At(0, SIGTERM), kHear, At(1, SIGHUP), At(2, SIGTERM), At(60000, SIGTERM), At(60000, SIGINT), kDrop,
          At(120000, SIGHUP)},
         true, 0, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.killedBy != 0)
            EXPECT_EXIT(RunSequence(c.steps, c.endsOnHearing), ::testing::KilledBySignal(c.killedBy), "");
        else
            EXPECT_EXIT(RunSequence(c.steps, c.endsOnHearing), ::testing::ExitedWithCode(c.exitCode), "");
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
