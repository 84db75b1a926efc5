#include "PopupOwner.h"

#include "HostKeyboard.h"

#include <platform/NativeWindow.h>
#include <platform/PopupWatch.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Components
{
    namespace
    {
        constexpr int lookMs = 33;
        constexpr juce::uint32 returnMs = 300;     // how long the window manager may still move the keyboard

        /** The open pop-ups' owners. Message thread. */
        std::vector<PopupOwner*>& getOpenOwners()
        {
            static std::vector<PopupOwner*> owners;
            return owners;
        }

        /** Watches of closed pop-ups, kept for a short while to hand the keyboard back again where
            the window manager moves it after our hand-back: openbox puts it on its own window on a
            press on the desktop, which it may handle after we heard the press, and a window manager
            that finds the keyboard nowhere as a pop-up's window goes may give it to another client's
            window. Made as a pop-up opens and deleted with the framework, so that nothing of it
            outlives the last instance: an owner that closes once it is gone (a menu's pending
            callback deleted at shutdown) keeps nothing. */
        class KeyboardReturns : private juce::Timer,
                                public juce::DeletedAtShutdown
        {
        public:
            ~KeyboardReturns() override
            {
                stopTimer();
                clearSingletonInstance();
            }

            /** The pop-up closed, but not because the user chose another window: the keyboard goes
                back now, and again for a while wherever the window manager moves it as the pop-up's
                window goes (to nobody, to its own window or to another client's), unless the user
                presses in another window meanwhile.

                After the user chose another window: a window manager gives it the keyboard for the
                press, stamped with the press's time, and refuses that once the keyboard moved later.
                So the keyboard stays until the window manager has had time, and goes back only if the
                window the user chose took nothing (a palette that takes no keys). */
            void add (std::unique_ptr<Platform::PopupWatch> watch, void* window, bool afterChoice)
            {
                if (! afterChoice)
                    watch->giveKeyboardBack();

                returns.push_back ({ std::move (watch), window, juce::Time::getMillisecondCounter() + returnMs, afterChoice });
                startTimer (lookMs / 2);
            }

            /** Whether a way back for a window is still running. */
            bool isReturning (void* window) const
            {
                return std::any_of (returns.begin(), returns.end(), [window] (const Return& r) { return r.window == window; });
            }

            /** A new pop-up takes the keyboard: nothing of an older one may take it back. */
            void clear()
            {
                returns.clear();
                stopTimer();
            }

            JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (KeyboardReturns)

        private:
            struct Return
            {
                std::unique_ptr<Platform::PopupWatch> watch;
                void* window = nullptr;     // the view's native window
                juce::uint32 until = 0;
                bool afterChoice = false;
            };

            void timerCallback() override
            {
                const auto now = juce::Time::getMillisecondCounter();
                const auto pressedElsewhere = [] (const Return& r)
                {
                    return r.watch->getPressOutside() == Platform::PopupWatch::Press::inAnotherWindow;
                };

                // A press in another window meanwhile is the user's choice.
                for (auto& r : returns)
                {
                    if (r.afterChoice && now >= r.until)
                        r.watch->giveKeyboardBack (Platform::PopupWatch::From::ours);
                    else if (! r.afterChoice && now < r.until && ! pressedElsewhere (r))
                        r.watch->giveKeyboardBack (Platform::PopupWatch::From::anywhere);
                }

                returns.erase (std::remove_if (returns.begin(), returns.end(), [now, &pressedElsewhere] (const Return& r)
                                               {
                                                   return now >= r.until || (! r.afterChoice && pressedElsewhere (r));
                                               }),
                               returns.end());

                if (returns.empty())
                    stopTimer();
            }

            std::vector<Return> returns;
        };

        JUCE_IMPLEMENT_SINGLETON (KeyboardReturns)
    }

    PopupOwner::PopupOwner (juce::Component& v, Rules r) : view (&v), rules (std::move (r))
    {
        static std::uint64_t opened = 0;
        number = ++opened;

        // Made here, before any owner can close: one closing after the framework's shutdown
        // finds none and keeps nothing.
        KeyboardReturns::getInstance()->clear();

        nativeWindow = v.getWindowHandle();
        watch = std::make_unique<Platform::PopupWatch> (nativeWindow, HostKeyboard::getOwnerBefore (v));
        getOpenOwners().push_back (this);
        startTimer (lookMs);
    }

    PopupOwner::~PopupOwner()
    {
        closed();
    }

    bool PopupOwner::shouldClose()
    {
        if (watch == nullptr || (rules.isOpen != nullptr && ! rules.isOpen()))
            return false;

        // The window closed, hidden or taken off the screen by the host.
        if (view == nullptr || ! view->isShowing() || ! Platform::isWindowOnScreen (view->getWindowHandle()))
            return true;

        // A press outside the process's windows, heard however short it was: on the desktop the user
        // chose no other window.
        if (const auto press = watch->getPressOutside(); press != Platform::PopupWatch::Press::none)
        {
            userWentElsewhere = press == Platform::PopupWatch::Press::inAnotherWindow;
            return true;
        }

        if (watch->hasLostKeyboard() || (rules.alsoCloseWhen != nullptr && rules.alsoCloseWhen()))
        {
            userWentElsewhere = true;
            return true;
        }

        return false;
    }

    void PopupOwner::followWindow (juce::Component& window)
    {
        popupWindow = &window;
        window.addComponentListener (this);
    }

    void PopupOwner::stopFollowing()
    {
        stopTimer();

        if (popupWindow != nullptr)
            popupWindow->removeComponentListener (this);

        popupWindow = nullptr;
    }

    void PopupOwner::componentVisibilityChanged (juce::Component& window)
    {
        if (! window.isVisible())
            closing();
    }

    void PopupOwner::componentBeingDeleted (juce::Component&)
    {
        closing();
    }

    void PopupOwner::closing()
    {
        stopFollowing();

        // Still ours: it closed on Escape or a choice. Elsewhere already: the user went there, and
        // the framework closed its menu for that.
        if (watch != nullptr && ! knowsWhy)
            userWentElsewhere = userWentElsewhere || watch->hasLostKeyboard()
                             || watch->getPressOutside() == Platform::PopupWatch::Press::inAnotherWindow;

        knowsWhy = true;
    }

    void PopupOwner::timerCallback()
    {
        if (rules.isOpen != nullptr && ! rules.isOpen())
        {
            // It closed itself; closed() comes soon.
            stopTimer();
            return;
        }

        if (! shouldClose())
            return;

        stopTimer();
        knowsWhy = true;

        // May delete this owner.
        if (rules.close != nullptr)
        {
            auto closeCopy = rules.close;
            closeCopy();
        }
    }

    void PopupOwner::closed()
    {
        stopFollowing();

        auto& owners = getOpenOwners();
        owners.erase (std::remove (owners.begin(), owners.end(), this), owners.end());

        if (watch == nullptr)
            return;

        // A pop-up that closed itself may have done so on a press in another window. (Whether the
        // keyboard is elsewhere tells nothing now: the window manager may have moved it.)
        if (! knowsWhy)
            userWentElsewhere = userWentElsewhere || watch->getPressOutside() == Platform::PopupWatch::Press::inAnotherWindow;

        if (userWentElsewhere)
        {
            // While a newer pop-up is open it holds the keyboard, and its owner decides.
            if (auto* returns = KeyboardReturns::getInstanceWithoutCreating(); returns != nullptr && owners.empty())
                returns->add (std::move (watch), nativeWindow, true);

            watch.reset();
            olderWatches.clear();
            return;
        }

        handOver();
    }

    void PopupOwner::handOver()
    {
        auto& owners = getOpenOwners();

        if (! owners.empty())
        {
            auto& newest = *owners.back();
            newest.olderWatches[number] = { std::move (watch), nativeWindow };
            newest.olderWatches.merge (olderWatches);
            olderWatches.clear();
            return;
        }

        // None once the framework has shut down.
        if (auto* returns = KeyboardReturns::getInstanceWithoutCreating())
        {
            // The oldest last: it read who had the keyboard before any pop-up of ours took it.
            returns->add (std::move (watch), nativeWindow, false);

            for (auto older = olderWatches.rbegin(); older != olderWatches.rend(); ++older)
                returns->add (std::move (older->second.watch), older->second.window, false);
        }

        watch.reset();
        olderWatches.clear();
    }

    bool PopupOwner::isOpenIn (juce::Component& window)
    {
        for (auto* owner : getOpenOwners())
            if (owner->view != nullptr && (owner->view == &window || window.isParentOf (owner->view)))
                return true;

        return false;
    }

    bool PopupOwner::decidesKeyboardOf (juce::Component& window)
    {
        if (isOpenIn (window))
            return true;

        auto* returns = KeyboardReturns::getInstanceWithoutCreating();
        return returns != nullptr && window.getWindowHandle() != nullptr && returns->isReturning (window.getWindowHandle());
    }

    void PopupOwner::closeAllIn (juce::Component& window)
    {
        // Closing may end other owners.
        const auto owners = getOpenOwners();

        for (auto* owner : owners)
        {
            const auto& open = getOpenOwners();

            if (std::find (open.begin(), open.end(), owner) == open.end())
                continue;

            if (owner->view != nullptr && (owner->view == &window || window.isParentOf (owner->view)))
                if (owner->rules.close != nullptr)
                {
                    auto closeCopy = owner->rules.close;
                    closeCopy();
                }
        }
    }

   #if ZELVANO_TEST_HOOKS
    bool PopupOwner::isKeepingWaysBack()
    {
        return KeyboardReturns::getInstanceWithoutCreating() != nullptr;
    }
   #endif
}
