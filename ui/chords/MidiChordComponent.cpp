/*
 * Shows one chord of the row shown as a cell and turns mouse actions and menu items into
 * ChordEdits calls. The cell keeps a fixed Chord copy made by the chord window; updateBounds
 * places it from the ChordGrid measures of the window's size. Every edit names the chord by row
 * and index and goes through ChordEdits, and the chord window then makes all its cells anew, so a
 * handler must not touch the cell after editing. The cell subscribes to no event of its own.
 */
#include "MidiChordComponent.h"

#include "ChordEdits.h"
#include "ChordGrid.h"

#include <ui/toolkit/Icons.h>
#include <ui/toolkit/Menus.h>
#include <ui/toolkit/ThemeColours.h>

namespace Components
{
    MidiChordComponent::MidiChordComponent (Local::State& instanceState, DawInfo* info, const Chord& shown)
        : ZVComponent (&instanceState),
          chord (shown),
          dawInfo (info)
    {
        setMouseCursor (juce::MouseCursor::NormalCursor);
        subscribeToEvents();
    }

    MidiChordComponent::~MidiChordComponent()
    {
        unsubscribeFromEvents();
    }

    void MidiChordComponent::updateBounds (int windowWidth, int windowHeight)
    {
        const auto barWidth = ChordGrid::getBarWidth (windowWidth);
        const auto x0 = (double) ChordGrid::getGridStart (state->getUiScale());
        // Example: a window 480 high gives a lead of 20; with a grid start of 40, bar width 30,
        // start bar 2 and 3 bars, x = 60 + 40 - 20 = 80 and the width is round(90 + 20) = 110.
        const auto lead = windowHeight / 24.0;
        const auto rowSpan = ChordGrid::getKeyRowSpan (ChordGrid::getKeyRow (chord.root), windowHeight);

        // A cell reaches from a 24th of the window's height before its first bar to the end of its last.
        const auto x = ChordGrid::toPixel (chord.startBar * barWidth + x0 - lead);
        const auto width = ChordGrid::toPixel (std::round (chord.lengthBars * barWidth + lead));

        // jmax keeps the width at zero for a cell that would come out negative.
        setBounds (x, rowSpan.getStart(), juce::jmax (0, width), rowSpan.getLength());
    }

    juce::PopupMenu MidiChordComponent::buildMenu() const
    {
        // Values, not this cell: the cell is gone by the time an edit has run.
        auto* instance = state;
        auto* info = dawInfo;
        const auto row = chord.row;
        const auto index = chord.chordIndex;
        const auto clickHint = [] (const juce::String& key) { return key + " Click"; };

        juce::PopupMenu menu;

        // Quality 0 is major and 1 minor, as the items' actions show; a chord of any other quality
        // gets both items.
        if (chord.quality != 0)
            addMenuItem (menu, "Make Major", true,
                         [=] { ChordEdits::setQuality (*instance, info, row, index, 0); }, clickHint (altHint));

        if (chord.quality != 1)
            addMenuItem (menu, "Make Minor", true,
                         [=] { ChordEdits::setQuality (*instance, info, row, index, 1); }, clickHint (altHint));

        menu.addSeparator();
        // Shorter is offered only above one bar and longer only below the grid's bar count;
        // ChordEdits checks the chord again when the item runs.
        addMenuItem (menu, "Make Shorter", chord.lengthBars > 1,
                     [=] { ChordEdits::makeShorter (*instance, info, row, index); }, "Shift Click");
        addMenuItem (menu, "Make Longer", chord.lengthBars < ChordGrid::numBars,
                     [=] { ChordEdits::makeLonger (*instance, info, row, index); }, clickHint (ctrlHint));

        menu.addSeparator();
        // Delete is offered only when the row holds at least two chords, counting chords past the
        // part's end that have no cell.
        addMenuItem (menu, "Delete", chord.numChordsInRow >= 2,
                     [=] { ChordEdits::deleteChord (*instance, info, row, index); }, "Double Click");

        menu.addSeparator();
        // Cancel only closes the menu.
        addMenuItem (menu, "Cancel", true, [] {}, {});
        return menu;
    }

    void MidiChordComponent::showMenu()
    {
        // Item height follows the UI scale: 20 pixels at scale 1.
        const auto options = juce::PopupMenu::Options()
                                 .withStandardItemHeight ((int) (20.0f * state->getUiScale()))
                                 .withTargetComponent (this);

        Components::showMenu (buildMenu(), *this, *state, options);
    }

    bool MidiChordComponent::setQuality (int quality)
    {
        return ChordEdits::setQuality (*state, dawInfo, chord.row, chord.chordIndex, quality);
    }

    bool MidiChordComponent::makeLonger()
    {
        return ChordEdits::makeLonger (*state, dawInfo, chord.row, chord.chordIndex);
    }

    bool MidiChordComponent::makeShorter()
    {
        return ChordEdits::makeShorter (*state, dawInfo, chord.row, chord.chordIndex);
    }

    bool MidiChordComponent::deleteChord()
    {
        return ChordEdits::deleteChord (*state, dawInfo, chord.row, chord.chordIndex);
    }

    void MidiChordComponent::paint (juce::Graphics& g)
    {
        const auto w = (float) getWidth();
        const auto h = (float) getHeight();
        // Major and minor have their own colour roles; any other quality falls back to role 0.
        const auto role = chord.quality == 0 ? 27 : (chord.quality == 1 ? 28 : 0);

        g.setColour (themeColour (*state, role));

        // A circle as wide as the cell is high sits at the left, and a bar of half the height runs
        // from its centre to the right end; jmin keeps the start inside a very narrow cell.
        const auto barLeft = juce::jmin (w, h * 0.5f);
        g.fillRect (juce::Rectangle<float> (barLeft, h * 0.25f, juce::jmax (0.0f, w - barLeft), h * 0.5f));
        g.fillEllipse (0.0f, 0.0f, h, h);
    }

    void MidiChordComponent::mouseDown (const juce::MouseEvent& e)
    {
        // Each edit deletes this cell: nothing may follow it here.
        if (e.mods.isRightButtonDown())
            showMenu();
        else if (e.mods.isCtrlDown())
            makeLonger();
        else if (e.mods.isShiftDown())
            makeShorter();
        else if (e.mods.isAltDown())
            setQuality (1 - chord.quality);
    }

    void MidiChordComponent::mouseDoubleClick (const juce::MouseEvent& e)
    {
        // A double click with shift or ctrl held is not a delete, since those keys already mean a
        // length change.
        if (! e.mods.isShiftDown() && ! e.mods.isCtrlDown())
            deleteChord();
    }
}
