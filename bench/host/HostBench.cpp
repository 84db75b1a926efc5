// The plug-in as a host runs it: its bundle loaded through the headless host, many instances, an
// audio thread that keeps time. It links the host's JUCE, never the plug-in's shared code.
#include <HostedPlugin.h>
#include <PluginHost.h>
#include <ThreadStats.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <pthread.h>
#include <sched.h>
#include <thread>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 1024;
    const auto cycle = std::chrono::duration<double> (blockSize / sampleRate);

    /** This build's bundle, or the one named by ZELVANO_BENCH_BUNDLE (an older build, to compare). */
    juce::File getBundle()
    {
        if (const auto* named = std::getenv ("ZELVANO_BENCH_BUNDLE"); named != nullptr && *named != 0)
            return juce::File (named);

        // The library lies in <bundle>/Contents/<architecture>-<system>.
        return juce::File (ZELVANO_VST3_BINARY_FOLDER).getParentDirectory().getParentDirectory();
    }

    double processSeconds()
    {
        return (double) std::clock() / CLOCKS_PER_SEC;
    }

    /** A host's audio thread: every 1024 samples at 48 kHz it runs one block of every instance in
        turn, timing each, as a host's process cycle does. */
    class AudioThread
    {
    public:
        AudioThread (std::vector<std::unique_ptr<HostedPlugin>>& instances, bool playing)
            : plugins (instances)
        {
            for (auto& plugin : plugins)
            {
                plugin->prepare (sampleRate, blockSize);
                plugin->setTransport (playing ? Transport::playingAt (120.0, 0.0) : Transport::stoppedAt (120.0, 0.0));
            }

            buffer.setSize (2, blockSize);
            thread = std::thread ([this] { run(); });
        }

        ~AudioThread()
        {
            stop = true;
            thread.join();
        }

        /** The longest block of any instance, and of a whole cycle, since the last call. */
        std::pair<double, double> takeLongest()
        {
            return { longestBlock.exchange (0.0), longestCycle.exchange (0.0) };
        }

        int getLateCycles() const noexcept    { return lateCycles.load(); }

        /** True when the thread runs in real time, as a host's audio thread does: then the longest
            block measures the plug-in, not the other programs the system let run first. */
        bool isRealtime() const noexcept    { return realtime.load(); }

    private:
        void run()
        {
            sched_param param {};
            param.sched_priority = std::min (70, sched_get_priority_max (SCHED_FIFO));
            realtime = pthread_setschedparam (pthread_self(), SCHED_FIFO, &param) == 0;

            auto next = std::chrono::steady_clock::now();

            while (! stop)
            {
                const auto cycleStart = std::chrono::steady_clock::now();

                for (auto& plugin : plugins)
                {
                    for (int channel = 0; channel < 2; ++channel)
                        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.25f, blockSize);

                    midi.clear();
                    const auto start = std::chrono::steady_clock::now();
                    plugin->getInstance().processBlock (buffer, midi);
                    const auto took = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
                    plugin->getPlayHead().advance (blockSize, sampleRate);
                    raise (longestBlock, took);
                }

                const auto cycleTook = std::chrono::duration<double> (std::chrono::steady_clock::now() - cycleStart).count();
                raise (longestCycle, cycleTook);

                if (cycleTook > cycle.count())
                    ++lateCycles;

                next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (cycle);
                std::this_thread::sleep_until (next);
            }
        }

        static void raise (std::atomic<double>& value, double candidate)
        {
            auto current = value.load();

            while (candidate > current && ! value.compare_exchange_weak (current, candidate)) {}
        }

        std::vector<std::unique_ptr<HostedPlugin>>& plugins;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
        std::atomic<bool> stop { false };
        std::atomic<double> longestBlock { 0.0 }, longestCycle { 0.0 };
        std::atomic<int> lateCycles { 0 };
        std::atomic<bool> realtime { false };
        std::thread thread;
    };

    std::vector<std::unique_ptr<HostedPlugin>> makeInstances (PluginHost& host, int count)
    {
        std::vector<std::unique_ptr<HostedPlugin>> instances;
        juce::String error;

        for (int i = 0; i < count; ++i)
            if (auto instance = host.createInstance (sampleRate, blockSize, error))
                instances.push_back (std::move (instance));

        return instances;
    }

    /** Lets the host's message thread run for a while, as a host's loop does while the audio runs. */
    void runMessageLoop (double seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);

        while (std::chrono::steady_clock::now() < end)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }
    }

    /** One instance in a host that opens no window, host stopped, the audio thread running: the
        wake-ups and processor time a second of every thread of the process, threads of one name
        summed: the job system's "Zelvano Jobs", its pool "Zelvano Worker", the framework's timer
        "JUCE Timer" (the host's JUCE has one, ticking 60 times a second for its VST3 parameter
        dispatcher; the plug-in's JUCE starts its own only for a timer of the plug-in); the
        plug-in's message thread (whose name the system refuses as too long), the host's main
        thread and its audio thread carry the process's name. */
    void BM_HeadlessThreadsOneInstance (benchmark::State& run)
    {
        PluginHost host;

        if (const auto loaded = host.loadBundle (getBundle()); loaded.failed())
        {
            run.SkipWithError (loaded.getErrorMessage().toRawUTF8());
            return;
        }

        auto instances = makeInstances (host, 1);
        AudioThread audio (instances, false);
        runMessageLoop (0.5);

        std::map<std::string, ThreadStats::Thread> sums;
        double cpu = 0.0, wall = 0.0;

        for (auto _ : run)
        {
            const auto before = ThreadStats::sample();
            const auto cpuStart = processSeconds();
            const auto start = std::chrono::steady_clock::now();
            runMessageLoop (2.0);
            wall += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            cpu += processSeconds() - cpuStart;

            for (const auto& [name, thread] : ThreadStats::difference (before, ThreadStats::sample()))
            {
                sums[name].wakeUps += thread.wakeUps;
                sums[name].cpuNanoseconds += thread.cpuNanoseconds;
            }
        }

        for (const auto& [name, thread] : sums)
        {
            run.counters["wakeups_per_s " + name] = (double) thread.wakeUps / wall;
            run.counters["cpu_ms_per_s " + name] = (double) thread.cpuNanoseconds / 1.0e6 / wall;
        }

        run.counters["process_cpu_ms_per_s"] = cpu / wall * 1000.0;
    }

    /** A saved session of 64 instances reloaded and rolled: 64 instances made and prepared with the
        audio thread already running (playing), then each restored from the state an instance saved,
        on the host's message thread, then 3 s of play. Reported: the longest block of any instance
        against its share of the cycle (21.3 ms / 64), the longest cycle against the cycle, late
        cycles (a host's xruns), each during the restore and after; and the processor time a second
        of the whole process while playing with 64 instances against 1, as the cost of each added
        instance. The audio thread asks for real-time scheduling as a host's does
        (audio_thread_realtime says whether it got it); without it, the longest block mostly
        measures how long the system let other threads run first. */
    void BM_Restore64InstancesAndPlay (benchmark::State& run)
    {
        constexpr int count = 64;
        PluginHost host;

        if (const auto loaded = host.loadBundle (getBundle()); loaded.failed())
        {
            run.SkipWithError (loaded.getErrorMessage().toRawUTF8());
            return;
        }

        // The state every instance of the session saved.
        juce::MemoryBlock saved;
        {
            auto first = makeInstances (host, 1);
            saved = first.front()->getHostState();
        }

        const auto cpuPerSecondPlaying = [] (double seconds)
        {
            const auto cpuStart = processSeconds();
            const auto start = std::chrono::steady_clock::now();
            runMessageLoop (seconds);
            return (processSeconds() - cpuStart) / std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        };

        double oneInstance = 0.0;
        {
            auto instances = makeInstances (host, 1);
            AudioThread audio (instances, true);
            runMessageLoop (0.3);
            oneInstance = cpuPerSecondPlaying (2.0);
        }

        double restoreBlock = 0.0, restoreCycle = 0.0, playBlock = 0.0, playCycle = 0.0, restoreSeconds = 0.0, manyInstances = 0.0;
        int lateDuringRestore = 0, lateAfter = 0;
        bool realtime = false;

        for (auto _ : run)
        {
            auto instances = makeInstances (host, count);

            if ((int) instances.size() != count)
            {
                run.SkipWithError ("cannot make 64 instances");
                return;
            }

            AudioThread audio (instances, true);
            runMessageLoop (0.3);
            audio.takeLongest();
            const auto lateBefore = audio.getLateCycles();

            const auto start = std::chrono::steady_clock::now();

            for (auto& instance : instances)
                instance->setHostState (saved);

            // What the restores posted to the plug-in's message thread runs now, with the audio.
            runMessageLoop (0.5);
            restoreSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

            std::tie (restoreBlock, restoreCycle) = audio.takeLongest();
            lateDuringRestore = audio.getLateCycles() - lateBefore;

            manyInstances = cpuPerSecondPlaying (3.0);
            std::tie (playBlock, playCycle) = audio.takeLongest();
            lateAfter = audio.getLateCycles() - lateBefore - lateDuringRestore;
            realtime = audio.isRealtime();
        }

        const auto budget = cycle.count() / count;
        run.counters["state_kb"] = (double) saved.getSize() / 1024.0;
        run.counters["restore_ms"] = restoreSeconds * 1000.0;
        run.counters["block_budget_ms"] = budget * 1000.0;
        run.counters["longest_block_restore_ms"] = restoreBlock * 1000.0;
        run.counters["longest_block_play_ms"] = playBlock * 1000.0;
        run.counters["cycle_ms"] = cycle.count() * 1000.0;
        run.counters["longest_cycle_restore_ms"] = restoreCycle * 1000.0;
        run.counters["longest_cycle_play_ms"] = playCycle * 1000.0;
        run.counters["late_cycles_restore"] = lateDuringRestore;
        run.counters["late_cycles_play"] = lateAfter;
        run.counters["audio_thread_realtime"] = realtime ? 1.0 : 0.0;
        run.counters["cpu_ms_per_s_1"] = oneInstance * 1000.0;
        run.counters["cpu_ms_per_s_64"] = manyInstances * 1000.0;
        run.counters["cpu_ms_per_s_each_added"] = (manyInstances - oneInstance) / (count - 1) * 1000.0;
    }
}

BENCHMARK (BM_HeadlessThreadsOneInstance)->Iterations (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Restore64InstancesAndPlay)->Iterations (1)->Unit (benchmark::kMillisecond);
