#include "PluginFixture.h"

#include <ThreadStats.h>

#include <chrono>
#include <thread>

namespace
{
    using PluginIdle = PluginFixture;

    void waitFor (std::chrono::microseconds span)
    {
        std::this_thread::sleep_for (span);
    }
}

// In a host that opens no plug-in window, the plug-in serves its messages on a thread of its own.
// That thread must sleep until there is work: the job system's 2 ms timer (at most 500 messages a
// second) is all there is here, so it wakes for that and for nothing else, and never naps on a clock.
TEST_F (PluginIdle, MessageThreadSleepsUntilThereIsWork)
{
   #if ! (defined (__linux__) && defined (__x86_64__))
    GTEST_SKIP() << "the plug-in's own message thread exists on Linux only";
   #else
    const auto thread = ThreadStats::findThread ("JUCE Plugin Mes");

    if (thread == 0)
        GTEST_SKIP() << "the plug-in serves its messages on the host's thread here";

    waitFor (std::chrono::milliseconds (200));

    // Where the thread is found blocked, 300 times over about half a second: poll, never a sleep.
    constexpr int nanosleep = 35, clockNanosleep = 230;
    int onAClock = 0, seen = 0;

    for (int i = 0; i < 300; ++i)
    {
        const auto call = ThreadStats::getBlockingSystemCall (thread);
        seen += call >= 0 ? 1 : 0;
        onAClock += (call == nanosleep || call == clockNanosleep) ? 1 : 0;
        waitFor (std::chrono::microseconds (1500));
    }

    ASSERT_GT (seen, 0) << "the thread's system call cannot be read here";
    EXPECT_EQ (onAClock, 0) << "of " << seen;

    // Timers are still served: it wakes for the job system's timer, and not much more.
    const auto before = ThreadStats::sample();
    const auto start = std::chrono::steady_clock::now();
    waitFor (std::chrono::seconds (1));
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    const auto after = ThreadStats::sample();
    const auto wakeUps = (double) ThreadStats::difference (before, after)["JUCE Plugin Mes"].wakeUps / seconds;

    EXPECT_GT (wakeUps, 100.0);
    EXPECT_LT (wakeUps, 700.0);
   #endif
}
