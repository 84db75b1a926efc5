/*
 * Tests MidiChord, a set of held notes with a start, a length, and silent and dirty flags that it
 * turns into note events. Also tests MidiBlock, a row that lays its chord list over its own length
 * and repeats it while loop is set. Chords come from makeChord and fillRow. Events are compared as
 * note-on and note-off lists through toNoteEvents, and findUnpairedNote checks that each note-on
 * has its note-off. Rebuilding clears the dirty flags, reading from a value tree sets them, and
 * unusable stored values read back as fixed defaults.
 */
#include "ChordTestSupport.h"

#include <model/MidiBlock.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using zelvano::test::fillRow;
using zelvano::test::findUnpairedNote;
using zelvano::test::heldNotes;
using zelvano::test::makeChord;
using zelvano::test::NoteEvent;
using zelvano::test::toNoteEvents;

namespace
{
    // The gap in bars between a chord's end and its note-offs: a 1-bar chord from 0 ends its notes
    // at 1 - 1/1024 = 0.9990234375.
    constexpr double lead = 1.0 / 1024.0;

    // Rebuilds the row's events and returns them as a note list for comparison.
    std::vector<NoteEvent> rebuilt (MidiBlock& row)
    {
        row.rebuildEvents();
        return toNoteEvents (row.events);
    }
}

//==============================================================================
TEST (MidiChord, RebuildsNoteOnsAtStartAndNoteOffsOneTickBeforeEnd)
{
    // Notes given out of order come back sorted by note number at each time.
    auto chord = makeChord ({ 67, 60, 64 }, 0.0, 1.0);
    chord->rebuildEvents();

    const std::vector<NoteEvent> expected {
        { 0.0, true, 60 }, { 0.0, true, 64 }, { 0.0, true, 67 },
        { 0.9990234375, false, 60 }, { 0.9990234375, false, 64 }, { 0.9990234375, false, 67 },
    };
    EXPECT_EQ (toNoteEvents (chord->events), expected);
    EXPECT_FALSE (chord->dirty.load());

    for (auto* holder : chord->events)
    {
        EXPECT_EQ (holder->message.getChannel(), 1);
        EXPECT_EQ (holder->message.getVelocity(), 64);
    }

    // The note-on at index 0 is paired with its note-off, so the matching key-up time is found.
    EXPECT_EQ (chord->events.getTimeOfMatchingKeyUp (0), 0.9990234375);

    chord->silent.exchange (true);
    // A silent chord rebuilds to no events at all.
    chord->rebuildEvents();
    EXPECT_EQ (chord->events.getNumEvents(), 0);
}

TEST (MidiChord, TakesQualityFromItsTwoLowestNotes)
{
    // The interval between the two lowest notes decides: 4 semitones is major, 3 is minor, and
    // anything else, such as the 5 of 60 and 65, or fewer than two notes, is Other.
    const struct { std::initializer_list<int> notes; int quality; } cases[] {
        { { 60, 64, 67 }, ChordQuality::Major },
        { { 60, 63, 67 }, ChordQuality::Minor },
        { { 57, 60, 64 }, ChordQuality::Minor },
        { { 60, 65 },     ChordQuality::Other },
        { { 60 },         ChordQuality::Other },
        { {},             ChordQuality::Other },
        { { 48, 52, 53 }, ChordQuality::Major },  // only the two lowest count
    };

    for (auto& c : cases)
        EXPECT_EQ (makeChord (c.notes, 0.0, 1.0)->getQuality(), c.quality) << "first note " << *c.notes.begin();
}

TEST (MidiChord, MakesTriadsOnNamedRoots)
{
    // Roots C, G, A and B sit at 60, 67, 69 and 71, with the third 3 or 4 semitones up and the
    // fifth 7 up; an unknown name such as "H" gives a chord with no notes.
    const struct { const char* root; bool major; std::vector<int> notes; } cases[] {
        { "C", false, { 60, 63, 67 } },
        { "B", true,  { 71, 75, 78 } },
        { "G", true,  { 67, 71, 74 } },
        { "A", false, { 69, 72, 76 } },
        { "H", true,  {} },
    };

    for (auto& c : cases)
    {
        auto chord = MidiChord::makeTriad (c.root, c.major, 2.0, 1.5);
        EXPECT_EQ (heldNotes (*chord), c.notes) << c.root;
        EXPECT_EQ (chord->pos.load(), 2.0);
        EXPECT_EQ (chord->length.load(), 1.5);
        EXPECT_FALSE (chord->silent.load());
        EXPECT_TRUE (chord->dirty.load());
    }
}

TEST (MidiChord, ReadsBackWhatItWrote)
{
    auto chord = makeChord ({ 0, 61, 127 }, 2.5, 0.75);
    chord->silent.exchange (true);

    // Properties come in a fixed order: note0 to note127 at indices 0 to 127, pos at 128 and
    // silent at 130.
    const auto node = chord->toValueTree ("MidiChord3");
    EXPECT_EQ (node.getType().toString(), "MidiChord3");
    EXPECT_EQ (node.getPropertyName (0).toString(), "note0");
    EXPECT_EQ (node.getPropertyName (128).toString(), "pos");
    EXPECT_EQ (node.getPropertyName (130).toString(), "silent");

    // Through XML, as the host's state chunk stores it.
    const auto reread = juce::ValueTree::fromXml (node.toXmlString());
    auto copy = MidiChord::create();
    // Cleared first, so the check below shows that reading sets dirty.
    copy->dirty.exchange (false);
    copy->fromValueTree (reread);

    EXPECT_EQ (heldNotes (*copy), heldNotes (*chord));
    EXPECT_EQ (copy->pos.load(), 2.5);
    EXPECT_EQ (copy->length.load(), 0.75);
    EXPECT_TRUE (copy->silent.load());
    EXPECT_TRUE (copy->dirty.load());

    // A tree that is not valid is ignored, and the values read before stay.
    copy->fromValueTree ({});
    EXPECT_EQ (copy->pos.load(), 2.5);
}

TEST (MidiChord, ReadsUnusableStartAndLengthAsSaneValues)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();

    // Starts below 0, NaN or infinite read as 0, and lengths of 0 or less, NaN or infinite read as
    // 1; text values that give no usable number, and missing properties, fall back the same way.
    const struct { juce::var pos, length; double expectedPos, expectedLength; } cases[] {
        { 1.0, 2.0, 1.0, 2.0 },
        { -1.0, 0.0, 0.0, 1.0 },
        { nan, -3.0, 0.0, 1.0 },
        { inf, inf, 0.0, 1.0 },
        { "1e999", "nan", 0.0, 1.0 },
        { {}, {}, 0.0, 1.0 },
    };

    for (auto& c : cases)
    {
        juce::ValueTree node ("MidiChord0");

        if (! c.pos.isVoid())    node.setProperty ("pos", c.pos, nullptr);
        if (! c.length.isVoid()) node.setProperty ("length", c.length, nullptr);

        auto chord = MidiChord::create();
        chord->fromValueTree (node);
        EXPECT_EQ (chord->pos.load(), c.expectedPos) << c.pos.toString();
        EXPECT_EQ (chord->length.load(), c.expectedLength) << c.length.toString();
    }
}

TEST (MidiChord, CopiesEveryField)
{
    auto chord = makeChord ({ 60, 64 }, 3.0, 2.0);
    chord->rebuildEvents();
    chord->silent.exchange (true);

    // The copy keeps the source's dirty flag, false after the rebuild, and its event list.
    const MidiChord copy (*chord);
    EXPECT_EQ (heldNotes (copy), (std::vector<int> { 60, 64 }));
    EXPECT_EQ (copy.pos.load(), 3.0);
    EXPECT_EQ (copy.length.load(), 2.0);
    EXPECT_TRUE (copy.silent.load());
    EXPECT_FALSE (copy.dirty.load());
    EXPECT_EQ (toNoteEvents (copy.events), toNoteEvents (chord->events));
}

//==============================================================================
TEST (MidiBlock, LoopRepeatsPatternAndEndsTheLastChordOnceAtRowEnd)
{
    MidiBlock row;
    row.length.exchange (4.0);
    // A 1-bar chord over a 4-bar row repeats 4 times; each pass ends lead before the next bar
    // line, and the last ends at 4 - lead.
    fillRow (row, { { 60, 0.0, 1.0 } });

    const std::vector<NoteEvent> expected {
        { 0.0, true, 60 }, { 1.0 - lead, false, 60 },
        { 1.0, true, 60 }, { 2.0 - lead, false, 60 },
        { 2.0, true, 60 }, { 3.0 - lead, false, 60 },
        { 3.0, true, 60 }, { 4.0 - lead, false, 60 },
    };
    EXPECT_EQ (rebuilt (row), expected);
    EXPECT_FALSE (row.dirty.load());
}

TEST (MidiBlock, LoopCutsChordAtRowEnd)
{
    MidiBlock row;
    row.length.exchange (3.0);
    // The second pass of the 2-bar chord starts at 2 and is cut by the row's end to 3 - lead.
    fillRow (row, { { 60, 0.0, 2.0 } });

    const std::vector<NoteEvent> expected {
        { 0.0, true, 60 }, { 2.0 - lead, false, 60 },
        { 2.0, true, 60 }, { 3.0 - lead, false, 60 },
    };
    EXPECT_EQ (rebuilt (row), expected);
}

TEST (MidiBlock, WithoutLoopStaysSilentAfterPattern)
{
    MidiBlock row;
    row.length.exchange (8.0);
    // Without loop, the pattern plays once and bars 2 to 8 stay empty.
    row.loop.exchange (false);
    fillRow (row, { { 60, 0.0, 1.0 }, { 62, 1.0, 1.0 } });

    const std::vector<NoteEvent> expected {
        { 0.0, true, 60 }, { 1.0 - lead, false, 60 },
        { 1.0, true, 62 }, { 2.0 - lead, false, 62 },
    };
    EXPECT_EQ (rebuilt (row), expected);
}

TEST (MidiBlock, SilentChordTakesItsTimeInPattern)
{
    MidiBlock row;
    row.length.exchange (2.0);
    fillRow (row, { { 60, 0.0, 1.0 }, { 62, 1.0, 1.0 } });
    // The silent first chord sends nothing but still holds its bar, so 62 starts at 1.0.
    row.chords[0]->silent.exchange (true);

    const std::vector<NoteEvent> expected {
        { 1.0, true, 62 }, { 2.0 - lead, false, 62 },
    };
    EXPECT_EQ (rebuilt (row), expected);
}

TEST (MidiBlock, EveryNoteThatStartsInTheRowEndsOnceInIt)
{
    // In the overshoot case, the chord's own end of 2 + lead/2 lies past the row's end, so the row
    // sets the note-off at 2 - lead. In the last case, the first chord ends at 1 - lead/2, which
    // gives a note-off at 1 - 1.5 lead, and the second chord starts after 1 - lead, where the
    // row's end would put its note-off, so it sends no events.
    const struct
    {
        const char* what;
        double rowLength;
        bool loop;
        // Each chord as note, start and length.
        std::initializer_list<std::tuple<int, double, double>> chords;
        std::vector<NoteEvent> expected;
    } cases[] {
        // The chords after the one that reaches the row's end never sound, so they end nothing.
        { "pattern longer than the row", 1.0, true, { { 60, 0.0, 1.0 }, { 62, 1.0, 1.0 }, { 64, 2.0, 1.0 } },
          { { 0.0, true, 60 }, { 1.0 - lead, false, 60 } } },
        { "cut by the row's end", 2.5, true, { { 60, 0.0, 1.0 }, { 62, 1.0, 1.0 } },
          { { 0.0, true, 60 }, { 1.0 - lead, false, 60 }, { 1.0, true, 62 }, { 2.0 - lead, false, 62 },
            { 2.0, true, 60 }, { 2.5 - lead, false, 60 } } },
        { "overshoots the end by less than the lead", 2.0, false, { { 60, 0.0, 2.0 + lead / 2.0 } },
          { { 0.0, true, 60 }, { 2.0 - lead, false, 60 } } },
        { "starts too late to end in the row", 1.0, false, { { 60, 0.0, 1.0 - lead / 2.0 }, { 62, 1.0 - lead / 2.0, 1.0 } },
          { { 0.0, true, 60 }, { 1.0 - 1.5 * lead, false, 60 } } },
    };

    for (const auto& c : cases)
    {
        MidiBlock row;
        row.length.exchange (c.rowLength);
        row.loop.exchange (c.loop);
        fillRow (row, c.chords);

        const auto events = rebuilt (row);
        EXPECT_EQ (events, c.expected) << c.what;
        // Whatever the layout, every note-on must be matched by a note-off.
        EXPECT_EQ (findUnpairedNote (events), "") << c.what;
    }
}

TEST (MidiBlock, ABoundCutsWholeChordsOnly)
{
    // Triads of 1 bar looping over 2.5 bars: 18 events, the last chord cut by the row's end.
    MidiBlock row;
    MidiBlock::ChordList chords;
    chords.push_back (makeChord ({ 60, 64, 67 }, 0.0, 1.0));
    row.setChords (chords);

    // A triad sends 6 events, so a bound keeps whole chords only: 5 keeps none, 17 keeps two
    // chords (12 events), and 18 keeps all three, the last cut at 2.5 - lead.
    const struct { int maxCount; size_t kept; double lastTime; } cases[] {
        { 5, 0, 0.0 },
        { 6, 6, 1.0 - lead },
        { 17, 12, 2.0 - lead },
        { 18, 18, 2.5 - lead },
    };

    for (const auto& c : cases)
    {
        std::vector<juce::MidiMessage> laidOut;
        // Lays the row over 2.5 bars into the vector with at most maxCount messages; they go
        // through a sequence so that toNoteEvents can read them.
        row.collectEvents (2.5, laidOut, c.maxCount);

        juce::MidiMessageSequence sequence;

        for (const auto& message : laidOut)
            sequence.addEvent (message);

        const auto events = toNoteEvents (sequence);
        ASSERT_EQ (events.size(), c.kept) << c.maxCount;
        EXPECT_EQ (findUnpairedNote (events), "") << c.maxCount;

        if (! events.empty())
        {
            EXPECT_EQ (events.back().time, c.lastTime) << c.maxCount;
        }
    }
}

TEST (MidiBlock, SoundsNothingWithoutChordsOrTime)
{
    MidiBlock empty;
    EXPECT_TRUE (rebuilt (empty).empty());

    MidiBlock zeroLengths;
    zeroLengths.length.exchange (4.0);
    // Chords of zero length sound nothing, even over a 4-bar row.
    fillRow (zeroLengths, { { 60, 0.0, 0.0 }, { 62, 0.0, 0.0 } });
    EXPECT_TRUE (rebuilt (zeroLengths).empty());

    // Read from a tree without "length", before a build fits it.
    MidiBlock noLength;
    fillRow (noLength, { { 60, 0.0, 1.0 } });
    noLength.length.exchange (0.0);
    EXPECT_TRUE (rebuilt (noLength).empty());
}

TEST (MidiBlock, PatternThatCannotAdvanceIsBounded)
{
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();

    // Each row loops over 4 bars; none of these patterns could fill it by repeating.
    const struct { double pos, length; size_t maxEvents; } cases[] {
        { -1.0, 1.0, 0 },           // the last chord ends at 0
        { -3.0, 1.0, 0 },           // ... or before
        { 0.5, -0.5, 2 },           // a negative length pulls the end back to 0
        { nan, 1.0, 0 },
        { 0.0, nan, 2 },            // the note-on, and the row's end closing it
        { 0.0, 1.0e-9, (size_t) MidiBlock::maxPatternPasses * 2 },
    };

    for (auto& c : cases)
    {
        MidiBlock row;
        row.length.exchange (4.0);
        fillRow (row, { { 60, c.pos, c.length } });

        // A chord of 1e-9 bars moves the pattern forward so little that maxPatternPasses caps the
        // repeats, at one note-on and one note-off per pass.
        EXPECT_LE (rebuilt (row).size(), c.maxEvents) << c.pos << " " << c.length;
    }
}

TEST (MidiBlock, EndTimeLooksAtLastChordOnly)
{
    MidiBlock::ChordList list;
    EXPECT_EQ (MidiBlock::getEndTime (list), 0.0);

    list.push_back (makeChord ({ 60 }, 0.0, 8.0));
    list.push_back (makeChord ({ 60 }, 2.0, 1.0));
    // The last chord's start plus its length, 2 + 1 = 3, even though the first chord runs to 8.
    EXPECT_EQ (MidiBlock::getEndTime (list), 3.0);

    list.back().reset();
    // A null last chord counts as no end, as the empty list does.
    EXPECT_EQ (MidiBlock::getEndTime (list), 0.0);
}

TEST (MidiBlock, SetChordsTakesChordsOverInOrder)
{
    MidiBlock row;
    fillRow (row, { { 50, 0.0, 1.0 } });
    row.rebuildEvents();

    MidiBlock::ChordList list;
    list.push_back (makeChord ({ 60 }, 0.0, 1.0));
    list.push_back (nullptr);
    list.push_back (makeChord ({ 62 }, 1.0, 1.0));
    auto* first = list[0].get();

    // The non-null chords move into the row in order, skipping the null, and their slots in the
    // list are left null while its size stays 3.
    row.setChords (list);

    ASSERT_EQ (row.chords.size(), 2u);
    EXPECT_EQ (row.chords[0].get(), first);
    EXPECT_EQ (row.chords[1]->pos.load(), 1.0);
    EXPECT_EQ (list.size(), 3u);
    EXPECT_TRUE (list[0] == nullptr && list[2] == nullptr);

    // The events of the replaced chords must not outlive them, even when the new chords are clean.
    EXPECT_TRUE (row.dirty.load());
    // With both chords clean, needsRebuild still reports true while the row's own flag is set.
    row.chords[0]->dirty.exchange (false);
    row.chords[1]->dirty.exchange (false);
    EXPECT_TRUE (row.needsRebuild());

    MidiBlock::ChordList none;
    row.setChords (none);
    EXPECT_TRUE (row.chords.empty());
}

TEST (MidiBlock, InsertsAndRemovesChords)
{
    MidiBlock row;
    fillRow (row, { { 60, 0.0, 1.0 }, { 62, 1.0, 1.0 } });
    row.dirty.exchange (false);

    // Index 99 is past the end and appends, and removing 7 or -1 does nothing: [60, 62] becomes
    // [60, 64, 62, 65], and removing 0 leaves [64, 62, 65].
    row.insertChord (1, makeChord ({ 64 }, 0.5, 0.5));
    row.insertChord (99, makeChord ({ 65 }, 2.0, 1.0));
    row.removeChord (0);
    row.removeChord (7);
    row.removeChord (-1);

    ASSERT_EQ (row.chords.size(), 3u);
    EXPECT_TRUE (row.chords[0]->notes[64].load());
    EXPECT_TRUE (row.chords[1]->notes[62].load());
    EXPECT_TRUE (row.chords[2]->notes[65].load());
    // None of these calls sets the row's own dirty flag.
    EXPECT_FALSE (row.dirty.load());
}

TEST (MidiBlock, CopiesAreDeep)
{
    MidiBlock row;
    row.length.exchange (6.0);
    row.loop.exchange (false);
    fillRow (row, { { 60, 0.0, 2.0 } });
    row.rebuildEvents();

    MidiBlock copy (row);
    MidiBlock assigned;
    assigned = row;

    // Copy construction and assignment both give new chord objects with the same values, flags and
    // events.
    for (auto* target : { &copy, &assigned })
    {
        EXPECT_EQ (target->length.load(), 6.0);
        EXPECT_FALSE (target->loop.load());
        EXPECT_FALSE (target->dirty.load());
        EXPECT_EQ (toNoteEvents (target->events), toNoteEvents (row.events));
        ASSERT_EQ (target->chords.size(), 1u);
        EXPECT_NE (target->chords[0].get(), row.chords[0].get());
    }

    // Changing a note in the copy leaves the source's chord as it was.
    copy.chords[0]->notes[61].exchange (true);
    EXPECT_FALSE (row.chords[0]->notes[61].load());

    const auto revision = row.getRevision();
    auto& self = row;
    // Assigning the row to itself through a reference keeps its revision and its chords.
    row = self;
    EXPECT_EQ (row.getRevision(), revision);
    EXPECT_EQ (row.chords.size(), 1u);
}

TEST (MidiBlock, ReadsBackWhatItWrote)
{
    MidiBlock row;
    row.length.exchange (12.0);
    row.loop.exchange (false);
    fillRow (row, { { 60, 0.0, 2.0 }, { 67, 2.0, 1.0 } });

    // Each chord becomes a child named MidiChord plus its index, and the row's properties begin
    // with loop, then length.
    const auto node = row.toValueTree ("MidiBlock4");
    ASSERT_EQ (node.getNumChildren(), 2);
    EXPECT_EQ (node.getChild (1).getType().toString(), "MidiChord1");
    EXPECT_EQ (node.getPropertyName (0).toString(), "loop");
    EXPECT_EQ (node.getPropertyName (1).toString(), "length");

    MidiBlock copy;
    copy.dirty.exchange (false);
    // Read through XML; reading sets dirty even on a row that was clean.
    copy.fromValueTree (juce::ValueTree::fromXml (node.toXmlString()));

    EXPECT_EQ (copy.length.load(), 12.0);
    EXPECT_FALSE (copy.loop.load());
    EXPECT_TRUE (copy.dirty.load());
    ASSERT_EQ (copy.chords.size(), 2u);
    EXPECT_TRUE (copy.chords[1]->notes[67].load());
    EXPECT_EQ (copy.chords[1]->pos.load(), 2.0);

    // An invalid tree is ignored, and the chords stay.
    copy.fromValueTree ({});
    EXPECT_EQ (copy.chords.size(), 2u);
}

TEST (MidiBlock, ReadsMissingOrUnusableRowValuesAsNoLength)
{
    // A missing, infinite, NaN or negative length reads as 0, meaning no length; 3 stays 3.
    const struct { juce::var length; double expected; } cases[] {
        { {}, 0.0 },
        { "inf", 0.0 },
        { std::numeric_limits<double>::quiet_NaN(), 0.0 },
        { -2.0, 0.0 },
        { 3.0, 3.0 },
    };

    for (auto& c : cases)
    {
        juce::ValueTree node ("MidiBlock0");
        node.appendChild (juce::ValueTree ("MidiChord0"), nullptr);
        node.appendChild (juce::ValueTree ("SomethingElse"), nullptr);  // no "MidiChord1": defaults

        if (! c.length.isVoid())
            node.setProperty ("length", c.length, nullptr);

        MidiBlock row;
        // Both children become chords, whatever their type, and a missing loop reads as false.
        row.fromValueTree (node);
        EXPECT_EQ (row.length.load(), c.expected) << c.length.toString();
        EXPECT_FALSE (row.loop.load());
        ASSERT_EQ (row.chords.size(), 2u);
        EXPECT_EQ (row.chords[1]->length.load(), 1.0);
    }
}
