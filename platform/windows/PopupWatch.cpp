#include <juce_gui_basics/juce_gui_basics.h>

#include <platform/PopupWatch.h>

#include <windows.h>

namespace Platform
{
    // On Windows the framework's menus take the keyboard and close when the user goes elsewhere,
    // and the keyboard stays where the system puts it: nothing is taken or given back. A press
    // outside is a button held down while the pointer is over no window of this process.
    struct PopupWatch::Pimpl
    {
        Press pressOutside = Press::none;
    };

    namespace
    {
        bool isOverOurWindows (HWND under)
        {
            for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
            {
                const auto ours = static_cast<HWND> (juce::ComponentPeer::getPeer (i)->getNativeHandle());

                if (under == ours || IsChild (ours, under) != FALSE)
                    return true;
            }

            return false;
        }

        bool isAnyButtonDown()
        {
            // The high bit: down now.
            return (GetAsyncKeyState (VK_LBUTTON) & 0x8000) != 0 || (GetAsyncKeyState (VK_RBUTTON) & 0x8000) != 0
                || (GetAsyncKeyState (VK_MBUTTON) & 0x8000) != 0;
        }
    }

    PopupWatch::PopupWatch (void*, std::optional<std::uintptr_t>) : pimpl (std::make_unique<Pimpl>()) {}
    PopupWatch::~PopupWatch() = default;

    PopupWatch::Press PopupWatch::getPressOutside()
    {
        POINT cursor {};

        if (pimpl->pressOutside == Press::none && isAnyButtonDown() && GetCursorPos (&cursor)
            && ! isOverOurWindows (WindowFromPoint (cursor)))
            pimpl->pressOutside = Press::inAnotherWindow;

        return pimpl->pressOutside;
    }

    bool PopupWatch::hasLostKeyboard()      { return false; }
    void PopupWatch::giveKeyboardBack (bool) {}
}
