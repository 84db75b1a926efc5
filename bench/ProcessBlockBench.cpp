#include <engine/ZelvanoAudioProcessor.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>

namespace
{
    constexpr double sampleRate = 48000.0;

    struct AdvancingPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (120.0);
            info.setPpqPosition (quarters);
            info.setIsPlaying (true);
            return info;
        }

        double quarters = 0.0;
    };

    /** Times processBlock and, over the same buffer, a plain smoothed gain ramp; counts both per block
        and their ratio. */
    void processBlockAgainstPlainRamp (benchmark::State& bench)
    {
        const auto blocks = (int) bench.range (0);
        const auto blockSize = (int) bench.range (1);

        ZelvanoAudioProcessor processor;
        auto& arrangement = processor.state.global->arrangement;

        while (arrangement.getSnapshot().blocks.size() < (size_t) blocks)
            arrangement.insertBlock (BlockType::Chorus, 0);

        processor.state.global->sendMidi.store (true);
        processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        AdvancingPlayHead playHead;
        processor.setPlayHead (&playHead);

        const auto totalQuarters = arrangement.getSnapshot().getTotalBars() * 4.0;
        const auto quartersPerBlock = blockSize / (sampleRate * 0.5);

        juce::AudioBuffer<float> audio (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (8192);

        juce::SmoothedValue<float> gains[2];

        for (auto& gain : gains)
            gain.reset (sampleRate, 0.005);

        constexpr int blocksPerRound = 64;
        double loopSeconds = 0.0, rampSeconds = 0.0;
        juce::int64 rounds = 0;
        auto ramping = false;

        for (auto _ : bench)
        {
            auto start = std::chrono::steady_clock::now();

            for (int i = 0; i < blocksPerRound; ++i)
            {
                midi.clear();
                processor.processBlock (audio, midi);
                playHead.quarters = std::fmod (playHead.quarters + quartersPerBlock, totalQuarters);
            }

            auto middle = std::chrono::steady_clock::now();

            // The plain ramp moves every block, so it never takes the cheaper settled path.
            for (int i = 0; i < blocksPerRound; ++i)
            {
                ramping = ! ramping;

                for (int channel = 0; channel < 2; ++channel)
                {
                    gains[channel].setTargetValue (ramping ? 0.5f : 1.0f);
                    gains[channel].applyGain (audio.getWritePointer (channel), blockSize);
                }
            }

            auto end = std::chrono::steady_clock::now();

            loopSeconds += std::chrono::duration<double> (middle - start).count();
            rampSeconds += std::chrono::duration<double> (end - middle).count();
            ++rounds;

            benchmark::DoNotOptimize (audio.getReadPointer (0));
            benchmark::DoNotOptimize (midi.getNumEvents());
        }

        const auto perBlock = 1.0e9 / (double) (rounds * blocksPerRound);
        bench.counters["loop_ns"] = loopSeconds * perBlock;
        bench.counters["ramp_ns"] = rampSeconds * perBlock;
        bench.counters["ratio"] = loopSeconds / rampSeconds;

        processor.setPlayHead (nullptr);
    }
}

namespace
{
    juce::MemoryBlock loadLargestState()
    {
        juce::MemoryBlock chunk;
        juce::File (ZELVANO_FUZZ_SEEDS "/state_chunk_fuzzer/largest_state").loadFileAsData (chunk);
        return chunk;
    }

    /** Restores the largest state the plug-in accepts (a key of the most blocks, every chord row at
        its bounds) and times each block after it, next to the blocks after restoring the default
        state in the same run. Per round: the first block after the restore, the mean of the others
        and (for the largest state) the slowest; each counter is the median over the rounds.
        ratio_first compares the first blocks after the two restores, ratio_worst the slowest block
        after the largest restore with a normal block. Times are the thread's processor time. */
    void blocksAfterRestoringTheLargestState (benchmark::State& bench)
    {
        const auto blockSize = (int) bench.range (0);
        const auto largest = loadLargestState();

        if (largest.isEmpty())
        {
            bench.SkipWithError ("no largest_state seed");
            return;
        }

        ZelvanoAudioProcessor processor;
        processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        juce::MemoryBlock normal;
        processor.state.global->sendMidi.store (true);
        processor.getStateInformation (normal);

        AdvancingPlayHead playHead;
        processor.setPlayHead (&playHead);

        juce::AudioBuffer<float> audio (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (8192);

        const auto quartersPerBlock = blockSize / (sampleRate * 0.5);

        // Processor time of this thread: blocks of a few microseconds, timed one by one on a
        // shared machine, must not count the time the thread was not running.
        auto threadSeconds = []
        {
            timespec now {};
            clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
            return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
        };

        auto timeBlock = [&]
        {
            midi.clear();
            const auto start = threadSeconds();
            processor.processBlock (audio, midi);
            const auto seconds = threadSeconds() - start;
            playHead.quarters += quartersPerBlock;
            return seconds;
        };

        constexpr int blocksAfterRestore = 64;
        std::vector<double> normalFirst, normalRest, largestFirst, largestWorst, largestRest;

        auto runAfterRestore = [&] (const juce::MemoryBlock& chunk, double quarters,
                                    std::vector<double>& first, std::vector<double>& rest, std::vector<double>* worst)
        {
            processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
            playHead.quarters = quarters;

            double sum = 0.0, slowest = 0.0;

            for (int i = 0; i < blocksAfterRestore; ++i)
            {
                const auto seconds = timeBlock();
                slowest = std::max (slowest, seconds);

                if (i == 0)
                    first.push_back (seconds);
                else
                    sum += seconds;
            }

            rest.push_back (sum / (blocksAfterRestore - 1));

            if (worst != nullptr)
                worst->push_back (slowest);
        };

        for (auto _ : bench)
        {
            // The default state, playing through its chords; then the largest, played near its
            // end, where a walk over its blocks would be longest.
            runAfterRestore (normal, 40.0, normalFirst, normalRest, nullptr);

            const auto largestTotal = 1024.0 * 32.0;
            runAfterRestore (largest, (largestTotal - 2.0) * 4.0, largestFirst, largestRest, &largestWorst);

            benchmark::DoNotOptimize (midi.getNumEvents());
        }

        // Medians over the rounds: single blocks of a few microseconds are noisy on a shared machine.
        auto median = [] (std::vector<double> values)
        {
            std::sort (values.begin(), values.end());
            return values.empty() ? 0.0 : values[values.size() / 2];
        };

        bench.counters["normal_ns"] = median (normalRest) * 1.0e9;
        bench.counters["first_normal_ns"] = median (normalFirst) * 1.0e9;
        bench.counters["largest_ns"] = median (largestRest) * 1.0e9;
        bench.counters["first_largest_ns"] = median (largestFirst) * 1.0e9;
        bench.counters["worst_largest_ns"] = median (largestWorst) * 1.0e9;
        bench.counters["ratio_first"] = median (largestFirst) / median (normalFirst);
        bench.counters["ratio_worst"] = median (largestWorst) / median (normalRest);

        processor.setPlayHead (nullptr);
    }
}

BENCHMARK (blocksAfterRestoringTheLargestState)->ArgNames ({ "samples" })->Arg (64)->Arg (512)->Iterations (50)
    ->Unit (benchmark::kMillisecond);

// Default arrangement (as the first instance builds it) and one of 32 blocks; blocks of 64 and 512 samples.
BENCHMARK (processBlockAgainstPlainRamp)->ArgNames ({ "blocks", "samples" })
    ->Args ({ 0, 64 })->Args ({ 0, 512 })->Args ({ 32, 64 })->Args ({ 32, 512 });

int main (int argc, char** argv)
{
    // The state reads and writes its settings and library files: keep them out of the real home folder.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zelvano-bench", {}, false);
    home.getChildFile ("config").createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", home.getChildFile ("config").getFullPathName().toRawUTF8(), 1);

    {
        const juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize (&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }

    home.deleteRecursively();
    return 0;
}
