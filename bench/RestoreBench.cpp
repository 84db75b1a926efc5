#include <engine/ZelvanoAudioProcessor.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace
{
    /** A saved session reopened: 64 instances made, then each restored from the state one instance
        saved, as a host does on the thread that opens the project. Reports the time of each restore
        after the first (the first also brings back the process-wide part). */
    void BM_RestoreSavedStateInto64Instances (benchmark::State& run)
    {
        constexpr int count = 64;
        juce::MemoryBlock saved;
        {
            ZelvanoAudioProcessor first;
            first.getStateInformation (saved);
        }

        double firstSeconds = 0.0, restSeconds = 0.0;
        int rounds = 0;

        for (auto _ : run)
        {
            run.PauseTiming();
            std::vector<std::unique_ptr<ZelvanoAudioProcessor>> instances;

            for (int i = 0; i < count; ++i)
                instances.push_back (std::make_unique<ZelvanoAudioProcessor>());

            run.ResumeTiming();

            for (int i = 0; i < count; ++i)
            {
                const auto start = std::chrono::steady_clock::now();
                instances[(size_t) i]->setStateInformation (saved.getData(), (int) saved.getSize());
                const auto took = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
                (i == 0 ? firstSeconds : restSeconds) += took;
            }

            run.PauseTiming();
            instances.clear();
            ++rounds;
            run.ResumeTiming();
        }

        run.counters["state_kb"] = (double) saved.getSize() / 1024.0;
        run.counters["first_ms"] = firstSeconds / rounds * 1000.0;
        run.counters["each_further_ms"] = restSeconds / rounds / (count - 1) * 1000.0;
    }
}

BENCHMARK (BM_RestoreSavedStateInto64Instances)->Iterations (5)->Unit (benchmark::kMillisecond);
