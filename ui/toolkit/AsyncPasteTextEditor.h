#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Components
{
    /** A text field whose paste (ctrl+v, shift+insert and its menu's "Paste") reads the clipboard
        through the window's services without waiting for it, and inserts the text at the caret
        when it comes. The framework's own paste waits for the clipboard's owner on the message
        thread, where a host that owns the clipboard itself can never answer (Linux, X11).
        Its right-click menu is one of the window's menus (Components::showMenu). A right click on
        a field that was not being edited shows the menu without starting an edit, so that the
        keyboard goes back to the host when the menu closes.
        Message thread only. */
    class AsyncPasteTextEditor : public juce::TextEditor
    {
    public:
        AsyncPasteTextEditor() = default;

        /** The framework's paste keys: ctrl+v (cmd+v) and shift+insert. */
        static bool isPasteKey (const juce::KeyPress& key);

        bool keyPressed (const juce::KeyPress& key) override;
        void performPopupMenuAction (int menuItemId) override;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void focusGained (FocusChangeType) override;

    private:
        void pasteWithoutWaiting();

        bool focusedByThisClick = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AsyncPasteTextEditor)
    };
}
