#pragma once

#include "MidiBar.h"
#include "MidiWindow.h"

namespace Components
{
    /** The chord-row functions of the chords view, which the main window owns and calls: choosing the
        row shown, the chord-row menu (copy to and from other rows, clear, clear all, reset to the
        defaults) and entering the view. It wires the chord bar's "Chords" button and mini map to
        itself. The bar and the chord window must outlive it. Message thread. */
    class ChordRowCommands
    {
    public:
        ChordRowCommands (Local::State& state, MidiBar& bar, MidiWindow& window);
        ~ChordRowCommands();

        /** The chord bar and this window's chord editor show the row. A choice by the user with
            "UI Sync" on reaches every window through "MidiWindow" and "GoToMidi"; otherwise nothing
            is fired and this window's editor is rebuilt here. */
        void selectChordRow (int row, bool byUser);

        /** Entering the chords view: the bar, the map and this window's editor re-read the row shown. */
        void enterChordsView();

        void openChordRowMenuFromBar();
        void openChordRowMenuAtMouse (int row);

        /** The chord-row menu of a row; its actions edit by row numbers, checked again when they run. */
        juce::PopupMenu buildChordRowMenu (int row) const;
        void showChordRowMenu (int row, juce::PopupMenu::Options options);

        void copyChordRow (int from, int to);
        void clearChordRow (int row);
        void clearAllChordRows();
        void resetChordRows();

    private:
        Local::State& state;
        MidiBar& bar;
        MidiWindow& window;

        JUCE_DECLARE_NON_COPYABLE (ChordRowCommands)
    };
}
