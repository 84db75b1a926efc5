#pragma once

#include <engine/DawInfo.h>
#include <ui/toolkit/ZVComponent.h>

namespace Components
{
    /** One chord of the row shown in the chord window: a bar in the key row of its root, from its
        first bar to the end of its last bar (or of the part), coloured by quality.

        Mouse: right button opens the cell menu, ctrl-click lengthens by a bar, shift-click shortens,
        alt-click switches major and minor, a double click deletes. Every edit rebuilds every chord
        window of the process, this cell's included, so a handler returns as soon as it has edited.
        The cell keeps only what it shows; edits name the chord by row and index, checked again when
        they run. Message thread. */
    class MidiChordComponent : public ZVComponent
    {
    public:
        struct Chord
        {
            int chordIndex = 0;
            int row = 0;
            int quality = 0;
            int root = 0;
            int startBar = 0;
            int lengthBars = 0;
            int numChordsInRow = 0;
        };

        MidiChordComponent (Local::State& state, DawInfo* dawInfo, const Chord& chord);
        ~MidiChordComponent() override;

        void subscribeToEvents() override {}

        /** Places the cell in the grid of a chord window of that size. */
        void updateBounds (int windowWidth, int windowHeight);

        /** The cell menu's items; the actions edit by row and chord index. */
        juce::PopupMenu buildMenu() const;
        void showMenu();

        bool setQuality (int quality);
        bool makeLonger();
        bool makeShorter();
        bool deleteChord();

        const Chord chord;

        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;

    private:
        DawInfo* const dawInfo;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiChordComponent)
    };
}
