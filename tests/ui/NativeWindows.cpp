// The framework's X11 declarations, for its display connection and its loaded X library.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

#include "NativeWindows.h"
#include "../TestSupport.h"

#if JUCE_LINUX
 #include <poll.h>
#endif

namespace zelvano::test::native
{
   #if JUCE_LINUX
    namespace
    {
        // Each call goes through the framework's loaded X library, so these functions need no Xlib
        // linked of their own.
        juce::X11Symbols& x()     { return *juce::X11Symbols::getInstance(); }
        ::Display* display()      { return juce::XWindowSystem::getInstance()->getDisplay(); }
        ::Window toWindow (void* w) { return (::Window) (juce::pointer_sized_uint) w; }
    }

    // Every other function here checks this first, so without a server connection they return
    // nullptr, false or nothing and send no request.
    bool hasDisplay()
    {
        return display() != nullptr;
    }

    void* createHostWindow (int width, int height)
    {
        if (! hasDisplay())
            return nullptr;

        ::XSetWindowAttributes attributes {};
        attributes.background_pixel = 0xff00ff;   // shows where the editor left anything unpainted
        // A child of the root window at 0,0 with no border and the root's depth and visual;
        // CWBackPixel is the only mask bit, so background_pixel is the only attribute the server
        // reads.
        const auto window = x().xCreateWindow (display(), x().xDefaultRootWindow (display()), 0, 0,
                                               (unsigned int) width, (unsigned int) height, 0, CopyFromParent,
                                               InputOutput, nullptr, CWBackPixel, &attributes);
        // Mapping then syncing means the server has created and shown the window before the caller
        // uses the returned id.
        x().xMapWindow (display(), window);
        sync();
        return (void*) (juce::pointer_sized_uint) window;
    }

    void showHostWindow (void* window, bool shouldShow)
    {
        if (! hasDisplay() || window == nullptr)
            return;

        // Unmapping only hides the window; it keeps its id and children until destroyHostWindow.
        shouldShow ? x().xMapWindow (display(), toWindow (window)) : x().xUnmapWindow (display(), toWindow (window));
        sync();
    }

    void destroyHostWindow (void* window)
    {
        if (! hasDisplay() || window == nullptr)
            return;

        // The X server destroys a window's subwindows with it, which is why a key proxy from
        // createKeyProxy needs no call of its own.
        x().xDestroyWindow (display(), toWindow (window));
        sync();
    }

    void* createKeyProxy (void* hostWindow)
    {
        if (! hasDisplay() || hostWindow == nullptr)
            return nullptr;

        // An InputOnly window has no pixels, so no background or attributes are given (mask 0); at
        // -1,-1 and 1x1 it sits just outside the host's top-left corner.
        const auto window = x().xCreateWindow (display(), toWindow (hostWindow), -1, -1, 1, 1, 0, CopyFromParent,
                                               InputOnly, nullptr, 0, nullptr);
        x().xMapWindow (display(), window);
        sync();
        return (void*) (juce::pointer_sized_uint) window;
    }

    void manageInFrame (void* hostWindow, void* frame)
    {
        if (! hasDisplay() || hostWindow == nullptr || frame == nullptr)
            return;

        // WM_STATE holds two 32-bit items, the state and an icon window (None here); with format
        // 32 Xlib reads the data as longs, hence long and not int.
        long state[] = { NormalState, None };
        const auto wmState = x().xInternAtom (display(), "WM_STATE", False);
        x().xChangeProperty (display(), toWindow (hostWindow), wmState, wmState, 32, PropModeReplace,
                             reinterpret_cast<unsigned char*> (state), 2);
        x().xReparentWindow (display(), toWindow (hostWindow), toWindow (frame), 0, 0);
        sync();
    }

    bool giveKeyboardTo (void* window)
    {
        if (! hasDisplay() || window == nullptr)
            return false;

        // Until the window manager maps it, the server refuses: the trap takes the error.
        return runMessagesUntil ([window]
        {
            {
                // The sync sits inside the trap's scope so that the server's answer to the focus
                // request, refused or not, arrives while the trap is in place.
                const juce::XWindowSystemUtilities::ScopedErrorTrap trap (display());
                x().xSetInputFocus (display(), toWindow (window), RevertToParent, CurrentTime);
                sync();
            }

            // runMessagesUntil calls this again until the server names this window as the focus or
            // generousWaitMs passes, so a refused request is simply retried.
            return getKeyboardOwner() == window;
        }, generousWaitMs);
    }

    bool waitUntilViewable (void* window)
    {
        return hasDisplay() && window != nullptr && runMessagesUntil ([window]
        {
            ::XWindowAttributes attributes {};
            // A zero from xGetWindowAttributes, such as for a window already gone, counts as not
            // viewable; IsViewable needs the window and all its ancestors mapped.
            return x().xGetWindowAttributes (display(), toWindow (window), &attributes) != 0
                && attributes.map_state == IsViewable;
        }, generousWaitMs);
    }

    unsigned long getServerTime()
    {
        // A second connection of its own: events selected there are queued on it alone, so nothing
        // enters the framework's queue.
        auto* other = hasDisplay() ? x().xOpenDisplay (nullptr) : nullptr;

        if (other == nullptr)
            return CurrentTime;

        // A property change is stamped with the server's time.
        const auto window = x().xCreateWindow (other, x().xDefaultRootWindow (other), 0, 0, 1, 1, 0, CopyFromParent,
                                               InputOnly, nullptr, 0, nullptr);
        x().xSelectInput (other, window, PropertyChangeMask);
        const auto atom = x().xInternAtom (other, "ZELVANO_TEST_TIME", False);
        // Replacing the property with zero bytes still makes the server send PropertyNotify
        // stamped with its time; xSync waits until that event is queued on the connection.
        x().xChangeProperty (other, window, atom, XA_STRING, 8, PropModeReplace, nullptr, 0);
        x().xSync (other, False);

        ::XEvent event {};
        ::Time time = CurrentTime;

        // The last queued PropertyNotify wins; if none came, CurrentTime is returned, as when no
        // connection could be opened.
        while (x().xCheckTypedWindowEvent (other, window, PropertyNotify, &event))
            time = event.xproperty.time;

        x().xDestroyWindow (other, window);
        x().xCloseDisplay (other);
        return time;
    }

    void giveKeyboardAsOf (void* window, unsigned long time)
    {
        auto* other = hasDisplay() && window != nullptr ? x().xOpenDisplay (nullptr) : nullptr;

        if (other == nullptr)
            return;

        // The server ignores a focus request whose time is earlier than the last focus change;
        // xSync makes it handle the request before this returns, so a check right after sees the
        // outcome.
        x().xSetInputFocus (other, toWindow (window), RevertToParent, (::Time) time);
        x().xSync (other, False);
        x().xCloseDisplay (other);
    }

    void* getKeyboardOwner()
    {
        if (! hasDisplay())
            return nullptr;

        ::Window focus = 0;
        int revertTo = 0;
        // None is 0, so no focus window gives nullptr; revertTo is required by the call and
        // unused.
        x().xGetInputFocus (display(), &focus, &revertTo);
        return (void*) (juce::pointer_sized_uint) focus;
    }

    bool isKeyboardWithThisProcess()
    {
        const auto* owner = getKeyboardOwner();

        // Each component peer's native handle is compared with the focus window; with no peers or
        // no owner the answer is false.
        for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
            if (owner != nullptr && juce::ComponentPeer::getPeer (i)->getNativeHandle() == owner)
                return true;

        return false;
    }

    void makeFrontWindowOfThisProcess (void* window)
    {
        if (! hasDisplay() || window == nullptr)
            return;

        // Both properties use format 32 and so are written from a long, like WM_STATE above.
        long pid = (long) ::getpid();
        x().xChangeProperty (display(), toWindow (window), x().xInternAtom (display(), "_NET_WM_PID", False),
                             XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*> (&pid), 1);

        long active = (long) toWindow (window);
        x().xChangeProperty (display(), x().xDefaultRootWindow (display()), x().xInternAtom (display(), "_NET_ACTIVE_WINDOW", False),
                             XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*> (&active), 1);
        sync();
    }

    void sync()
    {
        if (! hasDisplay())
            return;

        // Waiting reads the server's events into Xlib's queue; the framework would handle them only
        // from a message it posts meanwhile. They are handed to it here, before this returns.
        x().xSync (display(), False);

        // QueuedAlready counts events Xlib has already read without reading more; only then is the
        // framework's handler for the X connection's file descriptor run at once, to read and
        // dispatch them.
        if (x().xEventsQueued (display(), QueuedAlready) > 0)
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x().xConnectionNumber (display()));
    }

    juce::Image grab (void* window, int width, int height)
    {
        if (! hasDisplay() || window == nullptr || width <= 0 || height <= 0)
            return {};

        // Syncing first lets requests still pending, drawing among them, reach the server before
        // the pixels are read.
        sync();
        auto* image = x().xGetImage (display(), toWindow (window), 0, 0, (unsigned int) width, (unsigned int) height, AllPlanes, ZPixmap);

        if (image == nullptr)
            return {};

        // Not cleared, since the loop below writes every pixel.
        juce::Image result (juce::Image::RGB, width, height, false);
        {
            const juce::Image::BitmapData pixels (result, juce::Image::BitmapData::writeOnly);

            for (int py = 0; py < height; ++py)
                for (int px = 0; px < width; ++px)
                    pixels.setPixelColour (px, py, juce::Colour ((juce::uint32) (XGetPixel (image, px, py) | 0xff000000ul)));
        }

        // The XImage belongs to the caller and is freed once its pixels are copied.
        x().xDestroyImage (image);
        return result;
    }

    void warpPointer (void* window, juce::Point<int> point)
    {
        if (! hasDisplay() || window == nullptr)
            return;

        // Source window 0 (None) moves the pointer wherever it is; the point is taken relative to
        // the destination window.
        x().xWarpPointer (display(), 0, toWindow (window), 0, 0, 0, 0, point.x, point.y);
        sync();
    }

    void sendPointerEntryAsAnotherClient (void* window, juce::Point<int> point)
    {
        if (! hasDisplay() || window == nullptr)
            return;

        auto* other = x().xOpenDisplay (nullptr);

        if (other == nullptr)
            return;

        XEvent event {};
        event.xcrossing.type = EnterNotify;
        event.xcrossing.display = other;
        event.xcrossing.window = toWindow (window);
        event.xcrossing.root = x().xDefaultRootWindow (other);
        event.xcrossing.time = CurrentTime;
        event.xcrossing.x = point.x;
        event.xcrossing.y = point.y;
        event.xcrossing.mode = NotifyNormal;
        event.xcrossing.detail = NotifyAncestor;
        event.xcrossing.same_screen = True;
        // With propagate False and EnterWindowMask, the server hands the event only to clients
        // that selected EnterWindowMask on this window itself.
        x().xSendEvent (other, toWindow (window), False, EnterWindowMask, &event);
        x().xSync (other, False);
        x().xCloseDisplay (other);

        // Until the event has reached this process's connection, left unread.
        ::pollfd connection { x().xConnectionNumber (display()), POLLIN, 0 };
        ::poll (&connection, 1, (int) generousWaitMs);
    }

    bool hasPaintsInFlight (void* window)
    {
        return hasDisplay() && window != nullptr
            && juce::XWindowSystem::getInstance()->getNumPaintsPendingForWindow (toWindow (window)) > 0;
    }
   #else
    // Without X every query answers no, nullptr or 0, and getServerTime gives 0, so the tests that
    // skip without a display still compile.
    bool hasDisplay()                                   { return false; }
    void* createHostWindow (int, int)                   { return nullptr; }
    void showHostWindow (void*, bool)                   {}
    void destroyHostWindow (void*)                      {}
    void* createKeyProxy (void*)                        { return nullptr; }
    void manageInFrame (void*, void*)                   {}
    bool giveKeyboardTo (void*)                         { return false; }
    void* getKeyboardOwner()                            { return nullptr; }
    bool waitUntilViewable (void*)                      { return false; }
    unsigned long getServerTime()                       { return 0; }
    void giveKeyboardAsOf (void*, unsigned long)        {}
    bool isKeyboardWithThisProcess()                    { return false; }
    void makeFrontWindowOfThisProcess (void*)           {}
    void sync()                                         {}
    juce::Image grab (void*, int, int)                  { return {}; }
    void warpPointer (void*, juce::Point<int>)          {}
    void sendPointerEntryAsAnotherClient (void*, juce::Point<int>) {}
    bool hasPaintsInFlight (void*)                      { return false; }
   #endif

    HostWindowWithKeyboard::HostWindowWithKeyboard()
        : window (createHostWindow (100, 100)), gotKeyboard (giveKeyboardTo (window)) {}

    HostWindowWithKeyboard::~HostWindowWithKeyboard()
    {
        destroyHostWindow (window);
    }

    bool HostWindowWithKeyboard::hasKeyboard() const
    {
        // Asks the server anew on each call, while gotKeyboard only records the outcome at
        // construction.
        return window != nullptr && getKeyboardOwner() == window;
    }
}
