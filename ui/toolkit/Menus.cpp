#include "Menus.h"

#include <platform/NativeWindow.h>

#include <memory>

namespace Components
{
    namespace
    {
        /** Watches the window of an open menu: the framework closes a menu when its view is deleted,
            but not when the host hides the window (as Ardour does on close) or the view leaves the
            screen, and the menu would stay on top of the host. Message thread. */
        class MenuWatch : private juce::Timer
        {
        public:
            explicit MenuWatch (juce::Component& v) : view (&v)    { startTimer (50); }
            ~MenuWatch() override                                  { stopTimer(); }

            /** The menu has closed. */
            void stop()                                            { stopTimer(); }

        private:
            void timerCallback() override
            {
                if (view != nullptr && view->isShowing() && Platform::isWindowOnScreen (view->getWindowHandle()))
                    return;

                // At most one menu is open at a time: a press anywhere else closes it first.
                stopTimer();
                juce::PopupMenu::dismissAllActiveMenus();
            }

            juce::Component::SafePointer<juce::Component> view;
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
