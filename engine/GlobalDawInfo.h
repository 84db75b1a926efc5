#pragma once

#include <atomic>
#include <memory>

/** The host's play values as last seen by any instance of the process.

    Every instance's audio loop copies its own values in at the end of each block; the windows' play
    markers and the exports read them. One object per process, alive while anyone holds it. */
struct GlobalDawInfo
{
    std::atomic<bool> playing { false };
    std::atomic<double> bpm { 120.0 };
    std::atomic<double> position { 0.0 };

    /** The live object, or a new one with the start values when none is alive. */
    static std::shared_ptr<GlobalDawInfo> getShared();
};
