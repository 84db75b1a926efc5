#pragma once

#include <benchmark/benchmark.h>

#include <juce_core/juce_core.h>

namespace bench
{
    /** One window frame at 60 Hz: what a paint or an edit of the window is set beside. */
    constexpr double frameSeconds = 0.016;

    /** Reports the time per iteration in milliseconds and as a share of one frame. */
    inline void reportFrameShare (benchmark::State& run, double seconds)
    {
        const auto perIteration = seconds / (double) juce::jmax ((benchmark::IterationCount) 1, run.iterations());
        run.counters["ms"] = perIteration * 1000.0;
        run.counters["frame_ms"] = frameSeconds * 1000.0;
        run.counters["pct_of_16ms_frame"] = perIteration / frameSeconds * 100.0;
    }
}
