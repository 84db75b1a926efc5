#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace Platform
{
    /** What an open popup of ours (a menu, a drop-down list, a text field's menu) must know of the
        system while it is open, which the framework does not tell an embedded window (on Linux; on
        Windows, not of the host's windows, which belong to this process): the
        window takes the keyboard, as menus do, so that arrow keys, Return and Escape reach the
        popup; it notes the first press of a mouse button outside the popup's windows, however
        short, and where it fell; and it tells when the keyboard went to another window.
        When the popup closes, the owner gives the keyboard back; when the user chose another window,
        only if that window took nothing.

        The popup's windows are the view's window (the one the watch is made for, with the windows
        inside it) and the temporary windows of this process (the framework's menus and submenus,
        our lists). Any other window is another: the host's, another program's, and another
        instance's window of this very process too.

        Made when a popup opens and deleted once it has closed and the keyboard is back: nothing
        of it exists, and nothing is asked of the system, while nothing is open. Message thread. */
    class PopupWatch
    {
    public:
        /** Takes the keyboard for a window (a component peer's native handle). When a window of ours
            has the keyboard already, the keyboard goes back to `ownerBefore` (the host's window that
            had it before ours took it), if given. */
        explicit PopupWatch (void* nativeWindow, std::optional<std::uintptr_t> ownerBefore = {});
        ~PopupWatch();

        enum class Press
        {
            none,               // no press outside the popup's windows yet
            onDesktop,          // where no window is: the user chose no other window
            inAnotherWindow     // in the host's windows, another instance's or another program's
        };

        /** The first press outside the popup's windows since the watch began. Heard however short
            it was where the system tells of presses (on Linux an XInput 2 raw event, or without
            libXi the keyboard extension's notice of a button's change; on Windows mouse hooks that
            exist only while a watch does); elsewhere, or without either, a button seen held down
            while the pointer is outside them. */
        Press getPressOutside();

        /** Whether the keyboard, once the popup's, went to another window (not the window
            manager's own, where it puts the keyboard when it gives it to nobody). */
        bool hasLostKeyboard();

        /** Where the keyboard may be when it goes back. */
        enum class From
        {
            anywhere,   // the popup closed, but not because the user chose another window: the
                        // window manager may have moved it as a popup's window went (a move
                        // within the host's window is the host's own, and stays)
            ours        // the user chose another window: only if that window took nothing
        };

        /** Hands the keyboard back to the window that had it before the popup opened, from where
            `from` allows, unless a component of ours has the keyboard focus (a field being edited
            gives it back when its edit ends). */
        void giveKeyboardBack (From from = From::anywhere);

    private:
        struct Pimpl;
        std::unique_ptr<Pimpl> pimpl;
    };
}
