#include "AsyncPasteTextEditor.h"

#include "Menus.h"
#include "Services.h"

#include <utility>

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

    void AsyncPasteTextEditor::focusGained (FocusChangeType cause)
    {
        focusedByThisClick = cause == focusChangedByMouseClick;
        juce::TextEditor::focusGained (cause);
    }

    void AsyncPasteTextEditor::mouseDown (const juce::MouseEvent& e)
    {
        const auto justFocused = std::exchange (focusedByThisClick, false);

        if (! (isPopupMenuEnabled() && e.mods.isPopupMenu()))
        {
            juce::TextEditor::mouseDown (e);
            return;
        }

        // The framework shows this menu with no target component: drawn at 1x in a window the host
        // scales, placed in the screen's units, and left to no owner that closes it or gives the
        // keyboard back (JUCE 7.0.5, Linux hosts).
        juce::PopupMenu menu;
        addPopupMenuItems (menu, &e);

        const auto options = besideThePress (e.getScreenPosition());

        // A right click that gave the field the focus starts no edit: the menu gives the keyboard
        // back to the host when it closes.
        if (justFocused)
            giveAwayKeyboardFocus();

        showMenu (std::move (menu), *this, options, [this] (int result)
        {
            if (result != 0)
                performPopupMenuAction (result);
        });
    }

    void AsyncPasteTextEditor::mouseUp (const juce::MouseEvent& e)
    {
        focusedByThisClick = false;
        juce::TextEditor::mouseUp (e);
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
