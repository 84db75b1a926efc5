/*
 * Times three costs of the arrangement view against one instance state shared by every benchmark
 * here: a whole paint with Arrangement::maxBlocks blocks at scale 1.5, a rebuild followed by a
 * paint with the longest accepted key, and one pointer move over the first block. Each benchmark
 * first makes its blocks current through makeCurrent, then builds its own view on that state. Time
 * inside each loop is summed with a steady clock and turned by reportFrameShare into milliseconds
 * per iteration and a share of a 16 ms frame.
 */
#include "FrameShare.h"

#include <engine/LocalState.h>
#include <ui/arrangement/ArrangementView.h>

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
    using bench::reportFrameShare;

    /** One instance state for these benchmarks, made once (main has put the product folder in a
        temporary place). */
    Local::State& getState()
    {
        // Never shut down: the state outlives main's framework initialiser, so it keeps its own.
        static auto* gui = new juce::ScopedJuceInitialiser_GUI();
        // Made after the initialiser on the first call, since function statics are initialised in
        // the order they are reached.
        static auto* state = new Local::State();
        juce::ignoreUnused (gui);
        return *state;
    }

    void makeCurrent (Local::State& state, std::vector<int> blocks)
    {
        // Eight lengths, each Length::Four; the blocks reach the state only through an encoded
        // share key, so the view sees what applyShareKey keeps of them.
        Arrangement arrangement ("Bench", 0, std::move (blocks), std::vector<int> (8, Length::Four));
        state.global->arrangement.applyShareKey (ShareKey (arrangement.encodeShareKey (Arrangement::ownComment)));
    }

    /** The most blocks whose key is still accepted. */
    /** The most blocks a key may hold and still be accepted. The bound is a named constant:
        searching for it by trial overflowed, since every longer arrangement is cut to the bound. */
    std::vector<int> longestAcceptedBlocks()
    {
        std::vector<int> blocks;

        // i = 0 gives type 3 modulo BlockType::count and i = 1 gives 8 modulo it; every value
        // stays below the count.
        for (int i = 0; i < ShareKey::maxBlocks; ++i)
            blocks.push_back ((i * 5 + 3) % BlockType::count);

        return blocks;
    }

    void BM_PaintArrangementView32BlocksXL (benchmark::State& run)
    {
        auto& state = getState();
        std::vector<int> blocks;

        for (int i = 0; i < Arrangement::maxBlocks; ++i)
            blocks.push_back (i % BlockType::count);

        makeCurrent (state, blocks);
        state.setUiScale (1.5f);

        DawInfo dawInfo;
        Components::ArrangementView view (state, &dawInfo);
        // 1070 by 140 scaled by 1.5 gives 1605 by 210 pixels.
        view.setBounds (0, 0, (int) (1070 * 1.5f), (int) (140 * 1.5f));
        juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
        double seconds = 0.0;

        for (auto _ : run)
        {
            const auto start = std::chrono::steady_clock::now();
            juce::Graphics g (image);
            view.paintEntireComponent (g, false);
            seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }

        reportFrameShare (run, seconds);
    }

    void BM_RebuildAndPaintLongestKey (benchmark::State& run)
    {
        auto& state = getState();
        const auto blocks = longestAcceptedBlocks();
        makeCurrent (state, blocks);
        state.setUiScale (1.5f);
        run.counters["blocks"] = (double) blocks.size();

        DawInfo dawInfo;
        Components::ArrangementView view (state, &dawInfo);
        view.setBounds (0, 0, (int) (1070 * 1.5f), (int) (140 * 1.5f));
        juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
        double seconds = 0.0, rebuildSeconds = 0.0;

        for (auto _ : run)
        {
            const auto start = std::chrono::steady_clock::now();
            // Timed from the same start as the paint, so seconds holds rebuild and paint together
            // while rebuildSeconds holds the rebuild alone.
            view.rebuildBlocks();
            rebuildSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            juce::Graphics g (image);
            view.paintEntireComponent (g, false);
            seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }

        reportFrameShare (run, seconds);
        // jmax keeps the divisor at least 1 when no iteration ran.
        run.counters["rebuild_ms"] = rebuildSeconds * 1000.0 / (double) juce::jmax ((benchmark::IterationCount) 1, run.iterations());
    }

    void BM_PointerMoveOverLongestKey (benchmark::State& run)
    {
        auto& state = getState();
        makeCurrent (state, longestAcceptedBlocks());

        DawInfo dawInfo;
        Components::ArrangementView view (state, &dawInfo);
        // Unscaled bounds: this benchmark never calls setUiScale, so it keeps whatever scale the
        // shared state last had.
        view.setBounds (0, 0, 1070, 140);
        auto& block = *view.getBlock (0);
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        double seconds = 0.0;

        for (auto _ : run)
        {
            const auto start = std::chrono::steady_clock::now();
            view.openPointerGate();
            const auto now = juce::Time::getCurrentTime();
            // The move sits at (0, 130) in the block's own coordinates, as both position and
            // mouse-down position, with one click and no modifiers.
            block.mouseMove (juce::MouseEvent (source, { 0.0f, 130.0f }, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                               &block, &block, now, { 0.0f, 130.0f }, now, 1, false));
            seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }

        reportFrameShare (run, seconds);
    }
}

BENCHMARK (BM_PaintArrangementView32BlocksXL)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_RebuildAndPaintLongestKey)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PointerMoveOverLongestKey)->Unit (benchmark::kMicrosecond);
