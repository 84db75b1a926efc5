#include "../NativeWindow.h"

#include <windows.h>

namespace Platform
{
    namespace
    {
        bool isInside (HWND window, HWND other)
        {
            return other == window || IsChild (window, other) != FALSE;
        }
    }

    bool isWindowOnScreen (void* nativeHandle)
    {
        const auto window = static_cast<HWND> (nativeHandle);

        if (window == nullptr)
            return true;

        if (! IsWindow (window))
            return false;   // gone

        // IsWindowVisible answers for the window and every parent: a host that hides its own frame
        // hides ours with it.
        if (! IsWindowVisible (window))
            return false;

        const auto root = GetAncestor (window, GA_ROOT);
        return ! IsIconic (root != nullptr ? root : window);
    }

    std::optional<std::uintptr_t> getKeyboardOwnerElsewhere (void* nativeWindow)
    {
        // The focus of this thread's windows only: the host's window runs on the same thread.
        const auto focus = GetFocus();

        if (nativeWindow == nullptr || focus == nullptr || isInside (static_cast<HWND> (nativeWindow), focus))
            return {};

        return reinterpret_cast<std::uintptr_t> (focus);
    }

    void giveKeyboardBack (void* nativeWindow, std::uintptr_t owner)
    {
        const auto focus = GetFocus();
        const auto ownerWindow = reinterpret_cast<HWND> (owner);

        if (nativeWindow != nullptr && focus != nullptr && isInside (static_cast<HWND> (nativeWindow), focus)
            && IsWindow (ownerWindow))
            SetFocus (ownerWindow);
    }
}
