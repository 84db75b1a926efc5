#pragma once

#include "Arrangement.h"
#include "MidiBlock.h"

#include <array>
#include <atomic>
#include <functional>

/** The chord track: one chord row per block type, laid along an arrangement as MIDI events whose
    time stamps are bars from the arrangement's start.

    Threads: `lock` guards the rows and the building of events; lock order is track lock, then the
    row locks in ascending type order. The message thread edits rows and chords, and builds for
    exports with buildSequenceCopy. The audio loop reads a ChordTable laid out from the track by its
    owner (Local::State), not the track itself. */
class MidiTrack
{
public:
    using EventBuffers = std::array<juce::MidiMessageSequence, 2>;

    /** The default progressions: a four-bar pattern of triads in every row but Air. */
    MidiTrack();

    /** Copies the buffers, the published position and the rows while holding the source's lock. */
    MidiTrack (const MidiTrack& other);
    MidiTrack& operator= (const MidiTrack&) = delete;

    ~MidiTrack() = default;

    /** The chord events of the arrangement, from the published buffer when nothing changed since the
        last call or when a needed lock is busy; rebuilds (and allocates) after a change, and only
        tries locks. The reference stays valid until the next call of this function. */
    const juce::MidiMessageSequence& buildSequence (const Arrangement::Snapshot& snapshot);

    /** Any thread but the audio thread (it waits for the locks). Builds into a sequence of its own
        and leaves the audio thread's buffers alone. */
    juce::MidiMessageSequence buildSequenceCopy (const Arrangement::Snapshot& snapshot);

    /** Any thread but the audio thread (it waits for the locks): calls visit (message, bars from
        the arrangement's start) for every event that buildSequenceCopy would give, in its order,
        without gathering them, so that an arrangement of any size costs no more memory than its
        rows. The track's locks are held throughout: pass a private track. */
    void visitSequence (const Arrangement::Snapshot& snapshot,
                        const std::function<void (const juce::MidiMessage&, double)>& visit);

    /** Eight empty rows (1 bar, looping, dirty), under the track's lock. The buffers are kept. */
    void reset();

    /** The track node: rows "MidiBlock0" .. "MidiBlock7". Each row is written under its own lock. */
    juce::ValueTree toValueTree (const juce::Identifier& nodeType) const;

    /** Resets the track and reads the rows, under the track's lock; an invalid node changes nothing. */
    void fromValueTree (const juce::ValueTree& node);

    /** Takes copies of another track's rows: copied under the other's locks, then put in place
        under this track's lock and each row's own. */
    void copyRowsFrom (const MidiTrack& other);

    static juce::Identifier getRowNodeType (int blockType);

    juce::CriticalSection lock;
    EventBuffers buffers;

    /** The buffer of the last complete audio-thread build; written by the audio thread only. */
    std::atomic<juce::MidiMessageSequence*> published { &buffers[0] };

    std::array<MidiBlock, BlockType::count> rows;

private:
    class RowLocks;

    void resetRows();
    using RowSet = std::array<bool, BlockType::count>;

    static RowSet findUsedRows (const Arrangement::Snapshot& snapshot) noexcept;
    static bool isPlayable (const Arrangement::Snapshot& snapshot, int blockType) noexcept;

    /** Fits the used rows to their types' lengths and rebuilds those that need it; row locks held. */
    void prepareRows (const Arrangement::Snapshot& snapshot, const RowSet& used);

    /** Lays the rows along the blocks into the sequence; row locks held. */
    void layOut (const Arrangement::Snapshot& snapshot, juce::MidiMessageSequence& sequence) const;

    bool matchesLastAudioBuild (const Arrangement::Snapshot& snapshot, const RowSet& used) const noexcept;

    // What the published buffer was built from; touched only by audio-thread builds, under the lock.
    Arrangement::Snapshot lastAudioBuild;
    std::array<juce::uint32, BlockType::count> lastAudioRevisions {};
    bool hasAudioBuild = false;

    JUCE_LEAK_DETECTOR (MidiTrack)
};
