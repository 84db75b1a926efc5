/*
 * On Linux, takes a snapshot of every thread from /proc/self/task. Each snapshot holds the
 * thread's id, its name, the sum of its context switches and its scheduler CPU time. difference
 * subtracts an earlier snapshot thread by thread and then sums the result by name. findThread
 * takes a fresh snapshot and searches it by name. Elsewhere sample is empty and
 * getBlockingSystemCall gives -1, so difference gives an empty map and findThread gives 0.
 */
#include "ThreadStats.h"

#if defined (__linux__)
 #include <dirent.h>
#endif

#include <fstream>
#include <sstream>

namespace ThreadStats
{
   #if defined (__linux__)
    namespace
    {
        std::string readFile (const std::string& path)
        {
            // A file that cannot be opened reads as an empty string, so its fields come out as 0.
            std::ifstream in (path);
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }

        std::int64_t readField (const std::string& status, const std::string& name)
        {
            // A missing field counts as 0; stoll skips the whitespace after the colon.
            const auto at = status.find (name + ":");
            return at == std::string::npos ? 0 : std::stoll (status.substr (at + name.size() + 1));
        }
    }

    std::vector<Thread> sample()
    {
        std::vector<Thread> threads;

        if (auto* folder = opendir ("/proc/self/task"))
        {
            while (auto* entry = readdir (folder))
            {
                // Skips the "." and ".." entries.
                if (entry->d_name[0] == '.')
                    continue;

                const auto base = std::string ("/proc/self/task/") + entry->d_name;
                Thread thread;
                thread.id = std::atoi (entry->d_name);
                // The comm file ends in a newline, which is stripped so names compare exactly.
                thread.name = readFile (base + "/comm");

                while (! thread.name.empty() && thread.name.back() == '\n')
                    thread.name.pop_back();

                const auto status = readFile (base + "/status");
                thread.wakeUps = readField (status, "voluntary_ctxt_switches") + readField (status, "nonvoluntary_ctxt_switches");

                std::istringstream schedstat (readFile (base + "/schedstat"));
                // The first field of schedstat is time spent on the CPU in nanoseconds; an empty
                // read leaves it at 0.
                schedstat >> thread.cpuNanoseconds;
                threads.push_back (thread);
            }

            closedir (folder);
        }

        return threads;
    }

    int getBlockingSystemCall (int threadId)
    {
        // The first word is the system call number, or "running"; an unreadable file gives an
        // empty word, and both cases return -1.
        std::istringstream text (readFile ("/proc/self/task/" + std::to_string (threadId) + "/syscall"));
        std::string first;
        text >> first;

        if (first.empty() || first == "running")
            return -1;

        return std::atoi (first.c_str());
    }
   #else
    std::vector<Thread> sample()              { return {}; }
    int getBlockingSystemCall (int)           { return -1; }
   #endif

    std::map<std::string, Thread> difference (const std::vector<Thread>& before, const std::vector<Thread>& after)
    {
        std::map<std::string, Thread> byName;

        for (const auto& thread : after)
        {
            // Starts from the later counts, so a thread with no earlier entry counts from zero;
            // threads that ended in between are not counted.
            auto delta = thread;

            for (const auto& old : before)
            {
                if (old.id == thread.id)
                {
                    delta.wakeUps -= old.wakeUps;
                    delta.cpuNanoseconds -= old.cpuNanoseconds;
                }
            }

            // operator[] creates a zeroed entry on a name's first use, so threads that share a
            // name add up; for example, two threads with 3 and 5 wake-ups give 8.
            auto& sum = byName[thread.name];
            sum.name = thread.name;
            sum.wakeUps += delta.wakeUps;
            sum.cpuNanoseconds += delta.cpuNanoseconds;
        }

        return byName;
    }

    int findThread (const std::string& namePrefix)
    {
        // rfind at position 0 tests for a prefix; the first match in directory order wins.
        for (const auto& thread : sample())
            if (thread.name.rfind (namePrefix, 0) == 0)
                return thread.id;

        return 0;
    }
}
