/*
 * Draws one key row of the chord grid and turns clicks on it into (note, bar) calls. The
 * constructor fixes the note's name and whether it is sharp; refresh reads the row shown from the
 * global state and asks ChordEdits for that part's bar count, and both subscribed events lead back
 * to refresh. paint and hitTest both measure from getGridStart and getPartEnd, so the shaded area
 * and the area that lets clicks through stay the same. mouseDown turns the click's x into a bar
 * and hands it, with the note, to onClick, which the chord window sets.
 */
#include "KeyComponent.h"

#include "ChordEdits.h"
#include "ChordGrid.h"

#include <engine/EventIds.h>
#include <ui/toolkit/ThemeColours.h>
#include <ui/toolkit/Typefaces.h>

namespace Components
{
    KeyComponent::KeyComponent (Local::State& instanceState, int noteNumber)
        : ZVComponent (&instanceState),
          note (noteNumber),
          keyName (getNoteName (noteNumber)),
          isSharp (keyName.contains ("#"))
    {
        // Refreshed before subscribing, so the first paint uses the current part's length rather
        // than the default of 32 bars.
        refresh();
        subscribeToEvents();
    }

    KeyComponent::~KeyComponent()
    {
        unsubscribeFromEvents();
    }

    void KeyComponent::subscribeToEvents()
    {
        // A length change fires only "Arrangement": the part's end must follow it too.
        for (const auto& id : { EventIds::midiWindow, EventIds::arrangement })
            Events::subscribe (state->global->events, id, subscriber, [this] { refresh(); });
    }

    void KeyComponent::refresh()
    {
        const auto row = state->global->chordRowShown.load();
        // An invalid row value falls back to Intro, the same fallback the chord bar and the chord
        // window use, so all three measure the same part.
        const auto bars = ChordEdits::getPartBars (*state, isValidBlockType (row) ? row : BlockType::Intro);

        // Every "MidiWindow" event calls this, so the key repaints only when the bar count really
        // changed.
        if (bars != partBars)
        {
            partBars = bars;
            repaint();
        }
    }

    float KeyComponent::getGridStart() const
    {
        return ChordGrid::getGridStart (state->getUiScale());
    }

    int KeyComponent::getPartEnd() const
    {
        // Example: a grid start of 40, a bar width of 10 and 8 part bars put the end at 40 + 10 *
        // 8 = 120 before toPixel turns it into a pixel.
        return ChordGrid::toPixel (getGridStart() + ChordGrid::getBarWidth (getWidth()) * partBars);
    }

    void KeyComponent::paint (juce::Graphics& g)
    {
        const auto s = state->getUiScale();
        const auto theme = state->getTheme();
        const auto w = getWidth();
        const auto h = getHeight();
        const auto x0 = getGridStart();
        const auto barWidth = ChordGrid::getBarWidth (w);
        // Sharp and natural keys swap the same two roles between background and text.
        const auto own = themeColour (theme, isSharp ? 24 : 23);
        const auto other = themeColour (theme, isSharp ? 23 : 24);

        g.fillAll (own);
        g.setColour (other);
        g.setFont (makeFont (robotoRegular(), 11.0f * s));
        g.drawText (" " + keyName, getLocalBounds(), juce::Justification::centredLeft, true);

        const auto line = themeColour (theme, 2);
        // The shade is the line colour at a quarter of its alpha, kept within 0..255.
        const auto shade = line.withAlpha ((juce::uint8) juce::jmin (255, (int) (line.getAlpha() * 0.25f)));
        const auto partEnd = getPartEnd();

        g.setColour (shade);
        g.fillRect (0, 0, (int) x0, h);
        // jmax keeps the width at zero when the part's end lies past the key's right edge.
        g.fillRect (partEnd, 0, juce::jmax (0, w - partEnd), h);

        // Bar 0 is the grid start itself, drawn after this loop; every fourth line is drawn
        // thicker.
        for (int bar = 1; bar < ChordGrid::numBars; ++bar)
        {
            const auto x = ChordGrid::toPixel (x0 + bar * barWidth);

            if (bar % 4 == 0)
                g.drawLine ((float) x, 0.0f, (float) x, (float) h, 3.0f * s);
            else
                g.fillRect (x, 0, 1, h);
        }

        if (keyName == "F")
            g.fillRect (0, h - 1, w, 1);

        g.setColour (themeColour (theme, 0));
        g.drawLine ((float) (int) x0, 0.0f, (float) (int) x0, (float) h, 3.0f * s);
        g.fillRect (partEnd, 0, juce::jmax (0, w - partEnd), h);
    }

    bool KeyComponent::hitTest (int x, int)
    {
        // The name column and the bars past the part's end let clicks through.
        return getGridStart() <= (float) x && x < getPartEnd();
    }

    void KeyComponent::mouseDown (const juce::MouseEvent& e)
    {
        if (state->isMenuOpen() || onClick == nullptr)
            return;

        const auto barWidth = ChordGrid::getBarWidth (getWidth());

        // Written as a negated comparison so a zero, negative or NaN bar width all stop here
        // before the division.
        if (! (barWidth > 0.0))
            return;

        // The offset from the grid start, in bars, becomes a whole bar, with numBars passed as the
        // limit.
        const auto bar = ChordGrid::toWholeBars ((e.position.x - getGridStart()) / barWidth, ChordGrid::numBars);
        onClick (note, bar);
    }
}
