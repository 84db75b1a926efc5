#include "../ForegroundWindow.h"

#include <windows.h>

namespace Platform
{
    namespace
    {
        /** The process of the window in front; 0 when there is none or it cannot be told. */
        DWORD foregroundProcess()
        {
            const auto window = GetForegroundWindow();

            if (window == nullptr)
                return 0;

            DWORD owner = 0;
            GetWindowThreadProcessId (window, &owner);
            return owner;
        }
    }

    bool isForegroundWindowOfAnotherProcess()
    {
        const auto owner = foregroundProcess();
        return owner != 0 && owner != GetCurrentProcessId();
    }

    bool isForegroundWindowOfThisProcess()
    {
        return foregroundProcess() == GetCurrentProcessId();
    }
}
