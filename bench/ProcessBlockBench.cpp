#include <engine/ZelvanoAudioProcessor.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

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
