#pragma once

#include "ZVComponent.h"

#include <array>

namespace Components
{
    /** An overlay over the whole window with four short help texts about editing, side by side in
        four boxes. The editor creates it hidden; any press on it hides it again. Message thread only.
    */
    class EditWindow : public ZVComponent
    {
    public:
        explicit EditWindow (Local::State*);
        ~EditWindow() override;

        static constexpr int numTexts = 4;

        juce::TextEditor& getHelpField (int index)     { return fields[(size_t) index]; }

        void subscribeToEvents() override {}
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        std::array<juce::TextEditor, numTexts> fields;
        const std::array<juce::String, numTexts> texts;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditWindow)
    };
}
