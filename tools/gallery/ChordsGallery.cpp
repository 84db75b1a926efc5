#include "Gallery.h"

#include <ui/chords/ChordEdits.h>
#include <ui/chords/ChordRowCommands.h>
#include <ui/toolkit/Scale.h>
#include <ui/toolkit/ThemeColours.h>

namespace
{
    /** The chords view as the window shows it: the chord bar over the chord editor, 1150 x 180 units.
        An edited page changes the chord track and the switches for its life and puts them back after,
        so the pages drawn later see the defaults. */
    class ChordsPage : public juce::Component
    {
    public:
        ChordsPage (Local::State& s, bool edited)
            : state (s),
              savedTrack (s.copyMidiTrack()),
              savedRow (s.global->chordRowShown.load()),
              savedSend (s.global->sendMidi.load())
        {
            if (edited)
            {
                state.global->chordRowShown.store (BlockType::Verse);
                state.global->sendMidi.store (true);

                // The Verse row: its first chord split at bar 2 with an E root, made minor and the
                // second chord of the original pattern lengthened; the play position in the Verse.
                ChordEdits::placeChord (state, &dawInfo, BlockType::Verse, 64, 6);
                ChordEdits::setQuality (state, &dawInfo, BlockType::Verse, 0, 1);
                ChordEdits::makeLonger (state, &dawInfo, BlockType::Verse, 1);
                ChordEdits::setQuality (state, &dawInfo, BlockType::Verse, 3, 2);
                dawInfo.position.store (10.5);
                dawInfo.blockPosition.store (2.5);
                dawInfo.global->position.store (10.5);
            }
            else
            {
                state.global->chordRowShown.store (BlockType::Intro);
            }

            const auto s1 = Scale::of (state);
            setSize (Scale::pixels (1150.0f, s1), Scale::pixels (180.0f, s1));
            bar.setBounds (0, 0, getWidth(), Scale::pixels (40.0f, s1));
            window.setBounds (0, bar.getBottom(), getWidth(), getHeight() - bar.getBottom());
            addAndMakeVisible (bar);
            addAndMakeVisible (window);
            commands.enterChordsView();
        }

        ~ChordsPage() override
        {
            state.setMidiTrack (*savedTrack);
            state.global->chordRowShown.store (savedRow);
            state.global->sendMidi.store (savedSend);
            dawInfo.global->position.store (0.0);
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (themeColour (state, 0));
        }

    private:
        Local::State& state;
        const std::unique_ptr<MidiTrack> savedTrack;
        const int savedRow;
        const bool savedSend;
        DawInfo dawInfo;
        Components::MidiBar bar { state, &dawInfo };
        Components::MidiWindow window { state, &dawInfo };
        Components::ChordRowCommands commands { state, bar, window };
    };

    const Gallery::View chordsDefault { "ChordsView", [] (Local::State& state)
    {
        return std::make_unique<ChordsPage> (state, false);
    } };

    const Gallery::View chordsEdited { "ChordsViewEdited", [] (Local::State& state)
    {
        return std::make_unique<ChordsPage> (state, true);
    } };
}
