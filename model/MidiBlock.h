#pragma once

#include "MidiChord.h"

#include <atomic>
#include <memory>
#include <vector>

/** A chord row: the chord pattern that every block of one type plays from the block's start,
    repeated (loop) or cut to the row's length.

    Threads: `lock` guards `chords` and `events`. The message thread takes it to insert or remove a
    chord; the track's builds (the audio thread only ever tries it) hold it while they check and
    rebuild the row. length, loop and dirty are atomics written with exchanges by the message thread. */
class MidiBlock
{
public:
    using ChordList = std::vector<std::unique_ptr<MidiChord>>;

    /** Empty row, 1 bar, looping, dirty. */
    MidiBlock() = default;

    /** Deep copy; the source's chords are read under the source's lock. */
    MidiBlock (const MidiBlock& other);

    /** Deep copy under this row's lock (the source is not locked); assigning a row to itself does nothing. */
    MidiBlock& operator= (const MidiBlock& other);

    ~MidiBlock() = default;

    /** Rebuilds events from the chords, under the row's lock. A looping pattern is repeated until a
        chord reaches the row's end; a pattern that cannot advance (its last chord ends at or before 0,
        or its times are not finite) plays once, and no pattern makes more than maxPatternPasses passes. */
    void rebuildEvents();

    /** The row's events laid out at a row length (not necessarily its own), in time order, into a
        list of at most maxCount events; rebuildEvents keeps the same events. Every note-on is
        followed by its note-off, 1/1024 bar before the row's end at the latest: a chord cut by the
        row's end gets one note-off there, and a list cut at maxCount ends after a whole chord.
        Call it holding the row's lock. Leaves the row, its chords and their flags as they are. */
    void collectEvents (double rowLength, std::vector<juce::MidiMessage>& into, int maxCount);

    /** True when the row or one of its chords must be rebuilt. Call it holding the row's lock. */
    bool needsRebuild() const noexcept;

    /** Takes the chord over at the index (clamped into the list), under the row's lock. */
    MidiChord* insertChord (int index, std::unique_ptr<MidiChord> chord);

    /** Deletes a chord under the row's lock and closes the gap; marks nothing dirty. */
    void removeChord (int index);

    /** Replaces the chords by those of the list, in list order, leaving empty holders in the list;
        empty holders given are skipped. Marks the row dirty, so the old events never outlive their chords. */
    void setChords (ChordList& newChords);

    /** End in bars of the last chord of a list (its start plus its length), 0 for an empty list.
        Only the last element counts, not the latest-ending chord. */
    static double getEndTime (const ChordList& list) noexcept;

    /** Writes the row node, under the row's lock: a host may save its state on a thread of its own. */
    juce::ValueTree toValueTree (const juce::Identifier& nodeType) const;

    /** Reads length, loop and at most maxChords chords, and marks the row dirty; an invalid node changes nothing.
        A missing length, or one that is negative or not finite, reads as 0 until the next build fits it. */
    void fromValueTree (const juce::ValueTree& node);

    /** Grows whenever the row's events are replaced: lets the track see changes that left no dirt. */
    juce::uint32 getRevision() const noexcept     { return revision.load(); }

    static juce::Identifier getChordNodeType (int index);

    static constexpr int maxPatternPasses = 1024;

    /** Chords visited while laying a row out, over all passes: a damaged project's row is cut
        here, so no layout takes long. */
    static constexpr int maxChordVisits = 8192;

    /** The events a rebuilt row keeps, which the exports lay along the arrangement. Room for the
        densest row the model makes itself: a guide-track part of 32 bars, 127 clusters of up to
        127 notes (32,258 events). A damaged project's row is cut here. */
    static constexpr int maxEvents = 32768;

    /** A restored row keeps its first chords up to this count. The chord window places whole-bar
        chords in a row of at most 32 bars; the bound keeps a damaged project from filling a row
        with chords that would take seconds to lay out. */
    static constexpr int maxChords = 256;

    juce::CriticalSection lock;
    juce::MidiMessageSequence events;
    ChordList chords;
    std::atomic<double> length { 1.0 };
    std::atomic<bool> loop { true };
    std::atomic<bool> dirty { true };

private:
    /** Keeps every note's on and off alternating in a time-ordered list and closes, at
        lastOffTime, the notes still sounding there. */
    static void pairNotes (std::vector<juce::MidiMessage>& events, double lastOffTime);

    std::atomic<juce::uint32> revision { 0 };

    JUCE_LEAK_DETECTOR (MidiBlock)
};
