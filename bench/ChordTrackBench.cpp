#include <model/MidiTrack.h>

#include <benchmark/benchmark.h>

namespace
{
    Arrangement::Snapshot makeArrangement (int numBlocks)
    {
        // A song-like cycle of part types, every type eight bars long.
        constexpr int cycle[] { 5, 0, 4, 1, 0, 4, 1, 2, 3, 1, 1, 6, 7 };

        Arrangement::Snapshot snapshot { {}, std::vector<int> (BlockType::count, Length::Eight) };

        for (int i = 0; i < numBlocks; ++i)
            snapshot.blocks.push_back (cycle[i % (int) std::size (cycle)]);

        return snapshot;
    }

    // What the audio thread pays per block while nothing changes.
    void buildSequenceSteadyState (benchmark::State& state)
    {
        MidiTrack track;
        const auto snapshot = makeArrangement ((int) state.range (0));
        track.buildSequence (snapshot);

        for (auto _ : state)
            benchmark::DoNotOptimize (track.buildSequence (snapshot).getNumEvents());
    }

    // The block after a chord edit: one row and the whole sequence are rebuilt.
    void buildSequenceAfterEdit (benchmark::State& state)
    {
        MidiTrack track;
        const auto snapshot = makeArrangement ((int) state.range (0));
        track.buildSequence (snapshot);

        for (auto _ : state)
        {
            track.rows[BlockType::Chorus].chords[0]->dirty.exchange (true);
            benchmark::DoNotOptimize (track.buildSequence (snapshot).getNumEvents());
        }
    }
}

BENCHMARK (buildSequenceSteadyState)->Arg (13)->Arg (32);
BENCHMARK (buildSequenceAfterEdit)->Arg (13)->Arg (32);
