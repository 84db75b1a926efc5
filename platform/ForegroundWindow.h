#pragma once

/** Whether the user brought another program's window to the front. */
namespace Platform
{
    /** True only when the window in front is known to belong to another process; false when it
        belongs to this one, when there is none, or when it cannot be told, so that a drop-down list
        never closes by mistake. Message thread. */
    bool isForegroundWindowOfAnotherProcess();

    /** True only when the window in front is known to belong to this process: the host's window
        around the plug-in's, which an embedded window is not told about. Message thread. */
    bool isForegroundWindowOfThisProcess();
}
