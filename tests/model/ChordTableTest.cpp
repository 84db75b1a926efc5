/*
 * Checks that ChordTable lays out, for every block type and length index, the same note events
 * that MidiTrack::buildSequenceCopy produces, and that forEachEvent visits them in time order
 * across an arrangement snapshot, limited to a half-open bar window. The helpers flatten a visit
 * into NoteEvent values, so the result compares directly with toNoteEvents of the reference
 * sequence. Two further tests check that a visit stops when its callback returns false, and that a
 * row loaded from an oversized ValueTree is held to MidiBlock::maxChords chords and
 * ChordTable::maxEvents events.
 */
#include "ChordTestSupport.h"

#include <model/ChordTable.h>

#include <gtest/gtest.h>

using namespace zelvano::test;

namespace
{
    // Collects every event forEachEvent reports between from and to, with its position in bars;
    // the callback always returns true, so the visit never stops early.
    std::vector<NoteEvent> visitAll (const ChordTable& table, const Arrangement::Snapshot& snapshot, double from, double to)
    {
        std::vector<NoteEvent> result;

        table.forEachEvent (snapshot, from, to, [&result] (const juce::MidiMessage& m, double bars)
        {
            result.push_back ({ bars, m.isNoteOn(), m.getNoteNumber() });
            return true;
        });

        return result;
    }

    // Reference filter for a window: keeps events with from <= time < to, so an event exactly at
    // to is left out, and keeps the input order.
    std::vector<NoteEvent> inWindow (const std::vector<NoteEvent>& events, double from, double to)
    {
        std::vector<NoteEvent> result;

        for (const auto& e : events)
            if (e.time >= from && e.time < to)
                result.push_back (e);

        return result;
    }
}

TEST (ChordTable, LaysOutWhatTheTrackBuildsAtEveryLength)
{
    // The default rows, plus a row whose chords are cut, looped and restarted at odd lengths.
    MidiTrack track;
    MidiBlock::ChordList chords;
    chords.push_back (makeChord ({ 60, 64, 67 }, 0.0, 2.0));
    chords.push_back (makeChord ({ 62, 65 }, 2.0, 1.5));
    track.rows[BlockType::Air].setChords (chords);

    // The table is built once from the track and reused for every length index and window below.
    const ChordTable table (track);

    for (int length = 0; length < Length::count; ++length)
    {
        // Seven blocks, and a lengths vector that gives the same length index to all eight block
        // types, so each pass of the loop checks one length index throughout.
        const Arrangement::Snapshot snapshot { { 5, 0, 7, 1, 0, 7, 6 }, std::vector<int> (8, length) };
        // The reference is built on a copy, so the build does not touch the track the table was
        // made from.
        const auto expected = toNoteEvents (MidiTrack (track).buildSequenceCopy (snapshot));
        // Total bars of the snapshot; the windows below are placed relative to it, one lying
        // wholly before bar 0 so it must give no events, and one running five bars past the end.
        const auto total = (double) snapshot.getTotalBars();

        EXPECT_EQ (visitAll (table, snapshot, 0.0, total), expected) << "length " << length;

        // Any window gives the events of the whole inside it, in order.
        for (const auto& [from, to] : { std::pair { 0.5, 1.75 }, { total / 3.0, total / 2.0 }, { -2.0, 0.0 }, { total - 0.01, total + 5.0 } })
            EXPECT_EQ (visitAll (table, snapshot, from, to), inWindow (expected, from, to)) << "length " << length << " from " << from;
    }

    // Out-of-range lookups give an empty list: a default-constructed table, a block type index
    // equal to BlockType::count, and a length index equal to Length::count.
    EXPECT_TRUE (ChordTable().getEvents (0, 0).empty());
    EXPECT_TRUE (table.getEvents (BlockType::count, 0).empty());
    EXPECT_TRUE (table.getEvents (0, Length::count).empty());
}

TEST (ChordTable, VisitStopsWhenAsked)
{
    MidiTrack track;
    const ChordTable table (track);
    // The default track fills rows 0 and 1, so two four-bar blocks give far more than four events
    // in the window 0 to 8.
    const Arrangement::Snapshot snapshot { { 0, 1 }, std::vector<int> (8, Length::Four) };

    int visits = 0;
    // The callback returns false on its fourth call, so the visit must stop right there and visits
    // must end at exactly 4.
    table.forEachEvent (snapshot, 0.0, 8.0, [&visits] (const juce::MidiMessage&, double) { return ++visits < 4; });
    EXPECT_EQ (visits, 4);
}

TEST (ChordTable, ADamagedRowIsCutToItsBounds)
{
    // More chords than a row keeps, each of every note and a tiny length: a few million events
    // unbounded, and a layout that would take minutes.
    juce::ValueTree row ("MidiBlock0");
    row.setProperty ("loop", true, nullptr);
    row.setProperty ("length", 32.0, nullptr);

    // Runs 100 chords past MidiBlock::maxChords, so loading has to drop some of them.
    for (int i = 0; i < MidiBlock::maxChords + 100; ++i)
    {
        juce::ValueTree chord (MidiBlock::getChordNodeType (i));

        for (int note = 0; note < MidiChord::numNotes; ++note)
            chord.setProperty ("note" + juce::String (note), "1", nullptr);

        chord.setProperty ("pos", "0", nullptr);
        chord.setProperty ("length", "0.0001", nullptr);
        row.appendChild (chord, nullptr);
    }

    juce::ValueTree node ("MidiTrack");
    node.appendChild (row, nullptr);

    MidiTrack track;
    track.fromValueTree (node);
    // Loading caps the chord count at MidiBlock::maxChords.
    EXPECT_EQ ((int) track.rows[0].chords.size(), MidiBlock::maxChords);

    const ChordTable table (track);

    for (int length = 0; length < Length::count; ++length)
    {
        const auto& events = table.getEvents (0, length);
        // For each length index the event list stays within ChordTable::maxEvents and its
        // timestamps never decrease.
        EXPECT_LE ((int) events.size(), ChordTable::maxEvents);
        EXPECT_TRUE (std::is_sorted (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.getTimeStamp() < b.getTimeStamp(); }));
    }
}
