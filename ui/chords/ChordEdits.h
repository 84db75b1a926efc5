#pragma once

#include <engine/DawInfo.h>
#include <engine/LocalState.h>

/** The edits of the chords view: chords placed, lengthened, shortened, deleted and switched between
    major and minor, and whole rows copied, cleared and reset.

    Every edit works on a private copy of the instance's chord track, which then replaces the
    instance's track and is copied into every instance of the process (Local::State::setMidiTrack and
    copyMidiTrackToAllTracks: copies are made outside the instance locks, and "MidiWindow" is fired).
    So the audio thread never sees a half-done edit, and the views that fired the edit are rebuilt
    before it returns: a caller must not touch a chord cell after calling one of these.

    Each edit re-checks its row, chord index and bar against the current track and arrangement, since
    a menu action may run long after its menu was built, and returns false when it changed nothing.
    Message thread only. */
namespace ChordEdits
{
    /** Bars of a block type's part in the current arrangement (0 for an unknown type). */
    int getPartBars (const Local::State&, int row);

    /** True when the block under the play position is of this type; false past the last block. */
    bool isRowPlaying (const Local::State&, const DawInfo*, int row);

    /** End of a row's last chord in bars (its start plus its length); 0 for an empty row or a time
        that is not finite. */
    double getPatternSpan (const MidiBlock&);

    /** A position inside a block taken into the row's repeating pattern, or a negative value when the
        span is too short to place anything in (the pattern would repeat more than once a pixel). */
    double getPositionInPattern (double blockPosition, double span);

    /** Spans below this many bars are not drawn. */
    constexpr double minimumDrawnSpan = 1.0 / 1024.0;

    /** Asks the audio loop for All Notes Off when the chord sounds at the play position. */
    void requestNotesOffIfSounding (const MidiBlock& row, const MidiChord& chord, DawInfo& dawInfo);

    /** The lowest held note, 0 when the chord holds none. */
    int getRoot (const MidiChord&);

    /** A chord cell's bars: its start in whole bars and its length in whole bars up to the part's end. */
    int getStartBar (const MidiChord&);
    int getLengthBars (const MidiChord&, int partBars);

    //==============================================================================
    /** A key-row click: a chord with this root at the bar, splitting or extending its neighbours. */
    bool placeChord (Local::State&, DawInfo*, int row, int note, int bar);

    /** 0 major, 1 minor, anything else neither; notes stay inside 0..127. */
    bool setQuality (Local::State&, DawInfo*, int row, int chordIndex, int quality);

    bool makeLonger (Local::State&, DawInfo*, int row, int chordIndex);
    bool makeShorter (Local::State&, DawInfo*, int row, int chordIndex);
    bool deleteChord (Local::State&, DawInfo*, int row, int chordIndex);

    //==============================================================================
    /** Row "to" becomes a copy of row "from". */
    bool copyRow (Local::State&, int from, int to);

    /** Every other row becomes a copy of the row. */
    bool copyRowToAll (Local::State&, int from);

    /** The row holds one F major chord as long as its part. */
    bool clearRow (Local::State&, int row);

    /** Every row holds one F major chord as long as its own part. */
    bool clearAllRows (Local::State&);

    /** The default progressions. */
    bool resetToDefault (Local::State&);
}
