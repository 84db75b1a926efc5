#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace Platform { class PopupWatch; }

namespace Components
{
    /** The owner of an open pop-up of ours (a menu, a drop-down list, a text field's menu): its
        watch, its rules for closing and the keyboard's way back. Every pop-up of the window has one.

        The framework closes a menu when its view is deleted, but not when the host hides the window
        (as Ardour does on close) or the view leaves the screen, nor, in a window embedded in a host's
        that leaves the keyboard with the host (Linux, JUCE 7.0.5), when the user presses outside the
        process's windows or goes to another window: the pop-up stayed on top of the host. So while it
        is open the window holds the keyboard (arrow keys, Return and Escape reach the pop-up), and
        every 33 ms the owner closes it (through `close`) once its view has gone or is hidden, its
        window has left the screen, a button was pressed outside this process's windows, the keyboard
        went to another window, or `alsoCloseWhen` answers true.

        However it closed, unless the user chose another window (a press in the host's windows or
        another program's, the keyboard taken elsewhere), the keyboard goes back to the window that
        had it before it opened: also where the window manager moved it meanwhile because the pop-up's
        window went (to its own window or another program's), for a short while after it closed.
        When the user chose another window, it goes back only if that window has not taken it a
        short while later. The owner alone decides this, for a closed pop-up as for an open one.
        Message thread. */
    class PopupOwner : private juce::Timer,
                       private juce::ComponentListener
    {
    public:
        /** What the owner asks of its pop-up, given once as it opens. */
        struct Rules
        {
            /** Closes the pop-up without a choice; the pop-up then calls closed(), now or later.
                Empty: the owner never closes it. */
            std::function<void()> close;

            /** Whether the pop-up is still open; empty: open until closed(). Asked first at every
                look, so that a pop-up that closed itself (Escape, a choice) is never taken for one the
                user left for another window when the window manager moves the keyboard as it goes. */
            std::function<bool()> isOpen;

            /** A further rule of the pop-up's own, asked at every look; true closes it as the user's
                choice of another window. */
            std::function<bool()> alsoCloseWhen;
        };

        /** Watches a pop-up of a view that opens now; the view's window takes the keyboard. */
        PopupOwner (juce::Component& view, Rules rules);

        /** Closes the owner's watch as closed() does. */
        ~PopupOwner() override;

        /** Follows the pop-up's own window, which the framework hides as it closes a menu itself (on
            Escape, a choice, or when the keyboard went elsewhere): where the keyboard is at that
            moment tells whether the user left for another window, before the window manager moves
            it as the window goes. */
        void followWindow (juce::Component& popupWindow);

        /** The pop-up has closed: the watch stops and the keyboard goes back as told above. Once.
            While another pop-up is still open (the framework calls a menu back later, when the next
            one may be open already), the keyboard stays with the newest of them, whose owner gives
            it back for all. */
        void closed();

        /** Closes the open pop-ups whose view lies in a component (a window going). */
        static void closeAllIn (juce::Component& window);

        /** Whether the keyboard's way back is a pop-up owner's to decide for a window: while a pop-up
            of it is open, and for the short while after one closed in which its owner still gives
            the keyboard back, or sees whether the window the user chose took it. Whatever else
            would give the keyboard back (a focus change in the window) leaves it to the owner
            meanwhile. */
        static bool decidesKeyboardOf (juce::Component& window);

       #if ZELVANO_TEST_HOOKS
        /** Whether anything of closed pop-ups is kept to hand the keyboard back again: after the
            framework's shutdown, nothing may be. */
        static bool isKeepingWaysBack();
       #endif

    private:
        /** Whether a pop-up whose view lies in a component is open. */
        static bool isOpenIn (juce::Component& window);

        /** Looks whether the pop-up must close now, by the rules above, and notes why. It reads the
            presses heard outside since the last look, so only the timer asks it. */
        bool shouldClose();

        void timerCallback() override;
        void componentVisibilityChanged (juce::Component&) override;
        void componentBeingDeleted (juce::Component&) override;

        /** The pop-up is closing: notes whether the user went elsewhere, from where the keyboard is. */
        void closing();

        /** No more looks, and no more news of the pop-up's window. */
        void stopFollowing();

        /** Hands the keyboard back through this owner's watch and those of older pop-ups that closed
            while it was open, or, while a newer one is open, leaves them all with that one. */
        void handOver();

        juce::Component::SafePointer<juce::Component> view, popupWindow;
        const Rules rules;
        std::unique_ptr<Platform::PopupWatch> watch;
        /** A closed pop-up's watch, with the window it was opened from: another instance's, maybe. */
        struct OlderWatch
        {
            std::unique_ptr<Platform::PopupWatch> watch;
            void* window = nullptr;
        };

        std::map<std::uint64_t, OlderWatch> olderWatches;   // by number, oldest first
        std::uint64_t number = 0;       // this pop-up's place among all opened
        void* nativeWindow = nullptr;   // the view's window as the pop-up opened
        bool userWentElsewhere = false, knowsWhy = false;

        JUCE_DECLARE_NON_COPYABLE (PopupOwner)
    };
}
