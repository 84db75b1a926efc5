#pragma once

#include "MiniMap.h"

#include <engine/DawInfo.h>
#include <ui/toolkit/Button.h>
#include <ui/toolkit/TopBarBase.h>

namespace Components
{
    /** The top bar of the chords view: the SEND switch (chord MIDI to the host for every instance),
        the "Chords" button for the chord-row menu, the drag button for the chord progression as a
        MIDI file, the name of the row being edited and the mini map.

        Its owner (ChordRowCommands for the main window) sets the "Chords" click and the mini map's
        callbacks. It re-reads the row shown on "MidiWindow" and "Arrangement". Message thread. */
    class MidiBar : public TopBarBase,
                    public ZVComponent
    {
    public:
        MidiBar (Local::State& state, DawInfo* dawInfo);
        ~MidiBar() override;

        void subscribeToEvents() override;

        /** The mini map takes the row shown, hands it to onRowClicked (not by the user) and the bar
            names it. */
        void refresh();

        /** Names a row for the current genre and repaints. */
        void setRowName (int row);
        const juce::String& getRowName() const noexcept     { return rowName; }

        /** SEND: every instance's sending is switched; switching off asks this instance's audio loop
            for All Notes Off. */
        void toggleSendMidi();

        /** Writes the chord progression of this instance's track along the current arrangement into
            the product folder and drags it out. */
        void dragChordProgression();

        /** The SEND switch's face: the lower half lit when sending, a knob at the right (on) or left. */
        void paintSendButton (juce::Graphics&, Button&, bool highlighted) const;

        MiniMap miniMap;
        Button sendButton;
        Button chordsButton;
        SVGButton dragButton;

        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        juce::String rowName;
        DawInfo* const dawInfo;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiBar)
    };
}
