#include "AsyncPasteTextEditor.h"

#include "Services.h"

namespace Components
{
    bool AsyncPasteTextEditor::isPasteKey (const juce::KeyPress& key)
    {
        return key == juce::KeyPress ('v', juce::ModifierKeys::commandModifier, 0)
            || key == juce::KeyPress (juce::KeyPress::insertKey, juce::ModifierKeys::shiftModifier, 0);
    }

    bool AsyncPasteTextEditor::keyPressed (const juce::KeyPress& key)
    {
        if (isPasteKey (key) && ! isReadOnly())
        {
            pasteWithoutWaiting();
            return true;
        }

        return juce::TextEditor::keyPressed (key);
    }

    void AsyncPasteTextEditor::performPopupMenuAction (int menuItemId)
    {
        if (menuItemId == juce::StandardApplicationCommandIDs::paste)
            pasteWithoutWaiting();
        else
            juce::TextEditor::performPopupMenuAction (menuItemId);
    }

    void AsyncPasteTextEditor::pasteWithoutWaiting()
    {
        newTransaction();

        Services::get().readTextFromClipboard (*this, [this] (const juce::String& text)
        {
            if (! isReadOnly())
                insertTextAtCaret (text);
        });
    }
}
