#include <engine/LocalState.h>
#include <ui/library/HomeBar.h>

#include <benchmark/benchmark.h>

// The library bar on the message thread with a library of 10,000 keys: a keystroke re-ranks the
// list, and every "Arrangement" refreshes it. Each should fit in one 16 ms frame of the window;
// "frames" is the time of one run in such frames.
namespace
{
    constexpr double libraryFrameSeconds = 0.016;
    constexpr int libraryKeys = 10000;

    /** 10,000 distinct parsed keys, made once for the whole run. */
    const std::vector<ShareKey>& getLargeLibrary()
    {
        static const std::vector<ShareKey> keys = []
        {
            const juce::StringArray words { "Night", "Drive", "Summer", "Extended", "Anthem", "Slow", "Club", "Ballad" };
            std::vector<ShareKey> made;

            for (int i = 0; i < libraryKeys; ++i)
            {
                const auto name = words[i % words.size()] + " " + words[(i / 8) % words.size()] + " " + juce::String (i);
                const Arrangement arrangement (name, i % Genre::count,
                                               std::vector<int> ((size_t) (1 + i % 24), i % BlockType::count),
                                               std::vector<int> (BlockType::count, i % Length::count));
                made.emplace_back (arrangement.encodeShareKey (Arrangement::ownComment));
            }

            return made;
        }();

        return keys;
    }

    /** An instance whose library holds the large library (in memory only) and its bar; the
        components live only while the benchmark runs, inside the framework's lifetime. */
    struct LargeLibrary
    {
        LargeLibrary()
        {
            state.global->storedArrangements = getLargeLibrary();
            bar = std::make_unique<Components::HomeBar> (&state, nullptr, nullptr);
        }

        Local::State state;
        std::unique_ptr<Components::HomeBar> bar;
    };

    template <typename Body>
    void runTimed (benchmark::State& bench, Body&& body)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();

        for (auto _ : bench)
            body();

        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;

        if (bench.iterations() > 0)
            bench.counters["frames"] = seconds / (double) bench.iterations() / libraryFrameSeconds;
    }
}

// What the time of one frame looks like in this run's table.
static void oneLibraryFrame (benchmark::State& bench)
{
    for (auto _ : bench)
        bench.SetIterationTime (libraryFrameSeconds);
}

static void searchLibraryOf10000Keys (benchmark::State& bench)
{
    LargeLibrary library;
    runTimed (bench, [&library] { library.bar->searchLibrary ("night ext"); });
}

static void refreshLibraryOf10000Keys (benchmark::State& bench)
{
    LargeLibrary library;
    runTimed (bench, [&library] { library.bar->refresh(); });
}

BENCHMARK (oneLibraryFrame)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (searchLibraryOf10000Keys)->UseRealTime()->Unit (benchmark::kMillisecond);
BENCHMARK (refreshLibraryOf10000Keys)->UseRealTime()->Unit (benchmark::kMillisecond);
