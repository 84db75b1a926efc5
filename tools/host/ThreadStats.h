#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

/** What the threads of this process did: their names, wake-ups (context switches) and processor
    time, read from /proc on Linux (empty elsewhere). Used to see which thread wakes how often in a
    host that has loaded the plug-in. */
namespace ThreadStats
{
    struct Thread
    {
        int id = 0;
        std::string name;
        std::int64_t wakeUps = 0;     // voluntary and involuntary context switches
        std::int64_t cpuNanoseconds = 0;
    };

    /** Every thread of this process now. */
    std::vector<Thread> sample();

    /** What each thread name did between two samples (threads of one name summed; a thread that
        started in between counts from zero). */
    std::map<std::string, Thread> difference (const std::vector<Thread>& before, const std::vector<Thread>& after);

    /** The id of the first thread whose name starts with the given text, or 0. */
    int findThread (const std::string& namePrefix);

    /** The number of the system call a thread is blocked in (Linux x86-64 numbering), or -1. */
    int getBlockingSystemCall (int threadId);
}
