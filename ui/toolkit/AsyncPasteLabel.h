#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Components
{
    /** A label whose editor pastes as the window's text fields do (AsyncPasteTextEditor): the
        framework's label editor waits for the clipboard's owner on the message thread.
        Message thread only. */
    class AsyncPasteLabel : public juce::Label
    {
    public:
        AsyncPasteLabel() = default;

    protected:
        juce::TextEditor* createEditorComponent() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AsyncPasteLabel)
    };
}
