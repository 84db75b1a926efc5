/*
 * Restyles a bar's text field from the instance's scale and theme, then resets its text and caret.
 */
#include "TextField.h"

#include "Scale.h"
#include "ThemeColours.h"
#include "Typefaces.h"

namespace Components
{
    void styleTextField (juce::TextEditor& field, const Local::State& state, const juce::String& text)
    {
        // Read before clear() empties the field, so "@!" can put the shown text back.
        const auto kept = field.getText();
        field.clear();

        if (field.getTopIndent() != 0)
            field.setIndents (field.getLeftIndent(), 0);

        field.applyFontToAllText (makeFont (robotoRegular(), Scale::units (16.0f, Scale::of (state))));
        field.setJustification (juce::Justification::centredLeft);
        field.setColour (juce::TextEditor::textColourId, themeColour (state, 0));
        // Passing false sends no change message to the field's listeners.
        field.setText (text == "@!" ? kept : text, false);

        // Moves the caret a page up and then to the line's start without selecting, so a long text
        // shows from its beginning.
        field.pageUp (false);
        field.moveCaretToStartOfLine (false);
    }
}
