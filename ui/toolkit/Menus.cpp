#include "Menus.h"

#include <platform/NativeWindow.h>
#include <platform/PopupWatch.h>

#include <memory>

namespace Components
{
    namespace
    {
        /** Watches an open menu and its window. The framework closes a menu when its view is
            deleted, but not when the host hides the window (as Ardour does on close) or the view
            leaves the screen. Nor does it hear of a press outside its process's windows, or of the
            user going to another window, in a window embedded in a host's that leaves the keyboard
            with the host (Linux, JUCE 7.0.5): the menu stayed on top of the host. So while the menu
            is open the window holds the keyboard (the framework hands it on to the menu), and a
            press elsewhere or the keyboard going elsewhere closes the menu. Message thread. */
        class MenuWatch : private juce::Timer
        {
        public:
            explicit MenuWatch (juce::Component& v)
                : view (&v),
                  popup (std::make_unique<Platform::PopupWatch> (v.getWindowHandle()))
            {
                startTimer (50);
            }

            ~MenuWatch() override                                  { stopTimer(); }

            /** The menu has closed: the keyboard goes back. */
            void stop()
            {
                stopTimer();
                popup.reset();
            }

        private:
            void timerCallback() override
            {
                if (view != nullptr && view->isShowing() && Platform::isWindowOnScreen (view->getWindowHandle())
                    && ! popup->wasPressedOutside() && ! popup->hasLostKeyboard())
                    return;

                // At most one menu is open at a time: a press anywhere else closes it first.
                stopTimer();
                juce::PopupMenu::dismissAllActiveMenus();
            }

            juce::Component::SafePointer<juce::Component> view;
            std::unique_ptr<Platform::PopupWatch> popup;
        };
    }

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

        // The framework takes a menu's scale from its target component only: without one, a menu
        // of a window that the host scales is drawn at 1x. The view becomes the target; the place
        // asked for (a screen area or the mouse position) stays.
        if (options.getTargetComponent() == nullptr)
        {
            const auto area = options.getTargetScreenArea();
            options = options.withTargetComponent (view).withTargetScreenArea (area);
        }

        auto watch = std::make_shared<MenuWatch> (view);

        menu.showMenuAsync (options.withDeletionCheck (view),
                            [safeView, weakState, watch, onClosed = std::move (onClosed)] (int result)
                            {
                                watch->stop();

                                if (auto* instance = weakState.get())
                                    instance->setMenuOpen (false);

                                if (safeView != nullptr && onClosed != nullptr)
                                    onClosed (result);
                            });
    }
}
