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
    /** True once a window manager manages the display: it owns the selection WM_S<screen> and
        answers a client's request, starting one if none runs; otherwise false and the reason. */
    bool ensureRunning (juce::String& whyNot);

    /** For a failure's message: who owns the display's window manager selection, whether the
        openbox this process started still runs (and its process state), and whether the window
        manager answers a request now. */
    juce::String describe();
}
