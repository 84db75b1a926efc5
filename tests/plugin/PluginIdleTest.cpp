#include "PluginFixture.h"

#include <ThreadStats.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{
    using PluginIdle = PluginFixture;

    [[maybe_unused]] void waitFor (std::chrono::microseconds span)
    {
        std::this_thread::sleep_for (span);
    }
}

// In a host that opens no plug-in window, the plug-in serves its messages on a thread of its own.
// That thread must sleep until there is work (a message, an X event, a stop request), never nap on
// a clock between looks at its queue; and while the plug-in idles, nothing of it posts there.
TEST_F (PluginIdle, MessageThreadSleepsUntilThereIsWork)
{
   #if ! (defined (__linux__) && defined (__x86_64__))
    GTEST_SKIP() << "the plug-in's own message thread exists on Linux only";
   #else
    // JUCE cannot name the thread (the system takes 15 characters): it is the new thread of the
    // process's own name that the first instance brings, the one that wakes most.
    plugin.reset();
    waitFor (std::chrono::milliseconds (200));
    const auto before = ThreadStats::sample();
    plugin = createInstance();
    ASSERT_NE (plugin, nullptr);
    waitFor (std::chrono::milliseconds (300));

    const auto processName = before.empty() ? std::string() : before.front().name;
    int thread = 0;
    std::int64_t mostWakeUps = -1;

    for (const auto& candidate : ThreadStats::sample())
    {
        const auto isNew = std::none_of (before.begin(), before.end(), [&] (const auto& old) { return old.id == candidate.id; });

        if (isNew && candidate.name == processName && candidate.wakeUps > mostWakeUps)
        {
            thread = candidate.id;
            mostWakeUps = candidate.wakeUps;
        }
    }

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

    // Nothing of the plug-in keeps time while it idles: its message thread and the plug-in's own
    // timer thread (when it has one) wake a few times a second at most, and the job system, given no
    // job, has started no thread at all (its 2 ms rhythm once woke it and the message thread about
    // 500 times a second each).
    const auto earlier = ThreadStats::sample();
    const auto start = std::chrono::steady_clock::now();
    waitFor (std::chrono::seconds (1));
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    bool sawJobs = false;

    for (const auto& t : ThreadStats::sample())
    {
        const auto isNew = std::none_of (before.begin(), before.end(), [&] (const auto& old) { return old.id == t.id; });

        if (! isNew || ! (t.id == thread || t.name == "Zelvano Jobs" || t.name == "JUCE Timer"))
            continue;

        sawJobs = sawJobs || t.name == "Zelvano Jobs";

        for (const auto& old : earlier)
        {
            if (old.id == t.id)
            {
                EXPECT_LE ((double) (t.wakeUps - old.wakeUps) / seconds, 12.0) << (t.id == thread ? "message thread" : t.name);
            }
        }
    }

    EXPECT_FALSE (sawJobs) << "an idle instance started the job system's thread";
   #endif
}
