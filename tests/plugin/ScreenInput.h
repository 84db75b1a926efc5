#pragma once

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace juce { class Component; }

/** The X server's pointer, driven through XTest: presses, moves and releases reach whichever
    window lies under the pointer, as a person's mouse does (Linux only; elsewhere it is never
    available). Between events it runs the host's message loop, so the plug-in's window, which gets
    its events through that loop, sees each one. Message thread only. */
class ScreenInput
{
public:
    ScreenInput();
    ~ScreenInput();

    /** False without an X display with the XTest extension. */
    bool isAvailable() const noexcept;

    static constexpr int leftButton = 1;
    static constexpr int rightButton = 3;

    void moveTo (juce::Point<int> screenPosition);
    void press (int button);
    void release (int button);

    /** How long after a menu appeared a click in it can choose: JUCE's menus take a release in
        their first 250 ms for the end of the press that opened them (PopupMenu's MouseSourceState),
        and a person's hand takes longer to aim anyway. A click sooner chooses nothing. */
    static constexpr int menuTakesNoChoiceMs = 300;

    /** Presses and releases at once, a click that lasts no time (as a program's synthetic one). */
    void tap (int button = leftButton);

    /** Moves there (a hover), presses and releases. */
    void click (juce::Point<int> screenPosition, int button = leftButton);

    /** Runs the host's message loop until the condition holds or the time is up; true when the
        condition held. The pointer rests meanwhile: no event reaches a window but those the test
        made, as when a user's hand is off the mouse (a window that leaves events unread in its
        queue then shows it). */
    bool waitUntil (const std::function<bool()>& condition, int timeoutMilliseconds);

    /** Runs the host's message loop until what was asked of the X server so far has been answered
        and handled: each X connection that the loop serves (the host's, and the plug-in's while
        it has a window open) has sent what it held back, the server has answered, and nothing
        waits to be read on any connection or message queue that the loop serves. An X error of
        an earlier request has then reached the host's handler, and a message posted by the
        handling of an earlier event has run. False at the deadline. */
    bool waitUntilAnswered (int timeoutMilliseconds);

    /** Presses and releases the keys of lower-case letters and digits, one after the other. */
    void typeText (const juce::String& text);

    /** Presses and releases one key, named as X names its symbol ("Return", "a"). */
    void typeKey (const juce::String& keySymbolName);

    /** Presses keys in order and releases them in reverse, as a chord ({ "Control_L", "v" }). */
    void pressKeys (const juce::StringArray& keySymbolNames);

    /** What the screen shows in an area, read back from the X server; a null image without one. */
    juce::Image grab (juce::Rectangle<int> screenArea);

    /** A top-level window on the screen, as the X server lists it. */
    struct Window
    {
        unsigned long id = 0;
        juce::Rectangle<int> bounds;
        bool isPopup = false;       // override-redirect: menus, tooltips
    };

    /** The shown top-level windows, bottom to top. */
    std::vector<Window> getShownWindows();

    /** The shown popup windows (menus, tooltips) that are not among those given. */
    std::vector<Window> getNewPopups (const std::vector<Window>& before);

    /** Waits for a popup that was not shown before and is at least `minSide` wide and high (a menu
        or a list, not the strips of a drop shadow); the topmost such one, nothing if none came. */
    std::optional<Window> waitForNewPopup (const std::vector<Window>& before, int minSide, int timeoutMilliseconds);

    /** The window that has the X input focus: its id, 0 for none, 1 for the window under the pointer. */
    unsigned long getInputFocus();
    void setInputFocus (unsigned long window);

    /** Whether a window is the other one or lies inside it; false for none or a window gone. */
    bool isWindowWithin (unsigned long window, unsigned long other);

    /** Whether any client asks for key presses on a window or on one of its parents below an outer
        window: X gives a key to the first such window on the way up from the pointer. */
    bool takesKeysBelow (unsigned long window, unsigned long outer);

    /** Where a window lies on the screen as the X server has it now; empty unless it is viewable. */
    juce::Rectangle<int> getWindowScreenBounds (unsigned long window);

    /** Whether the X server shows a top-level window viewable where the framework (and so every
        screen position it gives) believes it is: a window manager frames and moves a new window a
        while after the host placed it, and a click before that lands elsewhere. */
    bool isShownWhereTheHostSays (const juce::Component& topLevelWindow);

    /** Runs the message loop until isShownWhereTheHostSays holds, and, with a wanted place, the
        window lies there (give or take its frame). A window manager slowed by a busy machine may
        move a window after the framework last read its place, with no event to follow, or place a
        new window by its own rule: after a second of either, the host puts the window back where
        it believes it is, or at the wanted place, as hosts do; the window manager then answers
        with where the window really is. */
    bool waitUntilShownWhereTheHostSays (juce::Component& topLevelWindow, int timeoutMilliseconds,
                                         std::optional<juce::Point<int>> wantedTopLeft = {});

    /** Where the X server shows a top-level window and where the framework believes it is, for a
        failure's message; a window shown nowhere says whether it is mapped and framed. */
    juce::String describeWhereShown (const juce::Component& topLevelWindow);

    /** Whether the X server has a window viewable, mapped or unmapped, and in a window manager's
        frame, for a failure's message. */
    juce::String describeMapState (unsigned long window);

    /** The innermost window shown at a place on the screen; 0 for none. */
    unsigned long getWindowAt (juce::Point<int> screenPosition);

    /** Shows a plain window of this connection, an X client other than the host and the plug-in,
        in an area of the screen, above the others; 0 when it cannot. */
    unsigned long showWindowOfAnotherClient (juce::Rectangle<int> area);
    void removeWindowOfAnotherClient (unsigned long window);

    /** Shows a window of another X client for the window manager to frame, and gives it the
        keyboard, as a program that comes to the front has it (one that does not name its process,
        as xmessage); 0 when it cannot. Remove it with removeWindowOfAnotherClient. */
    unsigned long bringWindowOfAnotherClientToFront (juce::Rectangle<int> area);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};

/** Another X client whose short-lived windows keep taking the keyboard focus and going, on a
    thread of its own, as a host's own windows come and go while the plug-in's windows answer focus
    changes: a window the plug-in finds focused may be gone at its next request. Linux only;
    elsewhere it does nothing. */
class FocusChurn
{
public:
    FocusChurn();
    ~FocusChurn();

private:
    void run();

    std::atomic<bool> stopping { false };
    std::thread thread;
};
