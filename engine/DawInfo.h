#pragma once

#include "GlobalDawInfo.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

/** The play values of one instance: published by its audio loop, read by its window at any time.

    Every field is atomic; the track name is swapped as a whole shared string. */
struct DawInfo
{
    DawInfo() : global (GlobalDawInfo::getShared()) {}

    /** Keeps the process-wide values alive; the audio loop copies into it. */
    const std::shared_ptr<GlobalDawInfo> global;

    std::atomic<bool> playing { false };
    std::atomic<double> bpm { 120.0 };
    std::atomic<double> position { 0.0 };         // bars from the arrangement's start
    std::atomic<double> sampleRate { 44800.0 };   // until prepareToPlay
    std::atomic<float> chordIndicator { 0.0f };   // +1 major, -1 minor, fading towards 0
    std::atomic<float> inputLevel { 0.0f };       // (dB + 60) / 60
    std::atomic<float> outputLevel { 0.0f };

    /** Replaces the host's track name; an empty name leaves the previous one. */
    void setTrackName (const juce::String& name)
    {
        if (name.isNotEmpty())
            std::atomic_store (&trackName, std::make_shared<const juce::String> (name));
    }

    /** Null until the host has named the track. */
    std::shared_ptr<const juce::String> getTrackName() const   { return std::atomic_load (&trackName); }

private:
    std::shared_ptr<const juce::String> trackName;

public:
    std::atomic<bool> allNotesOff { false };      // set by the window, consumed by the audio loop
    std::atomic<double> blockPosition { 0.0 };    // bars from the start of the block under position

    JUCE_DECLARE_NON_COPYABLE (DawInfo)
};
