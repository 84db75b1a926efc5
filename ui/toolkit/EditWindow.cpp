/*
 * An overlay with four read-only help texts, each in a box, laid side by side; any press on it
 * hides it. The fields let presses pass through to the overlay's mouseDown. resized() reloads each
 * text with the current scale's font and theme colour, then lays the boxes out. paint() draws each
 * box's fill and outline behind its field.
 */
#include "EditWindow.h"

#include "ThemeColours.h"
#include "Typefaces.h"

namespace Components
{
    EditWindow::EditWindow (Local::State* s)
        : ZVComponent (s),
          texts { "Switch wether this track should send MIDI and edit global chords for the entire project.",
                  "Set muting by left clicking on the white shapes.",
                  "Right Click anywhere on a part to edit the individual part.",
                  "Left click on the orange boxes to edit length for the selected part type." }
    {
        const juce::Colour transparent { 0x00000000 };

        // The transparent backgrounds and outlines let the box fill and border drawn by paint()
        // show through.
        for (auto& field : fields)
        {
            field.setReadOnly (true);
            field.setMultiLine (true, true);
            field.setJustification (juce::Justification::centred);
            field.setColour (juce::TextEditor::backgroundColourId, transparent);
            field.setColour (juce::TextEditor::outlineColourId, transparent);
            field.setColour (juce::TextEditor::focusedOutlineColourId, transparent);

            // A press anywhere hides the overlay, on the texts too.
            field.setInterceptsMouseClicks (false, false);
            addAndMakeVisible (field);
        }

        subscribeToEvents();
    }

    EditWindow::~EditWindow()
    {
        unsubscribeFromEvents();
    }

    void EditWindow::mouseDown (const juce::MouseEvent&)
    {
        setVisible (false);
    }

    void EditWindow::paint (juce::Graphics& g)
    {
        for (auto& field : fields)
        {
            g.setColour (themeColour (*state, 21));
            g.fillRect (field.getBounds());
            g.setColour (themeColour (*state, 4));
            g.drawRect (field.getBounds(), 1);
        }
    }

    void EditWindow::resized()
    {
        const auto s = state->getUiScale();

        for (size_t i = 0; i < fields.size(); ++i)
        {
            auto& field = fields[i];
            // The text is cleared and set again after the font and colour, so the new text takes
            // both; this runs on every resize, so scale and theme changes show.
            field.clear();
            field.setFont (makeFont (robotoRegular(), 16.0f * s));
            field.setColour (juce::TextEditor::textColourId, themeColour (*state, 4));
            field.applyColourToAllText (themeColour (*state, 4));
            field.setText (texts[i], false);
        }

        // The margins are 60 x 35 scaled. The inner width is split into four quarter columns, and
        // each box, 250 x 65 scaled, is centred in its column and vertically.
        const auto mx = (int) (60.0f * s);
        const auto my = (int) (35.0f * s);
        const auto innerWidth = juce::jmax (0, getWidth() - 2 * mx);
        const auto innerHeight = juce::jmax (0, getHeight() - 2 * my);

        const auto q = (int) ((float) innerWidth * 0.25f);
        const auto bw = (int) (250.0f * s);
        const auto bh = (int) (65.0f * s);
        const auto y = my + (innerHeight - bh) / 2;

        auto left = mx;
        auto remaining = innerWidth;

        for (auto& field : fields)
        {
            // With an inner width of 1000 at a scale of 1, q is 250, so each box exactly fills its
            // column, and left steps 60, 310, 560, 810.
            const auto column = juce::jmin (remaining, q);
            field.setBounds (left + (column - bw) / 2, y, bw, bh);
            left += column;
            remaining -= column;
        }
    }
}
