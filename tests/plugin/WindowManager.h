#pragma once

#include <juce_core/juce_core.h>

/** A window manager on the test's X display, as a desktop has one: it frames, places and focuses
    the host's windows and sends them the messages that a bare X server never sends.

    Each window test process has a display of its own (ctest starts one per process, see
    TestSupport.h), so the first test of a process starts Debian's openbox when no window manager
    runs there yet, and it dies with the process, however the process ends. Linux only; elsewhere
    nothing is started. Message thread only (main's thread: the manager dies with the thread that
    started it). */
namespace WindowManager
{
    /** True when a window manager runs on the display, once this call started one if needed;
        otherwise false and the reason. */
    bool ensureRunning (juce::String& whyNot);
}
