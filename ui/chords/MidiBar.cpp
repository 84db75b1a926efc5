/*
 * Lays out and drives the chords view's top bar. The constructor wires the SEND button's painters
 * and click, adds the "Chords" tab button, the drag button and the mini map, and names the row
 * shown. On "MidiWindow" and "Arrangement", refresh reads chordRowShown from the global state,
 * moves the map's selection there, passes it to the owner's onRowClicked as not chosen by the user
 * and renames the row. SEND flips a flag shared by all instances; dragging hands off to Exports.
 * resized places the controls left to right and centres the map in the parent bar.
 */
#include "MidiBar.h"

#include <engine/EventIds.h>
#include <ui/exports/FileDrag.h>
#include <ui/toolkit/Resources.h>
#include <ui/toolkit/ThemeColours.h>
#include <ui/toolkit/Typefaces.h>

namespace Components
{
    MidiBar::MidiBar (Local::State& instanceState, DawInfo* info)
        : ZVComponent (&instanceState),
          miniMap (instanceState, info),
          dragButton (Resources::createDragIcon()),
          dawInfo (info)
    {
        addAndMakeVisible (miniMap);

        sendButton.paintNormal = [this] (juce::Graphics& g, Button& b) { paintSendButton (g, b, false); };
        sendButton.paintHover = [this] (juce::Graphics& g, Button& b) { paintSendButton (g, b, true); };
        sendButton.paintDown = sendButton.paintHover;
        sendButton.onClick = [this] { toggleSendMidi(); };
        addAndMakeVisible (sendButton);

        addTabButton (*this, chordsButton, "Chords");

        dragButton.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        dragButton.onClick = [this] { dragChordProgression(); };
        dragButton.applyTheme (instanceState);
        addAndMakeVisible (dragButton);

        // Named before subscribing, so the bar shows a name before any event arrives.
        setRowName (state->global->chordRowShown.load());
        subscribeToEvents();
    }

    MidiBar::~MidiBar()
    {
        unsubscribeFromEvents();
    }

    void MidiBar::subscribeToEvents()
    {
        // Genre and block changes come with "Arrangement": the name and the map follow them too.
        for (const auto& id : { EventIds::midiWindow, EventIds::arrangement })
            Events::subscribe (state->global->events, id, subscriber, [this] { refresh(); });
    }

    void MidiBar::refresh()
    {
        const auto shown = state->global->chordRowShown.load();
        // An invalid row value falls back to Intro, as the chord window and the keys do.
        miniMap.selectedRow = isValidBlockType (shown) ? shown : BlockType::Intro;
        // Each outline stores whether it is selected at build time, so a new selection needs a
        // rebuild.
        miniMap.rebuildOutlines();

        // Passed as not chosen by the user, so the owner's selectChordRow fires no event of its
        // own and cannot start another round of refreshes.
        if (miniMap.onRowClicked != nullptr)
            miniMap.onRowClicked (miniMap.selectedRow, false);

        setRowName (miniMap.selectedRow);
    }

    void MidiBar::setRowName (int row)
    {
        rowName = getPartName (state->global->getGenre(), row);
        repaint();
    }

    void MidiBar::toggleSendMidi()
    {
        auto& sendMidi = state->global->sendMidi;
        auto wasOn = sendMidi.load();

        // compare_exchange_weak puts the value it found into wasOn when it fails, so the loop
        // retries with the latest value and also survives spurious failures; on exit wasOn holds
        // the value that was actually replaced.
        while (! sendMidi.compare_exchange_weak (wasOn, ! wasOn))
        {
        }

        // The acting instance also sends All Notes Off; every instance's audio loop ends the notes
        // it left sounding when it sees the switch off.
        if (wasOn && dawInfo != nullptr)
            dawInfo->allNotesOff.exchange (true);

        sendButton.repaint();
    }

    void MidiBar::dragChordProgression()
    {
        Exports::dragChordProgression (*state, *this);
    }

    void MidiBar::paintSendButton (juce::Graphics& g, Button& button, bool highlighted) const
    {
        const auto s = state->getUiScale();
        const auto theme = state->getTheme();
        const auto sending = state->global->sendMidi.load();
        const auto w = button.getWidth();
        const auto h = button.getHeight();
        // The upper half holds the label and the lower half the switch; jmin keeps half within the
        // height.
        const auto half = juce::jmin (h, (int) (h * 0.5));

        g.setColour (themeColour (theme, highlighted ? 12 : (sending ? 7 : 13)));
        g.fillRect (0, half, w, h - half);

        // Example at scale 1 with h = 24: half is 12, the knob is 12 by 12 at the right when
        // sending, and an inset of 2 leaves it 8 by 8.
        const auto knobWidth = juce::jmin (w, (int) (h * 0.5));
        const auto inset = juce::jmax (0, (int) (2.0f * s));
        auto knob = juce::Rectangle<int> (sending ? w - knobWidth : 0, half, knobWidth, h - half);
        // Each inset is capped at half the knob's side, so a tiny button never gets a rectangle of
        // negative size.
        knob = knob.reduced (juce::jmin (inset, knob.getWidth() / 2), juce::jmin (inset, knob.getHeight() / 2));

        g.setColour (themeColour (theme, highlighted || sending ? 0 : 12));
        g.fillRect (knob);

        g.setColour (themeColour (theme, 12));
        g.setFont (makeFont (robotoRegular(), 11.0f));
        // The label keeps its fixed height at every scale; squeeze it rather than cut it at S.
        g.drawFittedText ("SEND", 0, 0, w, half, juce::Justification::centred, 1, 0.6f);
    }

    void MidiBar::paint (juce::Graphics& g)
    {
        const auto s = state->getUiScale();
        // The name is right-aligned to end 8 scaled pixels left of the mini map.
        const auto right = (int) ((float) miniMap.getX() - 8.0f * s);

        // Nothing is drawn when the map leaves no room on its left or there is no name.
        if (right <= 0 || rowName.isEmpty())
            return;

        g.setColour (themeColour (*state, 3));
        g.setFont (makeFont (robotoBold(), 16.0f * s));
        g.drawText (rowName, 0, 0, right, getHeight(), juce::Justification::centredRight, true);
    }

    void MidiBar::resized()
    {
        const auto s = state->getUiScale();
        const auto w = getWidth();
        const auto h = getHeight();
        // c is the side of each control; at scale 1.5 it is 36 and the gap is 12.
        const auto c = (int) (24.0f * s);
        const auto gap = (int) (8.0f * s);
        const auto y = (h - c) / 2;

        sendButton.setBounds (0, y, juce::jmin (w, c), c);

        auto x = sendButton.getRight() + gap;
        // The "Chords" button is two and a half controls wide, cut to what is left of the width
        // and never negative.
        chordsButton.setBounds (x, y, juce::jmin (juce::jmax (0, w - x), (int) (2.5f * (float) c)), c);

        x = chordsButton.getRight() + gap;
        dragButton.setBounds (x, y, juce::jmin (juce::jmax (0, w - x), c), c);
        dragButton.applyTheme (*state);

        // Centred in the top bar that holds this bar, so it stays put whichever bar is shown.
        const auto* parent = getParentComponent();
        const auto outerWidth = parent != nullptr ? parent->getWidth() : w;
        const auto outerHeight = parent != nullptr ? parent->getHeight() : h;
        // Example at scale 1: 16 + 22 * 24 = 544 pixels wide.
        const auto mapWidth = (int) (16.0f * s + 22.0f * (float) c);
        miniMap.setBounds ((outerWidth - mapWidth) / 2, (outerHeight - c) / 2, mapWidth, c);
        // Rebuilt here too, because setBounds calls the map's resized only when its size changes,
        // not when it only moves.
        miniMap.rebuildOutlines();
    }
}
