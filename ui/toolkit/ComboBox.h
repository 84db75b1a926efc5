#pragma once

#include "AsyncPasteLabel.h"
#include "Button.h"
#include "PopupOwner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Components
{
    /** A selection field over a list that its owner describes through callbacks: two steppers that
        move to the previous or next item with wrap-around, a drop-down list that opens under the
        field, and, when the owner allows it, typing into the field, which the owner receives as a
        search text. While the list is open the field holds the keyboard: the arrow keys move a
        highlight, Return chooses the highlighted row and Escape closes the list without a choice.

        Message thread only. Any callback may rebuild or close the list, replace callbacks or delete
        the combo box: a callback is copied before it is called, and nothing of a row, of the
        catcher or of the combo box is touched after a callback that may have removed it.
    */
    class ComboBox : public juce::Component,
                     private juce::TextEditor::Listener,
                     private juce::TextEditor::InputFilter
    {
    public:
        ComboBox();
        ~ComboBox() override;

        //==============================================================================
        std::function<void()> onMenuOpen;                          // before the list is laid out
        std::function<void()> onMenuClose;                         // after the list closed
        std::function<void (const juce::String&)> onTextChanged;   // the typed text, first character included
        std::function<void()> onEditorShown;
        std::function<void()> onEditorHidden;
        std::function<void (const juce::String&)> onReturn;        // the list closes afterwards
        std::function<void()> onEscape;                            // the list closes afterwards
        std::function<void()> onChange;                            // the selected index changed through the combo box
        std::function<int()> getCount;
        std::function<juce::String (int)> getItemText;

        int rowHeight = 18;     // pixels of a list row
        int maxRows = 10;       // most rows the list shows at once

        //==============================================================================
        void setSelectedIndex (int index, bool notify);

        /** Shows the selected item, or selects item 0 (and notifies) when the list shrank below it. */
        void updateSelection();

        void showMenu();
        void hideMenu();
        bool isMenuShowing() const noexcept;

        /** The list's height: at most maxRows rows, never more than the room below the field. */
        static int getListHeight (int room, int rowHeight, int maxRows, int count) noexcept;

        /** Asked by the list's owner (a PopupOwner) every 33 ms while the list is open; the list
            closes when it answers true, as it does when its window is closed or hidden, when a mouse
            button is pressed outside this process's windows (in the host's windows too, however short
            the press; presses in the window are the catcher's) or when the keyboard went to another
            window. Empty (the default) asks the platform (Platform::isForegroundWindowOfAnotherProcess). */
        std::function<bool()> isAnotherProgramInFront;

        /** The row that the arrow keys highlight; -1 while the mouse's highlight shows. */
        int getKeyboardRow() const noexcept             { return keyboardRow; }

        //==============================================================================
        Button& getMainButton() noexcept                { return mainButton; }
        Button& getPreviousButton() noexcept            { return previousButton; }
        Button& getNextButton() noexcept                { return nextButton; }
        juce::Label& getLabel() noexcept                { return label; }
        juce::ListBox& getList() noexcept;
        juce::Component* getClickAway() const noexcept;

        void resized() override;
        bool keyPressed (const juce::KeyPress&) override;

    private:
        class Menu;
        class Model;
        class ListBoxComponent;
        class ClickAway;

        void step (int delta);
        void moveKeyboardRow (int delta);
        void chooseKeyboardRow();
        void labelEditorShown();

        /** Shows the field's editor with the first text typed or pasted, as a search text. */
        void startTyping (const juce::String& text);

        void textEditorTextChanged (juce::TextEditor&) override;
        void textEditorReturnKeyPressed (juce::TextEditor&) override;
        void textEditorEscapeKeyPressed (juce::TextEditor&) override;
        void textEditorFocusLost (juce::TextEditor&) override {}

        juce::String filterNewText (juce::TextEditor&, const juce::String& newInput) override;

        Button mainButton, previousButton, nextButton;
        AsyncPasteLabel label;
        std::unique_ptr<Model> model;
        std::unique_ptr<Menu> list;
        std::unique_ptr<ClickAway> clickAway;
        std::unique_ptr<PopupOwner> popup;      // while the list is open
        int keyboardRow = -1;

    public:
        bool acceptsTyping = false;
        int selectedIndex = 0;      // may be -1

        std::function<float()> getGap;          // between steppers and field; empty: 0.4 x height
        std::function<juce::Font()> getFont;    // the field's font; empty: the default font at 0.6 x height

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBox)
    };
}
