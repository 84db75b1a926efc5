#include "../WindowVisibility.h"

#include <windows.h>

namespace Platform
{
    bool isWindowOnScreen (void* nativeHandle)
    {
        const auto window = static_cast<HWND> (nativeHandle);

        if (window == nullptr || ! IsWindow (window))
            return true;

        // IsWindowVisible answers for the window and every parent: a host that hides its own frame
        // hides ours with it.
        if (! IsWindowVisible (window))
            return false;

        const auto root = GetAncestor (window, GA_ROOT);
        return ! IsIconic (root != nullptr ? root : window);
    }
}
