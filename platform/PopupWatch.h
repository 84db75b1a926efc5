#pragma once

#include <memory>

namespace Platform
{
    /** What an open popup of ours (a menu, a drop-down list) must know of the system while it is
        open, which the framework does not tell an embedded window on Linux: the window takes the
        keyboard, as menus do, so that arrow keys, Return and Escape reach the popup; it notes every
        press of a mouse button outside the windows of this process, however short, in the host's
        windows, another program's or on the desktop; and it tells when the keyboard went to
        another window. When it goes, the keyboard goes back to the window that had it, unless the
        user gave it to another meanwhile or a component of ours has the keyboard focus (a field
        being edited gives it back when its edit ends).

        Made when a popup opens and deleted when it closes: nothing of it exists, and nothing is
        asked of the system, while nothing is open. Message thread. */
    class PopupWatch
    {
    public:
        /** Takes the keyboard for a window (a component peer's native handle). */
        explicit PopupWatch (void* nativeWindow);
        ~PopupWatch();

        /** Whether a button was pressed outside the windows of this process since the watch began. */
        bool wasPressedOutside();

        /** Whether the keyboard, once ours, went to a window that is not ours. */
        bool hasLostKeyboard();

    private:
        struct Pimpl;
        std::unique_ptr<Pimpl> pimpl;
    };
}
