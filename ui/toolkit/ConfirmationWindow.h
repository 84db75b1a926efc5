#pragma once

#include "AsyncPasteTextEditor.h"
#include "Button.h"
#include "ZVComponent.h"

#include <functional>

namespace Components
{
    /** The window's one modal question: a box in the middle of the window with a message, an
        optional one-line input field, "Cancel" and "Confirm".

        The editor owns one, gives it its whole area and the box size, and hands it to the bars. Each
        asking view sets onResult, allowedCharacters and the input field's visibility anew; a
        question replaced by another is never answered. Message thread only.
    */
    class ConfirmationWindow : public ZVComponent,
                               private juce::TextEditor::Listener,
                               private juce::TextEditor::InputFilter,
                               private juce::ComponentListener
    {
    public:
        explicit ConfirmationWindow (Local::State*);
        ~ConfirmationWindow() override;

        /** Lays the box out, shows the message, clears the input field and shows the overlay. */
        void show (const juce::String& message);

        /** The box's size; the layout centres it in the overlay. */
        void setBoxSize (int width, int height);
        juce::Rectangle<int> getBox() const noexcept     { return box; }

        /** Hides the overlay, then answers with the input field's text. */
        void confirm();

        /** Hides the overlay; nobody is answered. */
        void cancel();

        juce::TextEditor& getMessageField() noexcept     { return messageField; }
        juce::TextEditor& getInputField() noexcept       { return inputField; }
        Button& getCancelButton() noexcept               { return cancelButton; }
        Button& getConfirmButton() noexcept              { return confirmButton; }

        void subscribeToEvents() override {}
        void resized() override;
        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;

    private:
        void textEditorReturnKeyPressed (juce::TextEditor&) override;
        juce::String filterNewText (juce::TextEditor&, const juce::String& newInput) override;
        void componentVisibilityChanged (juce::Component&) override;

        juce::TextEditor messageField;
        AsyncPasteTextEditor inputField;
        Button cancelButton, confirmButton;
        juce::Rectangle<int> box;

    public:
        /** The only characters the input field accepts. */
        juce::String allowedCharacters;

        /** Called after "Confirm" with the input field's text; may show another question. */
        std::function<void (const juce::String&)> onResult;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmationWindow)
    };
}
