/*
 * Carries out the chord view's edits on a chord track. Each public edit first checks its row,
 * chord index or bar against the current arrangement. It then hands a lambda to editTrack, which
 * runs the lambda on a copy of the instance's track. Only when the lambda reports a change is the
 * copy stored and spread to every instance. Chord-level edits go through editChord, which also
 * refuses an index that no longer names a chord. Edits that cut short or change a chord at the
 * play position first call requestNotesOffIfSounding, and every changed chord and row is marked
 * dirty.
 */
#include "ChordEdits.h"

#include "ChordGrid.h"

#include <cmath>

namespace ChordEdits
{
    namespace
    {
        constexpr int fRoot = 65;   // a cleared row holds F major: 65, 69, 72

        // A valid MIDI note number: at least 0 and below MidiChord::numNotes.
        bool isNote (int note) noexcept    { return juce::isPositiveAndBelow (note, MidiChord::numNotes); }

        void setNote (MidiChord& chord, int note, bool on)
        {
            // A root high in the range must not push its third or fifth past the last MIDI note.
            if (isNote (note))
                chord.notes[(size_t) note].store (on);
        }

        /** Edits a private copy of the instance's track; when the edit changed something, the copy
            replaces the instance's track and reaches every instance. */
        template <typename Edit>
        bool editTrack (Local::State& state, Edit&& edit)
        {
            // From any other thread the edit is refused, with an assertion in debug builds,
            // because the header allows edits on the message thread only.
            if (! juce::MessageManager::existsAndIsCurrentThread())
            {
                jassertfalse;
                return false;
            }

            // The lambda edits only this copy, so a lambda that returns false leaves the
            // instance's track as it was.
            auto track = state.copyMidiTrack();

            if (! edit (*track))
                return false;

            // The instance's track is replaced before the copy to all tracks, so the other
            // instances receive this edit and not the old track.
            state.setMidiTrack (*track);
            state.copyMidiTrackToAllTracks();
            return true;
        }

        // Checks both the bounds and that the slot holds a chord, so a stale index from a menu
        // never reaches an empty entry.
        bool isChordIndex (const MidiBlock& row, int index) noexcept
        {
            return juce::isPositiveAndBelow (index, (int) row.chords.size()) && row.chords[(size_t) index] != nullptr;
        }

        /** Edits one chord of a row on a private copy of the track; nothing happens when the index
            no longer names a chord (a menu may act after the row changed). */
        template <typename Edit>
        bool editChord (Local::State& state, int rowType, int chordIndex, Edit&& edit)
        {
            return editTrack (state, [&] (MidiTrack& track)
            {
                auto& row = track.rows[(size_t) rowType];

                if (! isChordIndex (row, chordIndex))
                    return false;

                return edit (row, *row.chords[(size_t) chordIndex]);
            });
        }

        // One F major chord as long as the part; with partBars 0 the chord has length 0.
        MidiBlock makeClearedRow (int partBars)
        {
            MidiBlock row;
            auto chord = MidiChord::create();

            for (auto note : { fRoot, fRoot + 4, fRoot + 7 })
                setNote (*chord, note, true);

            chord->length.store ((double) partBars);
            row.insertChord (0, std::move (chord));
            return row;
        }
    }

    //==============================================================================
    int getPartBars (const Local::State& state, int row)
    {
        const auto snapshot = state.global->arrangement.getSnapshot();

        // An unknown block type, or a type with no entry in the snapshot's lengths, gives 0, and
        // placeChord then refuses every bar.
        if (! isValidBlockType (row) || (size_t) row >= snapshot.lengths.size())
            return 0;

        return getBarLength (snapshot.lengths[(size_t) row]);
    }

    bool isRowPlaying (const Local::State& state, const DawInfo* dawInfo, int row)
    {
        if (dawInfo == nullptr)
            return false;

        const auto snapshot = state.global->arrangement.getSnapshot();
        // The block under the host position; an index outside the block list, as past the last
        // block, means no row is playing.
        const auto index = snapshot.getBlockIndexAt (dawInfo->position.load());

        return juce::isPositiveAndBelow (index, (int) snapshot.blocks.size())
            && snapshot.blocks[(size_t) index] == row;
    }

    double getPatternSpan (const MidiBlock& row)
    {
        // A NaN or infinite end, which a saved project could hold, counts as an empty pattern.
        const auto span = MidiBlock::getEndTime (row.chords);
        return std::isfinite (span) ? span : 0.0;
    }

    double getPositionInPattern (double blockPosition, double span)
    {
        // Negative means nothing to place. Otherwise the position is wrapped into the pattern:
        // block position 9.5 in a 4-bar span gives 1.5, and a negative or NaN position counts as
        // 0.
        if (! std::isfinite (span) || span < minimumDrawnSpan)
            return -1.0;

        // A remainder, not repeated subtraction: a tiny span against a long block would take forever.
        return std::fmod (std::isfinite (blockPosition) ? juce::jmax (0.0, blockPosition) : 0.0, span);
    }

    void requestNotesOffIfSounding (const MidiBlock& row, const MidiChord& chord, DawInfo& dawInfo)
    {
        const auto span = getPatternSpan (row);

        // The negated test also turns away a NaN span, and a silent chord makes no sound that
        // would need stopping.
        if (! (span > 0.0) || chord.silent.load())
            return;

        const auto blockPosition = dawInfo.blockPosition.load();
        // The same wrapping as getPositionInPattern, without its minimum span. Block position 9.5
        // in a 4-bar pattern gives 1.5, so a chord at bar 1 of length 2 is sounding.
        const auto p = std::fmod (std::isfinite (blockPosition) ? juce::jmax (0.0, blockPosition) : 0.0, span);
        const auto start = chord.pos.load();

        if (start <= p && p < start + chord.length.load())
            dawInfo.allNotesOff.exchange (true);
    }

    int getRoot (const MidiChord& chord)
    {
        // Scans upward from note 0, so the lowest held note is taken as the root even when setNote
        // dropped a third or fifth.
        for (int note = 0; note < MidiChord::numNotes; ++note)
            if (chord.notes[(size_t) note].load())
                return note;

        return 0;
    }

    int getStartBar (const MidiChord& chord)
    {
        return ChordGrid::toWholeBars (chord.pos.load());
    }

    int getLengthBars (const MidiChord& chord, int partBars)
    {
        // Clipped to the part's end: a chord at bar 6 of length 4 in an 8-bar part gives 2. It is
        // negative for a chord that starts past the part.
        return juce::jmin (partBars - getStartBar (chord), ChordGrid::toWholeBars (chord.length.load()));
    }

    //==============================================================================
    bool placeChord (Local::State& state, DawInfo* dawInfo, int rowType, int note, int bar)
    {
        const auto partBars = getPartBars (state, rowType);

        // The key rows may still show an older, longer part: a chord past its end would get no cell.
        if (! isValidBlockType (rowType) || ! isNote (note) || ! juce::isPositiveAndBelow (bar, partBars))
            return false;

        // Read before the edit, so the notes-off checks inside the lambda use the play state of
        // the arrangement as it stands now.
        const auto playing = isRowPlaying (state, dawInfo, rowType);

        return editTrack (state, [&] (MidiTrack& track)
        {
            auto& row = track.rows[(size_t) rowType];
            auto& chords = row.chords;
            const auto numChords = (int) chords.size();

            int existing = -1;
            int index = numChords;

            // The first chord whose start bar equals the clicked bar is reused, and its index also
            // becomes the slot.
            for (int i = 0; i < numChords && existing < 0; ++i)
                if (getStartBar (*chords[(size_t) i]) == bar)
                    existing = index = i;

            if (existing < 0)
            {
                // With no chord at that bar, the new chord goes before the first chord starting at
                // or after the bar, or after the last chord.
                for (int i = 0; i < numChords; ++i)
                {
                    if (getStartBar (*chords[(size_t) i]) >= bar)
                    {
                        index = i;
                        break;
                    }
                }
            }

            // The chord just before the slot, which may need to be stretched or cut to meet the
            // placed chord.
            auto* previous = index > 0 ? chords[(size_t) index - 1].get() : nullptr;
            MidiChord* chord = nullptr;
            auto minor = false;

            if (existing >= 0)
            {
                chord = chords[(size_t) existing].get();
                // A reused chord keeps its minor quality, while a new chord is always major.
                minor = chord->getQuality() == ChordQuality::Minor;

                if (playing)
                    requestNotesOffIfSounding (row, *chord, *dawInfo);
            }
            else
            {
                auto fresh = MidiChord::create();
                fresh->pos.store ((double) bar);

                if (previous != nullptr)
                {
                    // With a previous chord at 0 of length 8 and a click at bar 4, the new chord
                    // gets length 4 and the previous one is cut to 4 below. With a previous chord
                    // at 0 of length 2, the previous chord is stretched to 4.
                    const auto previousEnd = previous->pos.load() + previous->length.load();

                    // Inside the previous chord's span: the new chord takes the rest of it.
                    // Past its end: the previous chord is stretched to meet the new one.
                    if (bar < previousEnd)
                        fresh->length.store (previousEnd - bar);
                    else
                        previous->length.store (bar - previous->pos.load());
                }

                chord = row.insertChord (index, std::move (fresh));
            }

            // All notes are cleared so that a reused chord holds only the new triad.
            for (auto& flag : chord->notes)
                flag.store (false);

            setNote (*chord, note, true);
            // Notes past the last MIDI note are dropped by setNote: root 125 keeps only its root,
            // because its third and fifth fall outside the range.
            setNote (*chord, note + (minor ? 3 : 4), true);
            setNote (*chord, note + 7, true);

            if (previous != nullptr)
            {
                // The gap from the previous chord's start to this chord. A previous chord reaching
                // past this one is trimmed to end where this one starts, after a notes-off if it
                // is sounding.
                const auto cut = chord->pos.load() - previous->pos.load();

                if (cut > 0.0 && previous->length.load() > cut)
                {
                    if (playing)
                        requestNotesOffIfSounding (row, *previous, *dawInfo);

                    previous->length.store (cut);
                }

                previous->dirty.store (true);
            }

            chord->dirty.store (true);
            row.dirty.store (true);
            return true;
        });
    }

    bool setQuality (Local::State& state, DawInfo* dawInfo, int rowType, int chordIndex, int quality)
    {
        if (! isValidBlockType (rowType))
            return false;

        const auto playing = isRowPlaying (state, dawInfo, rowType);

        return editChord (state, rowType, chordIndex, [&] (MidiBlock& row, MidiChord& chord)
        {
            // Both thirds are set from the quality, so any value other than major or minor clears
            // both and leaves the root and fifth.
            const auto root = getRoot (chord);

            setNote (chord, root + 3, quality == ChordQuality::Minor);
            setNote (chord, root + 4, quality == ChordQuality::Major);
            // Unsilenced before the notes-off check, so the check applies to the chord as it will
            // now sound.
            chord.silent.store (false);
            chord.dirty.store (true);
            row.dirty.store (true);

            if (playing)
                requestNotesOffIfSounding (row, chord, *dawInfo);

            return true;
        });
    }

    bool makeLonger (Local::State& state, DawInfo*, int rowType, int chordIndex)
    {
        const auto partBars = getPartBars (state, rowType);

        if (! isValidBlockType (rowType))
            return false;

        // Lengthening never cuts the sounding chord short, so it asks for no All Notes Off.
        return editChord (state, rowType, chordIndex, [&] (MidiBlock& row, MidiChord& chord)
        {
            const auto startBar = getStartBar (chord);
            const auto lengthBars = getLengthBars (chord, partBars);

            // Refused at the grid's widest length or when the chord already reaches the part's
            // end: a chord starting at 6 of length 2 in an 8-bar part gives 6 + 2 >= 8.
            if (lengthBars > ChordGrid::numBars - 1 || startBar + lengthBars >= partBars)
                return false;

            // The new length is whole bars, so a fractional length such as 2.5 first truncates to
            // 2 and then becomes 3.
            chord.length.store ((double) (lengthBars + 1));

            if (isChordIndex (row, chordIndex + 1))
            {
                auto& next = *row.chords[(size_t) chordIndex + 1];
                const auto end = chord.pos.load() + chord.length.load();
                // What remains of the next chord beyond the grown end. A chord swallowed whole is
                // removed; otherwise it starts later and keeps its own end. Example: chord 0..2
                // grown to 0..3 removes a next chord at 2 of length 1.
                const auto rest = next.pos.load() + next.length.load() - end;

                if (rest <= 0.0)
                {
                    row.removeChord (chordIndex + 1);
                }
                else
                {
                    next.length.store (rest);
                    next.pos.store (end);
                    next.dirty.store (true);
                }
            }

            chord.dirty.store (true);
            row.dirty.store (true);
            return true;
        });
    }

    bool makeShorter (Local::State& state, DawInfo* dawInfo, int rowType, int chordIndex)
    {
        const auto partBars = getPartBars (state, rowType);

        if (! isValidBlockType (rowType))
            return false;

        const auto playing = isRowPlaying (state, dawInfo, rowType);

        return editChord (state, rowType, chordIndex, [&] (MidiBlock& row, MidiChord& chord)
        {
            const auto lengthBars = getLengthBars (chord, partBars);

            // A chord of one bar, or one clipped to less, cannot shrink.
            if (lengthBars < 2)
                return false;

            if (playing)
                requestNotesOffIfSounding (row, chord, *dawInfo);

            chord.length.store ((double) (lengthBars - 1));

            // The next chord grows backwards to meet it; after the last chord the pattern gets shorter.
            if (isChordIndex (row, chordIndex + 1))
            {
                auto& next = *row.chords[(size_t) chordIndex + 1];
                const auto end = chord.pos.load() + chord.length.load();
                // The next chord keeps its end: with a chord shrunk to end at 3 and the next at 4
                // of length 2, the next becomes 3 of length 3.
                next.length.store (next.pos.load() - end + next.length.load());
                next.pos.store (end);
                next.dirty.store (true);
            }

            chord.dirty.store (true);
            row.dirty.store (true);
            return true;
        });
    }

    bool deleteChord (Local::State& state, DawInfo* dawInfo, int rowType, int chordIndex)
    {
        if (! isValidBlockType (rowType))
            return false;

        const auto playing = isRowPlaying (state, dawInfo, rowType);

        return editTrack (state, [&] (MidiTrack& track)
        {
            auto& row = track.rows[(size_t) rowType];

            // A row always keeps at least one chord, so deleting the only chord is refused.
            if (row.chords.size() < 2 || ! isChordIndex (row, chordIndex))
                return false;

            auto& chord = *row.chords[(size_t) chordIndex];

            if (playing)
                requestNotesOffIfSounding (row, chord, *dawInfo);

            const auto end = chord.pos.load() + chord.length.load();

            // A neighbour takes over the chord's time: the next one for the first chord, else the previous.
            if (chordIndex == 0)
            {
                // The next chord moves to 0 and extends by the deleted chord's end: with a chord
                // at 0 of length 4 and the next at 4 of length 4, the result is one chord at 0 of
                // length 8.
                auto& next = *row.chords[1];
                next.length.store (end + next.length.load());
                next.pos.store (0.0);
                next.dirty.store (true);
            }
            else
            {
                auto& previous = *row.chords[(size_t) chordIndex - 1];
                // The previous chord stretches to the deleted chord's end.
                previous.length.store (end - previous.pos.load());
                previous.dirty.store (true);
            }

            row.removeChord (chordIndex);
            row.dirty.store (true);
            return true;
        });
    }

    //==============================================================================
    bool copyRow (Local::State& state, int from, int to)
    {
        if (! isValidBlockType (from) || ! isValidBlockType (to) || from == to)
            return false;

        return editTrack (state, [&] (MidiTrack& track)
        {
            // Row "to" is replaced by assigning row "from" to it.
            track.rows[(size_t) to] = track.rows[(size_t) from];
            return true;
        });
    }

    bool copyRowToAll (Local::State& state, int from)
    {
        if (! isValidBlockType (from))
            return false;

        return editTrack (state, [&] (MidiTrack& track)
        {
            for (int to = 0; to < BlockType::count; ++to)
                if (to != from)
                    track.rows[(size_t) to] = track.rows[(size_t) from];

            return true;
        });
    }

    bool clearRow (Local::State& state, int row)
    {
        if (! isValidBlockType (row))
            return false;

        // Built before the edit, from the part length in the current arrangement.
        const auto cleared = makeClearedRow (getPartBars (state, row));

        return editTrack (state, [&] (MidiTrack& track)
        {
            track.rows[(size_t) row] = cleared;
            return true;
        });
    }

    bool clearAllRows (Local::State& state)
    {
        // One cleared row per block type, each sized to its own part, built before the edit
        // starts.
        std::vector<MidiBlock> cleared;
        cleared.reserve (BlockType::count);

        for (int row = 0; row < BlockType::count; ++row)
            cleared.push_back (makeClearedRow (getPartBars (state, row)));

        return editTrack (state, [&] (MidiTrack& track)
        {
            for (size_t row = 0; row < cleared.size(); ++row)
                track.rows[row] = cleared[row];

            return true;
        });
    }

    bool resetToDefault (Local::State& state)
    {
        return editTrack (state, [] (MidiTrack& track)
        {
            // A default-constructed track supplies the default rows.
            const MidiTrack defaults;

            for (size_t row = 0; row < track.rows.size(); ++row)
                track.rows[row] = defaults.rows[row];

            return true;
        });
    }
}
