#pragma once

#include <engine/LocalState.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace Components
{
    /** Gives a bar's text field the window's font, colour and placement, and sets its text without
        telling its listeners. The text "@!" keeps what the field shows (a restyle after a change of
        scale or theme). The caret goes to the start, so the beginning of a long text is in view. */
    void styleTextField (juce::TextEditor& field, const Local::State& state, const juce::String& text);
}
