#pragma once

namespace Platform
{
    /** Whether keys typed while the pointer is over a window of ours embedded in a host's window go
        on to the host's window. X hands a key to the window under the pointer when the window that
        has the keyboard holds it, and the framework asks for the keys of every window of its own
        (JUCE 7.0.5, Linux): with the pointer over the plug-in's window the host (Ardour) missed its
        keys (space) although its window had the keyboard. Call it with true whenever the window does
        not hold the keyboard, with false before it takes it. Elsewhere a key goes to the window
        that has the keyboard only: nothing to do. Message thread. */
    void letKeysPassToHost (void* nativeWindow, bool pass);
}
