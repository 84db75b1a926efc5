#pragma once

#include "Arrangement.h"
#include "MidiTrack.h"

#include <algorithm>
#include <array>
#include <vector>

/** The chord rows laid out once for every length a block type can take: what the audio thread reads
    to send the chords of one audio block.

    Built whole from a chord track on a thread that may wait and allocate (whenever an instance's
    track is replaced, reset or read from a project), then only read. Reading it allocates nothing and costs a walk over the blocks
    of a snapshot (at most ShareKey::maxBlocks) plus the events it visits, so the first block after
    an edit, a restore or a key import costs what any other block costs. */
class ChordTable
{
public:
    /** A table that sounds nothing. */
    ChordTable() = default;

    /** Lays out every row of the track at each of the eleven lengths, under the track's lock and
        each row's lock in turn; rebuilds the events of dirty chords on the way. */
    explicit ChordTable (MidiTrack& track);

    /** The events of a row laid out at a length index, time stamps in bars from the block's start,
        in time order; empty for an unknown type or length. */
    const std::vector<juce::MidiMessage>& getEvents (int blockType, int lengthIndex) const noexcept;

    /** Calls visit (message, bars from the arrangement's start) for every event of the rows laid
        along the snapshot whose time lies in [fromBars, toBars), in time order, until visit returns
        false. Allocates nothing and never waits; with the snapshot's starts filled it searches for
        the first block instead of walking to it. */
    template <typename Visit>
    void forEachEvent (const Arrangement::Snapshot& snapshot, double fromBars, double toBars, Visit&& visit) const
    {
        // The first block that ends after fromBars: a search when the snapshot holds its starts.
        auto i = (size_t) juce::jmax (0, snapshot.getBlockIndexAt (fromBars));
        auto start = (double) snapshot.getBlockStart ((int) i);

        for (; i < snapshot.blocks.size() && start < toBars; ++i)
        {
            const auto type = snapshot.blocks[i];
            const auto bars = (double) snapshot.getBlockBars ((int) i);
            const auto end = start + bars;

            if (end > fromBars && juce::isPositiveAndBelow (type, (int) snapshot.lengths.size()))
            {
                const auto& events = getEvents (type, snapshot.lengths[(size_t) type]);
                const auto localFrom = fromBars - start;

                auto it = std::lower_bound (events.begin(), events.end(), localFrom,
                                            [] (const juce::MidiMessage& m, double t) { return m.getTimeStamp() < t; });

                for (; it != events.end(); ++it)
                {
                    const auto time = start + it->getTimeStamp();

                    if (time >= toBars)
                        return;

                    if (! visit (*it, time))
                        return;
                }
            }

            start = end;
        }
    }

    /** Events kept per row and length, sized for chord rows: the chord window makes at most 32
        triads in a row (under 200 events). A damaged project's row is cut here, which keeps the
        table small and the audio thread's walk over it short. */
    static constexpr int maxEvents = 4096;

private:
    std::array<std::array<std::vector<juce::MidiMessage>, Length::count>, BlockType::count> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordTable)
};
