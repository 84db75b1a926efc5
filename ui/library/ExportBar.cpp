/*
 * Builds and lays out the share view's top bar. The constructor adds the three tab buttons and
 * both text fields, makes the key field read-only and single-line, and limits the comment field to
 * maxCommentLength characters of the name alphabet. Only Copy is wired here; the other actions are
 * set from outside. paint fills the two field rectangles with a theme colour, and resized places
 * everything by the UI scale.
 */
#include "ExportBar.h"

#include <model/Vocabulary.h>
#include <ui/toolkit/Services.h>
#include <ui/toolkit/TextField.h>
#include <ui/toolkit/ThemeColours.h>

namespace Components
{
    ExportBar::ExportBar (Local::State* instanceState, ConfirmationWindow* confirmation, DawInfo* info)
        : ZVComponent (instanceState),
          confirmationWindow (confirmation),
          dawInfo (info)
    {
        addTabButton (*this, homeButton, "Home");
        addTabButton (*this, copyButton, "Copy");
        addTabButton (*this, saveImageButton, "Save Image");
        addTextField (*this, keyField);
        addTextField (*this, commentField);

        keyField.setReadOnly (true);
        keyField.setMultiLine (false);
        commentField.setMultiLine (false);

        // From the first keystroke, not only after the first layout.
        commentField.setInputRestrictions (maxCommentLength, nameAlphabet);
        commentField.setTextToShowWhenEmpty ("YOUR NAME OR COMMENT HERE", themeColour (*state, 0));

        copyButton.onClick = [this] { copyKey(); };

        subscribeToEvents();
    }

    ExportBar::~ExportBar()
    {
        unsubscribeFromEvents();
    }

    void ExportBar::copyKey()
    {
        // Trimmed, so spaces around the key never reach the clipboard.
        Services::get().copyTextToClipboard (keyField.getText().trim());
    }

    void ExportBar::paint (juce::Graphics& g)
    {
        // Only the rectangles of the two fields are filled here, behind the editors.
        g.setColour (themeColour (*state, 12));
        g.fillRect (commentField.getBounds());
        g.fillRect (keyField.getBounds());
    }

    void ExportBar::resized()
    {
        const auto s = state->getUiScale();
        const auto c = (int) (24.0f * s);
        const auto g = (int) (8.0f * s);
        const auto t = (int) ((float) c * 2.5f);
        const auto y = (getHeight() - c) / 2;

        // r is the room left, measured from the left edge. At scale 1 and width 1000: c is 24, g
        // is 8, t is 60, and r starts at 992. Home gets 53 pixels, from 939 to 992, and r drops to
        // 931 after the gap.
        auto r = getWidth() - juce::jmin (getWidth(), g);

        auto w = juce::jmin (r, (int) ((float) t * 0.75f + 8.0f * s));
        homeButton.setBounds (r - w, y, w, c);
        r -= w;
        r -= juce::jmin (r, g);

        const auto commentWidth = 10 * c;
        const auto commentUsed = juce::jmin (r, commentWidth);
        // A field wider than the room keeps its full width and is shifted left by half the
        // shortfall, so it is cut evenly on both sides; with room to spare it starts at 0.
        commentField.setBounds ((commentUsed - commentWidth) / 2, y, commentWidth, c);
        r -= commentUsed;

        const auto gap = juce::jmin (r, (int) (16.0f * s));
        r -= gap;
        const auto x = commentUsed + gap;

        const auto keyWidth = 12 * c;
        keyField.setBounds (x + (juce::jmin (r, keyWidth) - keyWidth) / 2, y, keyWidth, c);

        // d is the key field's right edge plus 8 scaled pixels. In the 1000-pixel example the key
        // spans 256 to 544, d is 552 and r becomes 675 - 296 = 379, never less than zero.
        const auto d = (int) ((float) keyField.getRight() + 8.0f * s);
        r = juce::jmax (0, r - (d - x));

        w = juce::jmin (r, (int) ((float) t * 0.75f));
        copyButton.setBounds (d, y, w, c);
        r -= w;

        r -= juce::jmin (r, g);
        w = juce::jmin (r, (int) ((float) t * 1.5f));
        // Save Image is right-aligned in what is left after Copy and a gap. In the example Copy
        // spans 552 to 597 and Save Image spans 833 to 923, 16 pixels short of Home.
        saveImageButton.setBounds (d + copyButton.getWidth() + r - w, y, w, c);

        // Styling runs on each layout because it takes the current state and scale; the
        // empty-field hint is set again afterwards with the theme's current colour.
        styleTextField (keyField, *state, "@!");
        styleTextField (commentField, *state, "@!");
        commentField.setTextToShowWhenEmpty ("YOUR NAME OR COMMENT HERE", themeColour (*state, 0));
    }
}
