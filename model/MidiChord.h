#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <memory>

namespace ChordQuality
{
    enum : int { Major, Minor, Other };
}

/** One chord of a chord row: a set of MIDI notes with a start and a length in bars.

    Threads: the message thread writes the atomic fields with exchanges while the audio thread reads
    them; setting dirty is how an edit reaches the next build. `events` is written and read only by
    the builds of the row that owns the chord, under that row's lock. */
class MidiChord
{
public:
    MidiChord() = default;
    MidiChord (const MidiChord& other);
    MidiChord& operator= (const MidiChord&) = delete;

    /** No notes, start 0, length 1 bar, not silent, dirty. */
    static std::unique_ptr<MidiChord> create();

    /** The triad on a root named as in noteNames ("C" .. "B"): the notes 60 + r, the third above
        (63 + r or 64 + r) and 67 + r. An unknown root name gives a chord without notes. */
    static std::unique_ptr<MidiChord> makeTriad (const juce::String& rootName, bool major,
                                                 double start, double length);

    /** Note-ons at 0 and note-offs 1/1024 bar before the end, for every held note; none when silent. */
    void rebuildEvents();

    /** The events rebuildEvents would make, into another sequence; the chord stays as it is. */
    void makeEvents (juce::MidiMessageSequence& into) const;

    /** From the two lowest held notes: 4 semitones apart major, 3 minor, anything else Other. */
    int getQuality() const noexcept;

    juce::ValueTree toValueTree (const juce::Identifier& nodeType) const;

    /** Reads every field and marks the chord dirty; an invalid node changes nothing.
        A start that is negative or not finite reads as 0, a length that is not finite and above 0
        reads as 1 bar: a chord of no length would leave its note-ons without note-offs. */
    void fromValueTree (const juce::ValueTree& node);

    static constexpr int numNotes = 128;
    static constexpr double noteOffLead = 1.0 / 1024.0;
    static constexpr int velocity = 64;

    juce::MidiMessageSequence events;
    std::array<std::atomic<bool>, numNotes> notes {};
    std::atomic<double> pos { 0.0 };
    std::atomic<double> length { 1.0 };
    std::atomic<bool> silent { false };
    std::atomic<bool> dirty { true };

private:
    JUCE_LEAK_DETECTOR (MidiChord)
};
