/*
 * Times scoring every factory preset name, lowercased once before timing, against one fixed search
 * with getNameSimilarity, keeping the best score each pass; items processed counts one item per
 * name per iteration.
 */
#include <model/FactoryPresets.h>
#include <model/NameSimilarity.h>

#include <benchmark/benchmark.h>

#include <algorithm>

// The library search scores every stored name on each keystroke.
static void scorePresetNamesAgainstSearch (benchmark::State& state)
{
    juce::StringArray names;

    for (const auto& preset : getFactoryPresets())
        names.add (preset.getName().toLowerCase());

    const juce::String search ("night extended");

    for (auto _ : state)
    {
        double best = -1.0;

        for (const auto& name : names)
            best = std::max (best, getNameSimilarity (name, search));

        benchmark::DoNotOptimize (best);
    }

    state.SetItemsProcessed (state.iterations() * names.size());
}

BENCHMARK (scorePresetNamesAgainstSearch);
