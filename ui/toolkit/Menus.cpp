#include "Menus.h"

namespace Components
{
    void addMenuItem (juce::PopupMenu& menu, const juce::String& text, bool enabled,
                      std::function<void()> action, const juce::String& hint)
    {
        juce::PopupMenu::Item item (text);
        item.setEnabled (enabled);
        item.setTicked (false);
        item.setAction (std::move (action));
        item.shortcutKeyDescription = hint;
        menu.addItem (std::move (item));
    }

    void guardMenuActions (juce::PopupMenu& menu, juce::Component& view)
    {
        const juce::Component::SafePointer<juce::Component> safeView (&view);

        // The framework posts a chosen item's action; by the time it runs the view may be gone.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            auto& item = it.getItem();

            if (item.action != nullptr)
                item.action = [safeView, action = std::move (item.action)]
                {
                    if (safeView != nullptr)
                        action();
                };
        }
    }

    void showMenu (juce::PopupMenu menu, juce::Component& view, Local::State& state,
                   juce::PopupMenu::Options options, std::function<void (int result)> onClosed)
    {
        const juce::Component::SafePointer<juce::Component> safeView (&view);
        const juce::WeakReference<Local::State> weakState (&state);

        guardMenuActions (menu, view);
        menu.setLookAndFeel (&view.getLookAndFeel());
        state.setMenuOpen (true);

        menu.showMenuAsync (options.withDeletionCheck (view),
                            [safeView, weakState, onClosed = std::move (onClosed)] (int result)
                            {
                                if (auto* instance = weakState.get())
                                    instance->setMenuOpen (false);

                                if (safeView != nullptr && onClosed != nullptr)
                                    onClosed (result);
                            });
    }
}
