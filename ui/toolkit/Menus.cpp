#include "Menus.h"

#include "PopupOwner.h"

#include <memory>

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

    juce::PopupMenu::Options besideThePress (juce::Point<int> screenPosition)
    {
        // A one-pixel area: the menu is aligned to it, not put with its corner on the point.
        return juce::PopupMenu::Options().withTargetScreenArea ({ screenPosition.x, screenPosition.y, 1, 1 })
                                         .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards);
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

    namespace
    {
        /** Shows a guarded menu with an owner; `closing` runs when it closes, whether or not the view
            is still there. */
        void showOwnedMenu (juce::PopupMenu menu, juce::Component& view, juce::PopupMenu::Options options,
                            std::function<void (int result)> closing)
        {
            guardMenuActions (menu, view);
            menu.setLookAndFeel (&view.getLookAndFeel());

            // The framework takes a menu's scale from its target component only: without one, a menu
            // of a window that the host scales is drawn at 1x. The view becomes the target; the place
            // asked for (a screen area or the mouse position) stays.
            if (options.getTargetComponent() == nullptr)
            {
                const auto area = options.getTargetScreenArea();
                options = options.withTargetComponent (view).withTargetScreenArea (area);
            }

            // The menu's window is known once it shows; the owner, made first, takes the keyboard
            // before the framework hands it on to that window.
            struct MenuWindow
            {
                juce::Component::SafePointer<juce::Component> window;
                bool isKnown = false;
            };

            auto menuWindow = std::make_shared<MenuWindow>();

            PopupOwner::Rules rules;
            rules.isOpen = [menuWindow]
            {
                return ! menuWindow->isKnown || (menuWindow->window != nullptr && menuWindow->window->isCurrentlyModal (false));
            };

            // Escape closes that menu with its submenus, and no other.
            rules.close = [menuWindow]
            {
                if (menuWindow->window != nullptr)
                    menuWindow->window->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            };

            auto owner = std::make_shared<PopupOwner> (view, std::move (rules));
            auto* modalBefore = juce::Component::getCurrentlyModalComponent();

            menu.showMenuAsync (options.withDeletionCheck (view),
                                [owner, closing = std::move (closing)] (int result)
                                {
                                    owner->closed();

                                    if (closing != nullptr)
                                        closing (result);
                                });

            // The menu's window is the modal component now (none when the menu had nothing to show:
            // the owner then waits for its callback).
            auto* shown = juce::Component::getCurrentlyModalComponent();

            if (shown == nullptr || shown == modalBefore)
                return;

            menuWindow->window = shown;
            menuWindow->isKnown = true;
            owner->followWindow (*shown);
        }
    }

    void showMenu (juce::PopupMenu menu, juce::Component& view, Local::State& state,
                   juce::PopupMenu::Options options, std::function<void (int result)> onClosed)
    {
        const juce::Component::SafePointer<juce::Component> safeView (&view);
        const juce::WeakReference<Local::State> weakState (&state);

        state.setMenuOpen (true);

        showOwnedMenu (std::move (menu), view, std::move (options),
                       [safeView, weakState, onClosed = std::move (onClosed)] (int result)
                       {
                           if (auto* instance = weakState.get())
                               instance->setMenuOpen (false);

                           if (safeView != nullptr && onClosed != nullptr)
                               onClosed (result);
                       });
    }

    void showMenu (juce::PopupMenu menu, juce::Component& view, juce::PopupMenu::Options options,
                   std::function<void (int result)> onClosed)
    {
        const juce::Component::SafePointer<juce::Component> safeView (&view);

        showOwnedMenu (std::move (menu), view, std::move (options),
                       [safeView, onClosed = std::move (onClosed)] (int result)
                       {
                           if (safeView != nullptr && onClosed != nullptr)
                               onClosed (result);
                       });
    }
}
