/*
 * Exercises MidiTrack, whose eight chord rows buildSequence lays out along an arrangement snapshot
 * as MIDI note events. The audio path, buildSequence, returns a reference to a published buffer
 * among buffers and must neither allocate nor wait when nothing changed or a lock is busy.
 * buildSequenceCopy returns a separate sequence and leaves those buffers alone. The tests check
 * that both paths agree after every kind of edit, that copies are deep, that toValueTree and
 * fromValueTree round-trip, and that audio builds on one thread stay in time order while another
 * thread edits rows.
 */
#include "AllocationCounter.h"
#include "ChordTestSupport.h"

#include <model/MidiTrack.h>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using zelvano::test::fillRow;
using zelvano::test::heldNotes;
using zelvano::test::NoteEvent;
using zelvano::test::toNoteEvents;

namespace
{
    // Each note-off is expected this many bars before the end of its chord, so a chord ending at
    // bar 4 is expected to go off at 4 - 1/1024.
    constexpr double lead = 1.0 / 1024.0;

    /** Every type at the same length index. */
    Arrangement::Snapshot makeSnapshot (std::vector<int> blocks, int lengthIndex = Length::Eight)
    {
        // lengthIndex is given to all BlockType::count block types, so every block in the snapshot
        // has the same bar length.
        return { std::move (blocks), std::vector<int> (BlockType::count, lengthIndex) };
    }

    /** Holds a lock on a thread of its own until destroyed; CriticalSection is recursive, so a
        test that wants to find it busy cannot hold it on its own thread. */
    class LockHeldElsewhere
    {
    public:
        // The thread takes the lock, signals held and then waits on release; the constructor waits
        // on held, so by the time it returns the lock is owned by the other thread.
        explicit LockHeldElsewhere (juce::CriticalSection& lockToHold)
            : holder ([this, &lockToHold]
                      {
                          const juce::ScopedLock sl (lockToHold);
                          held.signal();
                          release.wait();
                      })
        {
            held.wait();
        }

        ~LockHeldElsewhere()
        {
            // release must be signalled before the join, or the holder thread would wait forever
            // and join would never return.
            release.signal();
            holder.join();
        }

    private:
        // Declared before holder, so both events exist before the thread started in holder's
        // initialiser can use them.
        juce::WaitableEvent held, release;
        std::thread holder;
    };

    // Sets note 50 on the row's first chord and marks that chord dirty; the row needs at least one
    // chord, and row 7 is empty by default.
    void editFirstChord (MidiBlock& row)
    {
        row.chords[0]->notes[50].exchange (true);
        row.chords[0]->dirty.exchange (true);
    }
}

//==============================================================================
TEST (MidiTrack, DefaultTrackHoldsTheProgressions)
{
    // One progression per row, each made of four three-note chords, with row 7 left empty.
    const std::vector<std::vector<int>> expected[] {
        { { 67, 71, 74 }, { 64, 67, 71 }, { 60, 64, 67 }, { 62, 66, 69 } },
        { { 67, 71, 74 }, { 62, 66, 69 }, { 64, 67, 71 }, { 60, 64, 67 } },
        { { 64, 67, 71 }, { 62, 66, 69 }, { 60, 64, 67 }, { 67, 71, 74 } },
        { { 60, 64, 67 }, { 67, 71, 74 }, { 69, 72, 76 }, { 65, 69, 72 } },
        { { 60, 64, 67 }, { 67, 71, 74 }, { 62, 66, 69 }, { 64, 67, 71 } },
        { { 67, 71, 74 }, { 60, 64, 67 }, { 62, 66, 69 }, { 67, 71, 74 } },
        { { 67, 71, 74 }, { 60, 64, 67 }, { 67, 71, 74 }, { 67, 71, 74 } },
        {},
    };

    const MidiTrack track;

    for (int t = 0; t < BlockType::count; ++t)
    {
        auto& row = track.rows[(size_t) t];
        // Rows start one bar long even though their chords reach bar 4; the later tests show a
        // build setting row lengths from the snapshot.
        EXPECT_EQ (row.length.load(), 1.0);
        EXPECT_TRUE (row.loop.load());
        EXPECT_TRUE (row.dirty.load());
        ASSERT_EQ (row.chords.size(), expected[t].size()) << "row " << t;

        for (size_t i = 0; i < row.chords.size(); ++i)
        {
            auto& chord = *row.chords[i];
            EXPECT_EQ (heldNotes (chord), expected[t][i]) << "row " << t << " chord " << i;
            // Chord i starts at bar i, so each row holds four one-bar chords.
            EXPECT_EQ (chord.pos.load(), (double) i);
            EXPECT_EQ (chord.length.load(), 1.0);
            EXPECT_FALSE (chord.silent.load());
            EXPECT_TRUE (chord.dirty.load());
        }
    }
}

TEST (MidiTrack, LaysEachBlockOutFromItsRowsStart)
{
    MidiTrack track;
    // reset empties every row, leaving only the single-note chords filled in below.
    track.reset();
    fillRow (track.rows[1], { { 61, 0.0, 4.0 } });
    fillRow (track.rows[0], { { 60, 0.0, 1.0 } });

    // Blocks 1, 0 and 1 at four, two and four bars lay out at 0 to 4, 4 to 6 and 6 to 10; row 0
    // loops with a one-bar chord, so note 60 sounds twice in its two bars.
    Arrangement::Snapshot snapshot { { 1, 0, 1 }, std::vector<int> (BlockType::count, Length::One) };
    snapshot.lengths[1] = Length::Four;
    snapshot.lengths[0] = Length::Two;

    const std::vector<NoteEvent> expected {
        { 0.0, true, 61 }, { 4.0 - lead, false, 61 },
        { 4.0, true, 60 }, { 5.0 - lead, false, 60 },
        { 5.0, true, 60 }, { 6.0 - lead, false, 60 },
        { 6.0, true, 61 }, { 10.0 - lead, false, 61 },
    };
    EXPECT_EQ (toNoteEvents (track.buildSequence (snapshot)), expected);
    EXPECT_EQ (toNoteEvents (track.buildSequenceCopy (snapshot)), expected);
    // Building sets each used row's length to its part's bar count.
    EXPECT_EQ (track.rows[1].length.load(), 4.0);
    EXPECT_EQ (track.rows[0].length.load(), 2.0);

    // A longer part re-sizes its row, which then repeats its pattern further.
    snapshot.lengths[0] = Length::Three;
    // With row 0 at three bars the layout becomes 0 to 4, 4 to 7 and 7 to 11. The first block
    // gives two events, note 60 at 4, 5 and 6 gives six, and note 61 from 7 gives two, so
    // events[6] is the third note-on of 60 and events[8] the second note-on of 61.
    const auto events = toNoteEvents (track.buildSequence (snapshot));
    EXPECT_EQ (track.rows[0].length.load(), 3.0);
    ASSERT_EQ (events.size(), 10u);
    EXPECT_EQ (events[6], (NoteEvent { 6.0, true, 60 }));
    EXPECT_EQ (events[8], (NoteEvent { 7.0, true, 61 }));
}

TEST (MidiTrack, DefaultAirPartSendsNothing)
{
    MidiTrack track;
    // Blocks 5, 7 and 6 at four bars each; the middle block comes from row 7, which is empty by
    // default, so bars 4 to 8 must stay silent.
    const auto events = toNoteEvents (track.buildSequence (makeSnapshot ({ 5, 7, 6 }, Length::Four)));

    ASSERT_FALSE (events.empty());

    for (auto& e : events)
        EXPECT_FALSE (e.time >= 4.0 && e.time < 8.0) << e;

    // Row 7 alone gives an empty sequence.
    EXPECT_EQ (track.buildSequenceCopy (makeSnapshot ({ 7 })).getNumEvents(), 0);
}

TEST (MidiTrack, IgnoresBlocksItCannotPlace)
{
    MidiTrack track;
    // Each case must be skipped rather than fail: an empty snapshot, block indices 9 and -1
    // outside the rows, a block with no lengths entry, and a length index past the table.
    const Arrangement::Snapshot cases[] {
        {},
        { { 0, 9, -1 }, std::vector<int> (BlockType::count, Length::One) },
        { { 0, 5 }, { Length::One } },       // no length for the Intro
        { { 0 }, { 99 } },                   // an index past the table reads as the nearest length
    };

    EXPECT_EQ (track.buildSequence (cases[0]).getNumEvents(), 0);
    // The invalid block indices are dropped, so the result equals a snapshot of block 0 alone.
    EXPECT_EQ (toNoteEvents (track.buildSequence (cases[1])), toNoteEvents (track.buildSequenceCopy (makeSnapshot ({ 0 }, Length::One))));
    // The one-entry lengths vector covers only block type 0, so block 5 is dropped.
    EXPECT_EQ (toNoteEvents (track.buildSequence (cases[2])), toNoteEvents (track.buildSequenceCopy (makeSnapshot ({ 0 }, Length::One))));
    // The end time shows that length 99 is read as a 32-bar length.
    EXPECT_EQ (track.buildSequence (cases[3]).getEndTime(), 32.0 - lead);
}

//==============================================================================
TEST (MidiTrack, SteadyStateReturnsPublishedBufferWithoutAllocating)
{
    // When canCountAllocations is false the counts below mean nothing, so the test skips.
    if (! zelvano::test::canCountAllocations())
        GTEST_SKIP() << "allocations are not counted in this build";

    MidiTrack track;
    const auto snapshot = makeSnapshot ({ 5, 0, 1, 0, 1, 2, 3, 0, 1, 4, 1, 6, 7 });

    // The first build lays the sequence out and publishes it; later identical builds must hand
    // back that same buffer.
    const auto& first = track.buildSequence (snapshot);
    ASSERT_GT (first.getNumEvents(), 0);

    auto allocations = zelvano::test::getAllocationCount();

    // Ten calls with an unchanged snapshot and no edits must each return the published buffer and
    // allocate nothing.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (&track.buildSequence (snapshot), &first);

    EXPECT_EQ (zelvano::test::getAllocationCount() - allocations, 0);

    // With track.lock held on another thread the call must still return, giving the published
    // buffer without allocating; if it waited for the lock, the test would hang.
    LockHeldElsewhere busy (track.lock);
    allocations = zelvano::test::getAllocationCount();
    EXPECT_EQ (&track.buildSequence (snapshot), &first);
    EXPECT_EQ (zelvano::test::getAllocationCount() - allocations, 0);
}

TEST (MidiTrack, AudioBuildFollowsEveryKindOfChange)
{
    using Change = std::function<void (MidiTrack&, Arrangement::Snapshot&)>;

    // Each change makes the track or snapshot play differently, so the next audio build must
    // differ from the one before it and match a fresh copy build.
    const struct { const char* name; Change change; } cases[] {
        { "chord edited", [] (MidiTrack& t, auto&) { editFirstChord (t.rows[0]); } },
        { "chord removed, row dirty", [] (MidiTrack& t, auto&) { t.rows[0].removeChord (0); t.rows[0].dirty.exchange (true); } },
        { "block added", [] (MidiTrack&, auto& s) { s.blocks.push_back (2); } },
        { "part length changed", [] (MidiTrack&, auto& s) { s.lengths[0] = Length::Three; } },
        { "clean row assigned", [] (MidiTrack& t, auto&)
            {
                // Row 3 was laid out by the first build, and the whole row is copied into row 0
                // under track.lock; the audio build must still notice that row 0 changed.
                const juce::ScopedLock sl (t.lock);
                t.rows[0] = t.rows[3];
            } },
        { "export rebuilt the row first", [] (MidiTrack& t, auto& s)
            {
                // The copy build runs after the edit and before the audio build, and the audio
                // build must still pick up the edit.
                editFirstChord (t.rows[0]);
                t.buildSequenceCopy (s);
            } },
        { "state restored", [] (MidiTrack& t, auto&)
            {
                MidiTrack other;
                editFirstChord (other.rows[1]);
                // Loads, through a ValueTree round trip, a default track in which row 1's first
                // chord was edited.
                t.fromValueTree (other.toValueTree ("MidiTrack"));
            } },
        { "reset", [] (MidiTrack& t, auto&) { t.reset(); } },
    };

    for (auto& c : cases)
    {
        MidiTrack track;
        auto snapshot = makeSnapshot ({ 5, 0, 1, 2, 3, 4, 6, 0, 1 });
        // Each case starts from a fresh track whose audio build has already published once.
        const auto before = toNoteEvents (track.buildSequence (snapshot));

        c.change (track, snapshot);

        const auto after = toNoteEvents (track.buildSequence (snapshot));
        EXPECT_NE (after, before) << c.name;
        // After the change, the audio build must match the copy path.
        EXPECT_EQ (after, toNoteEvents (track.buildSequenceCopy (snapshot))) << c.name;
    }
}

TEST (MidiTrack, BusyLocksYieldLastPublishedSequence)
{
    // One pass runs with the whole-track lock busy and one with row 0's lock busy.
    for (auto busyRow : { false, true })
    {
        MidiTrack track;
        const auto snapshot = makeSnapshot ({ 0, 1 });
        const auto& published = track.buildSequence (snapshot);
        const auto before = toNoteEvents (published);

        // The edit comes before the lock is taken, so the next build has a pending change it
        // cannot apply yet.
        editFirstChord (track.rows[0]);

        {
            LockHeldElsewhere busy (busyRow ? track.rows[0].lock : track.lock);
            // While either lock is held elsewhere, the build returns the last published buffer
            // with its events unchanged, and the chord stays dirty so the edit is not lost.
            EXPECT_EQ (&track.buildSequence (snapshot), &published) << busyRow;
            EXPECT_EQ (toNoteEvents (published), before) << busyRow;
            EXPECT_TRUE (track.rows[0].chords[0]->dirty.load());
        }

        // Once the holder is gone, the edit reaches the audio output.
        EXPECT_NE (toNoteEvents (track.buildSequence (snapshot)), before) << busyRow;
    }

    // A busy row that the arrangement does not use stops nothing.
    MidiTrack track;
    const auto snapshot = makeSnapshot ({ 0 });
    track.buildSequence (snapshot);
    editFirstChord (track.rows[0]);
    // The expected events are built on a copy, so the track under test is left as it was before
    // its own build.
    const auto expected = toNoteEvents (MidiTrack (track).buildSequenceCopy (snapshot));

    // Only row 3's lock is busy and the snapshot uses only row 0, so the build goes ahead and
    // includes the edit.
    LockHeldElsewhere busy (track.rows[3].lock);
    EXPECT_EQ (toNoteEvents (track.buildSequence (snapshot)), expected);
}

TEST (MidiTrack, CopyBuildLeavesAudioBuffersAlone)
{
    MidiTrack track;
    const auto snapshot = makeSnapshot ({ 0, 1 });
    const auto& published = track.buildSequence (snapshot);
    const auto before = toNoteEvents (published);
    // The contents of buffers[0] must not change either.
    const auto buffer0 = toNoteEvents (track.buffers[0]);

    // A different snapshot, built through the copy path.
    const auto other = track.buildSequenceCopy (makeSnapshot ({ 2, 3, 4 }));

    EXPECT_GT (other.getNumEvents(), 0);
    EXPECT_EQ (track.published.load(), &published);
    EXPECT_EQ (toNoteEvents (published), before);
    EXPECT_EQ (toNoteEvents (track.buffers[0]), buffer0);
    // An audio build with the original snapshot still returns the same published buffer
    // afterwards.
    EXPECT_EQ (&track.buildSequence (snapshot), &published);
}

TEST (MidiTrack, CopyIsDeepAndKeepsPublishedBuffer)
{
    MidiTrack source;
    const auto snapshot = makeSnapshot ({ 0, 2 });
    const auto& published = source.buildSequence (snapshot);
    // The first build of a fresh track publishes buffers[1].
    ASSERT_EQ (&published, &source.buffers[1]);

    MidiTrack copy (source);
    // The copy's published pointer refers to its own buffers[1], not to the source's, and that
    // buffer holds the same events.
    EXPECT_EQ (copy.published.load(), &copy.buffers[1]);
    EXPECT_EQ (toNoteEvents (copy.buffers[1]), toNoteEvents (published));
    EXPECT_TRUE (copy.toValueTree ("MidiTrack").isEquivalentTo (source.toValueTree ("MidiTrack")));
    EXPECT_EQ (toNoteEvents (copy.buildSequence (snapshot)), toNoteEvents (published));

    editFirstChord (copy.rows[2]);
    // Editing the copy leaves the source's chord untouched, so the copy does not share chord
    // objects with the source.
    EXPECT_FALSE (source.rows[2].chords[0]->notes[50].load());
}

//==============================================================================
TEST (MidiTrack, ReadsBackWhatItWrote)
{
    MidiTrack track;
    // Three rows get non-default state (an edited chord, loop turned off, and a chord inserted
    // into the empty row 7), so the round trip has something to carry.
    editFirstChord (track.rows[3]);
    track.rows[6].loop.exchange (false);
    track.rows[7].insertChord (0, zelvano::test::makeChord ({ 40 }, 0.0, 2.0));
    track.buildSequence (makeSnapshot ({ 0, 6 }));

    const auto node = track.toValueTree ("MidiTrack");
    // One child per row, named MidiBlock followed by the row index.
    ASSERT_EQ (node.getNumChildren(), BlockType::count);
    EXPECT_EQ (node.getChild (7).getType().toString(), "MidiBlock7");

    MidiTrack restored;
    // Round trip through XML text, not just a ValueTree copy.
    restored.fromValueTree (juce::ValueTree::fromXml (node.toXmlString()));
    EXPECT_TRUE (restored.toValueTree ("MidiTrack").isEquivalentTo (node));

    const auto snapshot = makeSnapshot ({ 0, 3, 6, 7 });
    EXPECT_EQ (toNoteEvents (restored.buildSequence (snapshot)), toNoteEvents (track.buildSequenceCopy (snapshot)));

    // An invalid ValueTree leaves the track as it was, so row 7 keeps its one inserted chord.
    restored.fromValueTree ({});
    EXPECT_EQ (restored.rows[7].chords.size(), 1u);
}

TEST (MidiTrack, RowWithoutLengthIsFittedByNextBuild)
{
    auto node = MidiTrack().toValueTree ("MidiTrack");
    // Row 0 loses its length property, and row 1's node is removed entirely.
    node.getChild (0).removeProperty ("length", nullptr);
    node.removeChild (node.getChildWithName ("MidiBlock1"), nullptr);

    MidiTrack track;
    track.fromValueTree (node);
    // A missing length reads as 0, and a missing row node leaves that row empty instead of at its
    // defaults.
    EXPECT_EQ (track.rows[0].length.load(), 0.0);
    EXPECT_EQ (track.rows[0].chords.size(), 4u);
    EXPECT_TRUE (track.rows[1].chords.empty());

    // Row 0 is fitted to four bars and the empty row 1 adds no events, so the sequence ends with
    // the note-off at 4 - lead.
    const auto& sequence = track.buildSequence (makeSnapshot ({ 0, 1 }, Length::Four));
    EXPECT_EQ (track.rows[0].length.load(), 4.0);
    EXPECT_EQ (sequence.getEndTime(), 4.0 - lead);
}

TEST (MidiTrack, ResetLeavesEightEmptyRowsAndKeepsBuffers)
{
    MidiTrack track;
    const auto& published = track.buildSequence (makeSnapshot ({ 0 }));
    const auto before = toNoteEvents (published);

    track.reset();

    for (auto& row : track.rows)
    {
        EXPECT_TRUE (row.chords.empty());
        EXPECT_EQ (row.length.load(), 1.0);
        EXPECT_TRUE (row.loop.load());
        EXPECT_TRUE (row.dirty.load());
    }

    // reset changes only the rows; the published buffer keeps its events.
    EXPECT_EQ (toNoteEvents (published), before);
}

//==============================================================================
TEST (MidiTrack, AudioBuildsRunAlongsideEditsWithoutRaces)
{
    MidiTrack track;
    // Ten four-bar blocks covering every row.
    const auto snapshot = makeSnapshot ({ 5, 0, 1, 0, 1, 2, 3, 4, 6, 7 }, Length::Four);
    const auto restoredState = MidiTrack().toValueTree ("MidiTrack");

    std::atomic<bool> done { false };
    std::atomic<int> unorderedBuilds { 0 };

    // Audio-side loop: it keeps building with the same snapshot and counts any build whose event
    // times go backwards.
    std::thread audio ([&]
    {
        while (! done.load())
        {
            const auto& sequence = track.buildSequence (snapshot);

            for (int i = 1; i < sequence.getNumEvents(); ++i)
                if (sequence.getEventTime (i) < sequence.getEventTime (i - 1))
                    ++unorderedBuilds;
        }
    });

    // Editing thread: 400 rounds over rows 0 to 6. Each round edits the first chord and inserts
    // and removes a chord; every 40, 50 and 30 rounds it also reloads a row, reloads the whole
    // track, or makes a copy build and a track copy.
    for (int i = 0; i < 400; ++i)
    {
        auto& row = track.rows[(size_t) (i % 7)];

        if (! row.chords.empty())
        {
            // The note is switched on or off by the parity of i, and the length cycles through 1,
            // 2 and 3 bars.
            row.chords[0]->notes[(size_t) (40 + i % 20)].exchange (i % 2 == 0);
            row.chords[0]->length.exchange (1.0 + (i % 3));
            row.chords[0]->dirty.exchange (true);
        }

        row.insertChord (1, zelvano::test::makeChord ({ 70 }, 1.0, 1.0));
        row.dirty.exchange (true);
        row.removeChord (1);
        row.dirty.exchange (true);

        if (i % 40 == 0)
            row.fromValueTree (restoredState.getChild (i % 7));

        if (i % 50 == 0)
            track.fromValueTree (restoredState);

        if (i % 30 == 0)
        {
            EXPECT_GT (track.buildSequenceCopy (snapshot).getNumEvents(), 0);
            MidiTrack copy (track);
        }

        // Yield so the audio thread gets turns between edits.
        std::this_thread::yield();
    }

    done.store (true);
    audio.join();
    // No build made while the edits ran may be out of time order.
    EXPECT_EQ (unorderedBuilds.load(), 0);
}
