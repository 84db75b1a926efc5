#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The X server as a Linux host uses it around a plug-in's window, for the window tests. Kept in a
    file of its own: the X headers' macros would break the tests' own names. Elsewhere, or without a
    display, hasDisplay is false and the rest does nothing. */
namespace zelvano::test::native
{
    bool hasDisplay();

    /** A window of the host, shown, that a plug-in's editor can be put into. */
    void* createHostWindow (int width, int height);
    void showHostWindow (void* window, bool shouldShow);
    void destroyHostWindow (void* window);

    /** A window inside a host's window that takes its keys, as a JUCE host's key proxy: 1x1,
        input only, just outside the host's window's corner. Goes with the host's window. */
    void* createKeyProxy (void* hostWindow);

    /** Puts a host's window into a frame window and marks it as a client the window manager
        manages (WM_STATE), as a reparenting window manager does. */
    void manageInFrame (void* hostWindow, void* frame);

    /** Gives a window the keyboard (the X input focus), as a window manager does when the user
        clicks it, once the window manager has shown it; false when it never could. */
    bool giveKeyboardTo (void* window);

    /** The server's time now, as read by another client. */
    unsigned long getServerTime();

    /** Gives a window the keyboard as of a time, from another client, as a window manager does for
        the press that chose the window: the server refuses it once the keyboard moved later. */
    void giveKeyboardAsOf (void* window, unsigned long time);

    /** Runs the message loop until the server shows a window (viewable); false if it never does. */
    bool waitUntilViewable (void* window);

    /** The window that has the keyboard; nullptr for none. */
    void* getKeyboardOwner();

    /** Whether a window of this process (a component peer's, a menu's among them) has the keyboard. */
    bool isKeyboardWithThisProcess();

    /** A host's window that has the keyboard, as the user left it there before turning to the
        window under test; destroyed with the object. */
    struct HostWindowWithKeyboard
    {
        HostWindowWithKeyboard();
        ~HostWindowWithKeyboard();

        bool hasKeyboard() const;

        void* const window;
        const bool gotKeyboard;     // false when the window manager never let it have it
    };

    /** Names the host's window as the window in front, and this process as its owner, as a window
        manager would after a click into it. */
    void makeFrontWindowOfThisProcess (void* window);

    /** Waits until the server has done everything asked of it. */
    void sync();

    /** What the display shows of a window, as an opaque image. */
    juce::Image grab (void* window, int width, int height);

    /** Puts the real pointer at a point of a window. */
    void warpPointer (void* window, juce::Point<int> point);

    /** Sends a window the event of the pointer entering it at a point, from a connection of
        another client, and returns once the event has reached this process's connection, unread. */
    void sendPointerEntryAsAnotherClient (void* window, juce::Point<int> point);

    /** Whether this process has shared-memory paints of a window still in flight. */
    bool hasPaintsInFlight (void* window);
}
