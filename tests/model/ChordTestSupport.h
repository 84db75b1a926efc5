/*
 * Shared helpers for the chord tests. NoteEvent reduces a MIDI note message to bar time, on or
 * off, and note number, and toNoteEvents turns a juce::MidiMessageSequence into a vector of them,
 * so two builds compare with one EXPECT_EQ and print readably on failure. makeChord and fillRow
 * build chords and rows through the chord's atomic fields and setChords, heldNotes reads a chord's
 * notes back, and findUnpairedNote checks note-on and note-off pairing in an event list.
 */
#pragma once

#include <model/MidiBlock.h>

#include <array>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace zelvano::test
{
    /** A note event reduced to what the chord tests compare. */
    struct NoteEvent
    {
        double time;
        bool on;
        int note;

        /* Exact comparison, times included: two builds must place each event at the same double. */
        bool operator== (const NoteEvent& other) const
        {
            return std::tie (time, on, note) == std::tie (other.time, other.on, other.note);
        }
    };

    /* Lets gtest print a mismatching NoteEvent, for example as on 60 @4. */
    inline std::ostream& operator<< (std::ostream& out, const NoteEvent& e)
    {
        return out << (e.on ? "on " : "off ") << e.note << " @" << e.time;
    }

    /* Scans from 0 up to MidiChord::numNotes, so the held notes come out in ascending order. */
    inline std::vector<int> heldNotes (const MidiChord& chord)
    {
        std::vector<int> held;

        for (int note = 0; note < MidiChord::numNotes; ++note)
            if (chord.notes[(size_t) note].load())
                held.push_back (note);

        return held;
    }

    /* Keeps the sequence's own order; on is true only when isNoteOn is, so note-offs come out with
       on false. */
    inline std::vector<NoteEvent> toNoteEvents (const juce::MidiMessageSequence& sequence)
    {
        std::vector<NoteEvent> result;

        for (auto* holder : sequence)
            result.push_back ({ holder->message.getTimeStamp(), holder->message.isNoteOn(),
                                holder->message.getNoteNumber() });

        return result;
    }

    /** Empty when, for every note, note-ons and note-offs alternate, starting with a note-on and
        ending with a note-off; otherwise the first fault. Events in time order. */
    inline std::string findUnpairedNote (const std::vector<NoteEvent>& events)
    {
        /* One flag per note, true while a note-on is unmatched; e.note is used as an index, so it
           must be below MidiChord::numNotes. */
        std::array<bool, MidiChord::numNotes> sounding {};

        for (const auto& e : events)
        {
            auto& on = sounding[(size_t) e.note];

            /* A note-on while the note already sounds, or a note-off while it is silent, is
               reported at once; for example on 60 at 0 then on 60 at 1 gives "second note-on of 60
               at 1.000000". */
            if (e.on == on)
                return (e.on ? "second note-on of " : "note-off without note-on of ")
                         + std::to_string (e.note) + " at " + std::to_string (e.time);

            on = e.on;
        }

        /* Any note still sounding after the last event is reported by number only, lowest first. */
        for (int note = 0; note < MidiChord::numNotes; ++note)
            if (sounding[(size_t) note])
                return "note-on without note-off of " + std::to_string (note);

        return {};
    }

    inline std::unique_ptr<MidiChord> makeChord (std::initializer_list<int> notes, double pos, double length)
    {
        auto chord = MidiChord::create();

        /* Each note must be below MidiChord::numNotes; notes, pos and length are set through their
           atomic fields. */
        for (auto note : notes)
            chord->notes[(size_t) note].exchange (true);

        chord->pos.exchange (pos);
        chord->length.exchange (length);
        return chord;
    }

    /** Replaces a row's chords by single-note chords given as (note, pos, length). */
    inline void fillRow (MidiBlock& row, std::initializer_list<std::tuple<int, double, double>> chords)
    {
        MidiBlock::ChordList list;

        for (auto [note, pos, length] : chords)
            list.push_back (makeChord ({ note }, pos, length));

        row.setChords (list);
    }
}
