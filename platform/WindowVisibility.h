#pragma once

/** Whether a native window can be seen at all. */
namespace Platform
{
    /** False when the window, or a window it lies in, is unmapped or hidden (a host that hides its
        plug-in window instead of closing it), or when the window is minimised; true otherwise, and
        whenever it cannot be told, so that a window never stops painting by mistake. The handle is a
        component peer's native handle. Message thread. */
    bool isWindowOnScreen (void* nativeHandle);
}
