/*
 * Keeps one chord row per block type and lays the rows end to end along an arrangement snapshot,
 * with time stamps in bars. Every build first runs prepareRows, which fits each used row's length
 * to its block's bars and rebuilds the rows that need it. buildSequence serves the audio thread:
 * it only tries the locks, writes into the buffer that is not published, then publishes it, and
 * returns the old buffer when a lock is busy or nothing changed. buildSequenceCopy and
 * visitSequence wait for the locks instead. Locks are always taken track first, then the row locks
 * in ascending type order through RowLocks.
 */
#include "MidiTrack.h"

namespace
{
    struct DefaultChord
    {
        const char* root;
        bool major;
    };

    constexpr int defaultRows = 7;
    constexpr int chordsPerDefaultRow = 4;

    // Row index = block type; Air keeps no chords.
    constexpr DefaultChord defaultProgressions[defaultRows][chordsPerDefaultRow]
    {
        { { "G", true }, { "E", false }, { "C", true  }, { "D", true  } },
        { { "G", true }, { "D", true  }, { "E", false }, { "C", true  } },
        { { "E", false }, { "D", true }, { "C", true  }, { "G", true  } },
        { { "C", true }, { "G", true  }, { "A", false }, { "F", true  } },
        { { "C", true }, { "G", true  }, { "D", true  }, { "E", false } },
        { { "G", true }, { "C", true  }, { "D", true  }, { "G", true  } },
        { { "G", true }, { "C", true  }, { "G", true  }, { "G", true  } },
    };
}

/** Holds the locks of the rows that a build uses, taken in ascending type order. */
class MidiTrack::RowLocks
{
public:
    // Both arrays are held by reference, so the caller's RowSet must outlive this object, as the
    // locals in each build do.
    RowLocks (std::array<MidiBlock, BlockType::count>& rowsToLock, const RowSet& rowsUsed) noexcept
        : rows (rowsToLock), used (rowsUsed)
    {
    }

    // Releases only the locks recorded in held, which also undoes a tryEnterAll that stopped
    // partway.
    ~RowLocks()
    {
        for (size_t t = 0; t < held.size(); ++t)
            if (held[t])
                rows[t].lock.exit();
    }

    bool tryEnterAll() noexcept
    {
        for (size_t t = 0; t < used.size(); ++t)
        {
            if (! used[t])
                continue;

            // On failure the locks already taken stay in held and are released by the destructor.
            if (! rows[t].lock.tryEnter())
                return false;

            held[t] = true;
        }

        return true;
    }

    // Ascending order, as in tryEnterAll, keeps the track's lock order and so avoids deadlock
    // between two builds.
    void enterAll() noexcept
    {
        for (size_t t = 0; t < used.size(); ++t)
        {
            if (used[t])
            {
                rows[t].lock.enter();
                held[t] = true;
            }
        }
    }

private:
    std::array<MidiBlock, BlockType::count>& rows;
    const RowSet& used;
    RowSet held {};

    JUCE_DECLARE_NON_COPYABLE (RowLocks)
};

MidiTrack::MidiTrack()
{
    // Reserved up front so that later audio-thread assignments of snapshots can reuse this
    // storage.
    lastAudioBuild.blocks.reserve ((size_t) Arrangement::maxBlocks);
    lastAudioBuild.lengths.reserve ((size_t) BlockType::count);

    resetRows();

    for (int row = 0; row < defaultRows; ++row)
    {
        MidiBlock::ChordList chords;

        for (auto& chord : defaultProgressions[row])
            chords.push_back (MidiChord::makeTriad (chord.root, chord.major, MidiBlock::getEndTime (chords), 1.0));

        rows[(size_t) row].setChords (chords);
    }
}

MidiTrack::MidiTrack (const MidiTrack& other)
{
    lastAudioBuild.blocks.reserve ((size_t) Arrangement::maxBlocks);
    lastAudioBuild.lengths.reserve ((size_t) BlockType::count);

    const juce::ScopedLock sl (other.lock);

    buffers = other.buffers;
    // The pointer is mapped to this copy's buffer of the same index, so it never points into the
    // source.
    published.store (other.published.load() == &other.buffers[1] ? &buffers[1] : &buffers[0]);

    for (size_t t = 0; t < rows.size(); ++t)
    {
        // Taken after the source's track lock, in ascending order, as the lock order requires.
        const juce::ScopedLock rowLock (other.rows[t].lock);
        rows[t] = other.rows[t];
    }
}

void MidiTrack::copyRowsFrom (const MidiTrack& other)
{
    if (&other == this)
        return;

    // Copied first into a track of its own: a row of this track is then never locked while a row
    // of the other is held, the order in which a copy the other way round takes them.
    const MidiTrack copy (other);
    const juce::ScopedLock sl (lock);

    for (size_t t = 0; t < rows.size(); ++t)
        rows[t] = copy.rows[t];
}

bool MidiTrack::isPlayable (const Arrangement::Snapshot& snapshot, int blockType) noexcept
{
    // A block type without a length entry in the snapshot is skipped by every build.
    return isValidBlockType (blockType) && blockType < (int) snapshot.lengths.size();
}

MidiTrack::RowSet MidiTrack::findUsedRows (const Arrangement::Snapshot& snapshot) noexcept
{
    RowSet used {};

    for (auto type : snapshot.blocks)
        if (isPlayable (snapshot, type))
            used[(size_t) type] = true;

    return used;
}

void MidiTrack::prepareRows (const Arrangement::Snapshot& snapshot, const RowSet& used)
{
    for (size_t t = 0; t < used.size(); ++t)
    {
        if (! used[t])
            continue;

        auto& row = rows[t];
        const auto bars = (double) getBarLength (snapshot.lengths[t]);

        // dirty is set only on a real change, so an unchanged length leaves the revision unchanged
        // and the published buffer can be reused.
        if (row.length.load() != bars)
        {
            row.length.exchange (bars);
            row.dirty.exchange (true);
        }

        if (row.needsRebuild())
            row.rebuildEvents();
    }
}

void MidiTrack::layOut (const Arrangement::Snapshot& snapshot, juce::MidiMessageSequence& sequence) const
{
    sequence.clear();
    double start = 0.0;

    for (auto type : snapshot.blocks)
    {
        // An unplayable block is skipped without advancing start, so it takes no time in the
        // sequence.
        if (! isPlayable (snapshot, type))
            continue;

        for (auto* event : rows[(size_t) type].events)
            sequence.addEvent (event->message, start);

        // Blocks of 4 and 8 bars place the second block's events at bars 4 to 12.
        start += (double) getBarLength (snapshot.lengths[(size_t) type]);
    }

    sequence.updateMatchedPairs();
}

bool MidiTrack::matchesLastAudioBuild (const Arrangement::Snapshot& snapshot, const RowSet& used) const noexcept
{
    if (! hasAudioBuild || snapshot.blocks != lastAudioBuild.blocks || snapshot.lengths != lastAudioBuild.lengths)
        return false;

    // Unused rows are ignored because none of their events appear in the sequence.
    for (size_t t = 0; t < used.size(); ++t)
        if (used[t] && rows[t].getRevision() != lastAudioRevisions[t])
            return false;

    return true;
}

const juce::MidiMessageSequence& MidiTrack::buildSequence (const Arrangement::Snapshot& snapshot)
{
    // Read before the lock is tried, so every early return hands back the last published buffer.
    auto* current = published.load();

    const juce::ScopedTryLock sl (lock);

    if (! sl.isLocked())
        return *current;

    const auto used = findUsedRows (snapshot);
    RowLocks rowLocks (rows, used);

    if (! rowLocks.tryEnterAll())
        return *current;

    prepareRows (snapshot, used);

    if (matchesLastAudioBuild (snapshot, used))
        return *current;

    // The buffer that is not published is written, so the returned reference stays unchanged until
    // the next call.
    auto* target = current == &buffers[0] ? &buffers[1] : &buffers[0];
    layOut (snapshot, *target);

    lastAudioBuild.blocks = snapshot.blocks;
    lastAudioBuild.lengths = snapshot.lengths;

    // Every row's revision is recorded, so a row that becomes used later is compared against a
    // current value.
    for (size_t t = 0; t < rows.size(); ++t)
        lastAudioRevisions[t] = rows[t].getRevision();

    hasAudioBuild = true;
    // Stored only after layOut has completed, so published never points at a half-built buffer.
    published.store (target);
    return *target;
}

juce::MidiMessageSequence MidiTrack::buildSequenceCopy (const Arrangement::Snapshot& snapshot)
{
    juce::MidiMessageSequence sequence;

    const juce::ScopedLock sl (lock);
    const auto used = findUsedRows (snapshot);
    RowLocks rowLocks (rows, used);
    rowLocks.enterAll();

    prepareRows (snapshot, used);
    layOut (snapshot, sequence);
    return sequence;
}

void MidiTrack::visitSequence (const Arrangement::Snapshot& snapshot,
                               const std::function<void (const juce::MidiMessage&, double)>& visit)
{
    const juce::ScopedLock sl (lock);
    const auto used = findUsedRows (snapshot);
    RowLocks rowLocks (rows, used);
    rowLocks.enterAll();

    prepareRows (snapshot, used);
    double start = 0.0;

    // Rows hold their events in time order inside [0, their length): laid end to end they stay in order.
    for (auto type : snapshot.blocks)
    {
        if (! isPlayable (snapshot, type))
            continue;

        for (auto* event : rows[(size_t) type].events)
            visit (event->message, start + event->message.getTimeStamp());

        start += (double) getBarLength (snapshot.lengths[(size_t) type]);
    }
}

void MidiTrack::reset()
{
    const juce::ScopedLock sl (lock);
    resetRows();
}

void MidiTrack::resetRows()
{
    // Each row is replaced through MidiBlock's assignment, under that row's lock, which also
    // increases its revision.
    for (auto& row : rows)
        row = MidiBlock();
}

juce::Identifier MidiTrack::getRowNodeType (int blockType)
{
    return "MidiBlock" + juce::String (blockType);
}

juce::ValueTree MidiTrack::toValueTree (const juce::Identifier& nodeType) const
{
    juce::ValueTree node (nodeType);

    for (int t = 0; t < BlockType::count; ++t)
        node.appendChild (rows[(size_t) t].toValueTree (getRowNodeType (t)), nullptr);

    return node;
}

void MidiTrack::fromValueTree (const juce::ValueTree& node)
{
    if (! node.isValid())
        return;

    const juce::ScopedLock sl (lock);
    // Done first so a row missing from the node stays empty, since MidiBlock ignores an invalid
    // child, rather than keeping its old chords.
    resetRows();

    for (int t = 0; t < BlockType::count; ++t)
        rows[(size_t) t].fromValueTree (node.getChildWithName (getRowNodeType (t)));
}
