/*
 * Prepares a top bar's tab buttons and text fields and adds them to the bar.
 */
#include "TopBarBase.h"

#include "ThemeColours.h"

namespace Components
{
    void TopBarBase::addTabButton (ZVComponent& bar, Button& button, const juce::String& text)
    {
        // Holds the bar by pointer and the text by copy, so each face reads its colour from the
        // bar's state at each paint.
        const auto painter = [text, bar = &bar] (int faceRole)
        {
            return [text, bar, faceRole] (juce::Graphics& g, Button& b)
            {
                paintTextButton (g, b, themeColour (*bar->state, faceRole), text, *bar->state);
            };
        };

        button.paintNormal = painter (13);
        button.paintHover = painter (14);
        button.paintDown = painter (15);
        bar.addAndMakeVisible (button);
    }

    void TopBarBase::addTextField (ZVComponent& bar, juce::TextEditor& field)
    {
        // Transparent background and outlines let the bar's own painting show behind the field.
        field.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        field.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        field.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
        field.setJustification (juce::Justification::centredLeft);
        bar.addAndMakeVisible (field);
    }
}
