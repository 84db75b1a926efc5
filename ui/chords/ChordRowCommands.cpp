/*
 * Connects the chord bar's button and mini map to row selection and to the row menu. The
 * constructor installs three callbacks and the destructor clears them, so the bar never calls into
 * a destroyed object. A row click stores the shown row, then either fires the window events or
 * rebuilds the chord window's cells. Each menu item captures the instance state and the row by
 * value and runs one ChordEdits function when chosen. The forwarding methods at the end call the
 * same edits directly.
 */
#include "ChordRowCommands.h"

#include "ChordEdits.h"

#include <engine/EventIds.h>
#include <ui/toolkit/Menus.h>

namespace Components
{
    ChordRowCommands::ChordRowCommands (Local::State& instanceState, MidiBar& chordBar, MidiWindow& chordWindow)
        : state (instanceState),
          bar (chordBar),
          window (chordWindow)
    {
        bar.chordsButton.onClick = [this] { openChordRowMenuFromBar(); };
        bar.miniMap.onRowClicked = [this] (int row, bool byUser) { selectChordRow (row, byUser); };
        bar.miniMap.onRowMenu = [this] (int row) { openChordRowMenuAtMouse (row); };
    }

    ChordRowCommands::~ChordRowCommands()
    {
        bar.chordsButton.onClick = nullptr;
        bar.miniMap.onRowClicked = nullptr;
        bar.miniMap.onRowMenu = nullptr;
    }

    void ChordRowCommands::selectChordRow (int row, bool byUser)
    {
        // An invalid row changes neither the bar's name nor the stored row.
        if (! isValidBlockType (row))
            return;

        bar.setRowName (row);
        state.global->chordRowShown.store (row);

        // A user's click with GUI sync on fires the MIDI window and go-to events rather than
        // rebuilding the cells here.
        if (byUser && state.getGuiSync())
        {
            Events::fire (state.global->events, EventIds::midiWindow);
            Events::fire (state.global->events, EventIds::goToMidi);
            return;
        }

        // Nothing is fired: the editor must not go on editing the row it showed before.
        window.rebuildCells();
    }

    void ChordRowCommands::enterChordsView()
    {
        bar.refresh();
    }

    void ChordRowCommands::openChordRowMenuFromBar()
    {
        // Item height follows the UI scale, and the menu opens at the Chords button.
        const auto options = juce::PopupMenu::Options()
                                 .withStandardItemHeight ((int) (20.0f * state.getUiScale()))
                                 .withTargetComponent (&bar.chordsButton);

        // The menu acts on the row currently shown.
        showChordRowMenu (state.global->chordRowShown.load(), options);
    }

    void ChordRowCommands::openChordRowMenuAtMouse (int row)
    {
        const auto options = Components::besideThePress (juce::Desktop::getMousePosition())
                                 .withStandardItemHeight ((int) (20.0f * state.getUiScale()));

        showChordRowMenu (row, options);
    }

    juce::PopupMenu ChordRowCommands::buildChordRowMenu (int row) const
    {
        // The items run after this call returns, so they capture a pointer to the state and the
        // row by value rather than this object.
        auto* instance = &state;
        const auto genre = state.global->getGenre();

        juce::PopupMenu copyTo;
        addMenuItem (copyTo, "All", true, [=] { ChordEdits::copyRowToAll (*instance, row); }, {});
        copyTo.addSeparator();

        juce::PopupMenu copyFrom;

        for (int other = 0; other < BlockType::count; ++other)
        {
            if (other == row)
                continue;

            const auto name = getPartName (genre, other);
            // Each other row appears once in each submenu: Copy To overwrites it from this row,
            // and Copy From overwrites this row from it.
            addMenuItem (copyTo, name, true, [=] { ChordEdits::copyRow (*instance, row, other); }, {});
            addMenuItem (copyFrom, name, true, [=] { ChordEdits::copyRow (*instance, other, row); }, {});
        }

        juce::PopupMenu menu;
        menu.addSubMenu ("Copy To", copyTo);
        menu.addSubMenu ("Copy From", copyFrom);
        addMenuItem (menu, "Clear", true, [=] { ChordEdits::clearRow (*instance, row); }, {});
        addMenuItem (menu, "Clear All", true, [=] { ChordEdits::clearAllRows (*instance); }, {});
        menu.addSeparator();
        addMenuItem (menu, "Reset to Default", true, [=] { ChordEdits::resetToDefault (*instance); }, {});
        return menu;
    }

    void ChordRowCommands::showChordRowMenu (int row, juce::PopupMenu::Options options)
    {
        if (! isValidBlockType (row))
            return;

        // A safe pointer, because the button may be gone by the time the menu's callback runs.
        const juce::Component::SafePointer<Button> button (&bar.chordsButton);

        // Chosen or not, the "Chords" button is let go when the menu closes.
        Components::showMenu (buildChordRowMenu (row), bar, state, options, [button] (int)
        {
            if (button != nullptr)
            {
                button->state = Button::normal;
                button->repaint();
            }
        });
    }

    // The same edits as the menu items, for callers that don't go through a menu.
    void ChordRowCommands::copyChordRow (int from, int to)
    {
        ChordEdits::copyRow (state, from, to);
    }

    void ChordRowCommands::clearChordRow (int row)
    {
        ChordEdits::clearRow (state, row);
    }

    void ChordRowCommands::clearAllChordRows()
    {
        ChordEdits::clearAllRows (state);
    }

    void ChordRowCommands::resetChordRows()
    {
        ChordEdits::resetToDefault (state);
    }
}
