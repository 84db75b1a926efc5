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

    bool isWindowShown (void* nativeWindow)
    {
        // Hidden when it or any window that holds it is.
        return nativeWindow == nullptr || IsWindowVisible (static_cast<HWND> (nativeWindow)) != FALSE;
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
