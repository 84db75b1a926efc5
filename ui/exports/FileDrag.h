#pragma once

#include <engine/DawInfo.h>
#include <engine/LocalState.h>

#include <juce_gui_basics/juce_gui_basics.h>

/** The drags of export files out of the window: the chord bar's chord progression and the library
    bar's guide track.

    Message thread. Each drag first deletes the earlier exports from the product data folder, then
    writes its file there and, only once the file is complete, hands it to the services' file drag
    (Components::Services), starting from the given view. Nothing is written without a product data
    folder, and a failed write starts no drag. Neither touches what the audio thread reads: the chord
    progression is built from a private copy of the instance's chord track. */
namespace Exports
{
    /** The instance's chord track laid along the current arrangement, as a MIDI file.
        True when a drag started. */
    bool dragChordProgression (Local::State& state, juce::Component& source);

    /** The guide track of the current arrangement in the form of the setting "guide": "midi1" a MIDI
        file of filled clusters, "midi2" of outlines, "wav1" a full-range and "wav2" a half-range WAV
        file at the instance's sample rate and the host's tempo. True when a drag started. */
    bool dragGuideTrack (Local::State& state, const DawInfo& dawInfo, juce::Component& source);
}
