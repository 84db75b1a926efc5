/*
 * Lays out every chord row of a track at every length once, under locks, and then serves each
 * layout by plain indexing.
 */
#include "ChordTable.h"

ChordTable::ChordTable (MidiTrack& track)
{
    // The track lock is held across all rows, and each row's own lock is taken inside it: track
    // first, then row.
    const juce::ScopedLock trackLock (track.lock);

    for (size_t type = 0; type < track.rows.size(); ++type)
    {
        auto& row = track.rows[type];
        const juce::ScopedLock sl (row.lock);

        // Each chord's own events once, not once per visit of every layout.
        for (auto& chord : row.chords)
            if (chord->dirty.load())
                chord->rebuildEvents();

        // Each row is laid out at every length index, and each layout is capped at maxEvents.
        for (size_t length = 0; length < (size_t) Length::count; ++length)
            row.collectEvents ((double) getBarLength ((int) length), rows[type][length], maxEvents);
    }
}

const std::vector<juce::MidiMessage>& ChordTable::getEvents (int blockType, int lengthIndex) const noexcept
{
    // A shared empty vector lets an unknown type or length return a reference without allocating.
    static const std::vector<juce::MidiMessage> none;

    if (! isValidBlockType (blockType) || ! isValidLength (lengthIndex))
        return none;

    return rows[(size_t) blockType][(size_t) lengthIndex];
}
