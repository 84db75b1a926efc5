#pragma once

#include "UiFixture.h"

#include <engine/DawInfo.h>
#include <engine/EventIds.h>
#include <ui/chords/ChordGrid.h>

#include <algorithm>
#include <vector>

/** Two instances of one process, the play values of the first, and helpers to set and read chord
    rows and to see what each instance's audio loop builds from them. */
class ChordsTest : public UiTest
{
protected:
    struct Chord
    {
        double pos;
        double length;
        std::vector<int> notes;

        bool operator== (const Chord& other) const
        {
            return pos == other.pos && length == other.length && notes == other.notes;
        }
    };

    ChordsTest()
    {
        // The settings file outlives a test: every test starts from the same scale and row.
        state.setUiScale (1.0f);
        state.global->chordRowShown.store (BlockType::Intro);
    }

    /** Replaces a row in every instance, as an edit would. */
    void setRow (int type, const std::vector<Chord>& chords)
    {
        auto track = state.copyMidiTrack();
        MidiBlock::ChordList list;

        for (const auto& wanted : chords)
        {
            auto chord = MidiChord::create();

            for (auto note : wanted.notes)
                chord->notes[(size_t) note].store (true);

            chord->pos.store (wanted.pos);
            chord->length.store (wanted.length);
            list.push_back (std::move (chord));
        }

        track->rows[(size_t) type].setChords (list);
        state.setMidiTrack (*track);
        state.copyMidiTrackToAllTracks();
    }

    static std::vector<Chord> rowOf (Local::State& instance, int type)
    {
        std::vector<Chord> result;

        for (const auto& chord : instance.getMidiTrack().rows[(size_t) type].chords)
        {
            Chord found { chord->pos.load(), chord->length.load(), {} };

            for (int note = 0; note < MidiChord::numNotes; ++note)
                if (chord->notes[(size_t) note].load())
                    found.notes.push_back (note);

            result.push_back (found);
        }

        return result;
    }

    /** (bar from the block's start, note) of the note-ons that an instance's audio loop builds for a
        block, up to a bar. */
    static std::vector<std::pair<double, int>> builtNoteOns (Local::State& instance, int blockIndex, double untilBar)
    {
        const auto snapshot = instance.global->arrangement.getSnapshot();
        const auto& sequence = instance.getMidiTrack().buildSequence (snapshot);
        const auto start = (double) snapshot.getBlockStart (blockIndex);

        std::vector<std::pair<double, int>> result;

        for (const auto* event : sequence)
        {
            const auto time = event->message.getTimeStamp() - start;

            if (event->message.isNoteOn() && time >= 0.0 && time < untilBar)
                result.emplace_back (time, event->message.getNoteNumber());
        }

        return result;
    }

    /** The note-ons the row's chords should give in the first pass of their pattern. */
    static std::vector<std::pair<double, int>> expectedNoteOns (const std::vector<Chord>& chords, double untilBar)
    {
        std::vector<std::pair<double, int>> result;

        for (const auto& chord : chords)
            if (chord.pos < untilBar)
                for (auto note : chord.notes)
                    result.emplace_back (chord.pos, note);

        std::stable_sort (result.begin(), result.end(),
                          [] (const auto& a, const auto& b) { return a.first < b.first; });
        return result;
    }

    /** Both instances hold the row, and both audio loops play it in the first block of its type. */
    void expectEveryInstancePlays (int type, const std::vector<Chord>& expected)
    {
        EXPECT_EQ (rowOf (state, type), expected);
        EXPECT_EQ (rowOf (other, type), expected);

        const auto snapshot = state.global->arrangement.getSnapshot();
        const auto block = (int) (std::find (snapshot.blocks.begin(), snapshot.blocks.end(), type) - snapshot.blocks.begin());

        if (block >= (int) snapshot.blocks.size() || expected.empty())
            return;

        const auto span = expected.back().pos + expected.back().length;
        const auto until = std::min (span, (double) snapshot.getBlockBars (block));
        const auto wanted = expectedNoteOns (expected, until);

        EXPECT_EQ (builtNoteOns (state, block, until), wanted);
        EXPECT_EQ (builtNoteOns (other, block, until), wanted);
    }

    void setPartLength (int type, int lengthIndex)
    {
        state.global->arrangement.setLength (type, lengthIndex);
        Events::fire (state.global->events, EventIds::arrangement);
    }

    /** A mouse event on a component at a point of its own, with modifiers and a click count. */
    static juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                                     juce::ModifierKeys mods = {}, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &component, &component, now, position, now, clicks, false);
    }

    static juce::ModifierKeys withButton (int keys, int button = juce::ModifierKeys::leftButtonModifier)
    {
        return juce::ModifierKeys (keys | button);
    }

    Local::State other;
    DawInfo dawInfo;
    DawInfo otherDawInfo;
};
