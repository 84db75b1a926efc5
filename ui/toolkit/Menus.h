#pragma once

#include <engine/LocalState.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Components
{
    /** Appends an enabled or disabled item that runs the action when chosen, with a shortcut hint
        drawn right-aligned by the look-and-feel. */
    void addMenuItem (juce::PopupMenu& menu, const juce::String& text, bool enabled,
                      std::function<void()> action, const juce::String& hint);

    /** Options for a menu opened by a press at a screen point: it lies just below the point (above
        it near the screen's bottom), never under the pointer. The framework chooses the item under
        the pointer when the press's release reaches a menu opened more than 250 ms before, which a
        busy message thread makes of a plain right click. */
    juce::PopupMenu::Options besideThePress (juce::Point<int> screenPosition);

    /** Lets every item action of the menu and its submenus run only while the view still exists. */
    void guardMenuActions (juce::PopupMenu& menu, juce::Component& view);

    /** Shows a view's popup menu asynchronously; every popup menu of the window goes through here.

        The framework delivers item actions and the closing callback later, possibly after the view
        or the whole window is gone. So the menu is shown with a deletion check on the view; every
        item action (submenus included) runs only while the view still exists; onClosed gets the
        chosen item id (0 when nothing was chosen) and runs only while the view still exists. The
        instance's menuOpen flag is set now and cleared when the menu closes, whether or not the
        view is still there, and never touched once the instance itself is gone. Actions should still
        re-check what they act on (an index, a type, a count): the state may have changed meanwhile.
        A PopupOwner watches the open menu: its window holds the keyboard (arrow keys, Return and
        Escape work in the menu) and gives it back when it closes; the menu closes without a choice
        when its view goes or is hidden, on a press outside the process's windows, or when the
        keyboard goes to another window. Message thread. */
    void showMenu (juce::PopupMenu menu, juce::Component& view, Local::State& state,
                   juce::PopupMenu::Options options = {},
                   std::function<void (int result)> onClosed = {});

    /** The same for a view without an instance's state (a text field's own menu): no flag is set. */
    void showMenu (juce::PopupMenu menu, juce::Component& view, juce::PopupMenu::Options options,
                   std::function<void (int result)> onClosed);
}
