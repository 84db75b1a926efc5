#include <ui/exports/ExportFiles.h>

#include <benchmark/benchmark.h>

// The exports run on the message thread when a drag starts: a MIDI export should fit well inside one
// 16 ms frame of the window. "frames" is the time of one export in such frames.
namespace
{
    constexpr double frameSeconds = 0.016;

    /** 32 blocks, every type, 4 bars each: 128 bars, over four minutes at 120 beats per minute. */
    const Arrangement& getLongArrangement()
    {
        static const Arrangement arrangement ("Bench", 0, [] {
            std::vector<int> blocks;

            for (int i = 0; i < Arrangement::maxBlocks; ++i)
                blocks.push_back (i % BlockType::count);

            return blocks;
        }(), std::vector<int> ((size_t) BlockType::count, Length::Four));

        return arrangement;
    }

    /** A folder of its own, removed when the benchmark ends. */
    struct BenchFolder
    {
        BenchFolder()   { folder.createDirectory(); }
        ~BenchFolder()  { folder.deleteRecursively(); }

        const juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                                      .getNonexistentChildFile ("zelvano-export-bench", {}, false) };
    };

    template <typename Export>
    void runExport (benchmark::State& state, Export&& exportOnce)
    {
        const BenchFolder bench;
        const auto now = juce::Time::getCurrentTime();
        juce::int64 bytes = 0;
        double seconds = 0.0;

        for (auto _ : state)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            const auto result = exportOnce (bench.folder, now);
            seconds += (juce::Time::getMillisecondCounterHiRes() - start) * 0.001;

            if (! result.wasWritten())
            {
                state.SkipWithError (result.status.getErrorMessage().toRawUTF8());
                break;
            }

            bytes = result.file.getSize();
        }

        if (state.iterations() > 0)
            state.counters["frames"] = seconds / (double) state.iterations() / frameSeconds;

        state.counters["fileBytes"] = (double) bytes;
    }
}

// What the time of one frame looks like in this run's table.
static void oneWindowFrame (benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime (frameSeconds);
}

// The chord bar's drag: a private copy of the instance's track, laid along the arrangement and written.
static void exportChordProgressionOf32Blocks (benchmark::State& state)
{
    const MidiTrack liveTrack;

    runExport (state, [&liveTrack] (const juce::File& folder, juce::Time now)
    {
        MidiTrack copy (liveTrack);
        return Exports::exportChordProgression (folder, copy, getLongArrangement(), now);
    });
}

static void exportGuideTrackMidiOf32Blocks (benchmark::State& state)
{
    const auto outline = state.range (0) != 0;

    runExport (state, [outline] (const juce::File& folder, juce::Time now)
    {
        return Exports::exportGuideTrackMidi (folder, getLongArrangement(), outline, now);
    });
}

// The largest guide track a key can ask for: ShareKey::maxBlocks Choruses of 32 bars, every cluster of
// 127 notes (about 33 million events, written as they are made).
static void exportGuideTrackMidiOfTheLongestKey (benchmark::State& state)
{
    static const Arrangement longest ("Longest", 0, std::vector<int> ((size_t) ShareKey::maxBlocks, BlockType::Chorus),
                                      std::vector<int> ((size_t) BlockType::count, Length::Thirtytwo));

    runExport (state, [] (const juce::File& folder, juce::Time now)
    {
        return Exports::exportGuideTrackMidi (folder, longest, false, now);
    });
}

static void exportGuideTrackWavOf32Blocks (benchmark::State& state)
{
    runExport (state, [] (const juce::File& folder, juce::Time now)
    {
        return Exports::exportGuideTrackWav (folder, getLongArrangement(), 48000.0, 120.0, false, now);
    });
}

BENCHMARK (oneWindowFrame)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (exportChordProgressionOf32Blocks)->UseRealTime()->Unit (benchmark::kMillisecond);
BENCHMARK (exportGuideTrackMidiOf32Blocks)->ArgName ("outline")->Arg (0)->Arg (1)->UseRealTime()->Unit (benchmark::kMillisecond);
BENCHMARK (exportGuideTrackMidiOfTheLongestKey)->Iterations (1)->UseRealTime()->Unit (benchmark::kMillisecond);
BENCHMARK (exportGuideTrackWavOf32Blocks)->UseRealTime()->Unit (benchmark::kMillisecond);
