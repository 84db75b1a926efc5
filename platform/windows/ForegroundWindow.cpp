#include "../ForegroundWindow.h"

#include <windows.h>

namespace Platform
{
    bool isForegroundWindowOfAnotherProcess()
    {
        const auto window = GetForegroundWindow();

        if (window == nullptr)
            return false;

        DWORD owner = 0;
        GetWindowThreadProcessId (window, &owner);
        return owner != 0 && owner != GetCurrentProcessId();
    }
}
