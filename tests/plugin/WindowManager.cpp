#include "WindowManager.h"

#include <TestSupport.h>

#if JUCE_LINUX
 #include <X11/Xatom.h>
 #include <X11/Xlib.h>

#include <memory>

namespace
{
    // Ended with the process however it ends: one left behind by a test killed on its time limit
    // would frame the windows of every later test on that display.
    std::unique_ptr<zelvano::test::ChildThatDiesWithUs> started;

    // The selection's owner that has answered a request: a window manager that manages.
    ::Window answeredOwner = None;

    /** A connection of its own with a window that is never shown, to ask the window manager
        what a frame around it would measure (_NET_REQUEST_FRAME_EXTENTS). A window manager
        answers from its event loop, once it has loaded its configuration and its theme, as it
        answers a window's map request; owning the selection says only that it has begun
        starting (openbox takes it first, and a starved openbox then left the tests' first
        window unmapped for over 20 s). */
    class Probe
    {
    public:
        Probe()
            : display (XOpenDisplay (nullptr))
        {
            if (display == nullptr)
                return;

            selection = XInternAtom (display, ("WM_S" + juce::String (DefaultScreen (display))).toRawUTF8(), False);
            request = XInternAtom (display, "_NET_REQUEST_FRAME_EXTENTS", False);
            extents = XInternAtom (display, "_NET_FRAME_EXTENTS", False);
            window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 10, 10, 0, 0, 0);
        }

        ~Probe()
        {
            if (display == nullptr)
                return;

            XDestroyWindow (display, window);
            XCloseDisplay (display);
        }

        bool isOpen() const     { return display != nullptr; }

        ::Window getOwner() const
        {
            return display != nullptr ? XGetSelectionOwner (display, selection) : None;
        }

        /** Asks again (a request sent while the manager was still starting may be dropped) and
            tells whether an answer to any request has come. */
        bool hasAnswered()
        {
            if (display == nullptr)
                return false;

            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = request;
            event.xclient.format = 32;
            XSendEvent (display, DefaultRootWindow (display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);

            Atom type = None;
            int format = 0;
            unsigned long count = 0, left = 0;
            unsigned char* data = nullptr;
            const auto read = XGetWindowProperty (display, window, extents, 0, 4, False, XA_CARDINAL,
                                                  &type, &format, &count, &left, &data) == Success;

            if (data != nullptr)
                XFree (data);

            return read && count == 4;
        }

    private:
        Display* display = nullptr;
        Atom selection = None, request = None, extents = None;
        ::Window window = None;
    };

    /** Waits until the display's window manager answers; false at the deadline or when the one
        this process started has ended. */
    bool answersWithin (Probe& probe, juce::uint32 timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + timeoutMs;

        for (;;)
        {
            if (probe.getOwner() != None && probe.hasAnswered())
                return true;

            if (juce::Time::getMillisecondCounter() >= end || (started != nullptr && ! started->isRunning()))
                return false;

            juce::Thread::sleep (20);
        }
    }

    juce::String describeStartedProcess()
    {
        if (started == nullptr)
            return "this process started no window manager";

        if (! started->isRunning())
            return "the openbox this process started has ended";

        // The state letter of /proc/PID/stat: R running, S sleeping, D waiting on a disk, T stopped.
        const auto stat = juce::File ("/proc/" + juce::String (started->getProcessId()) + "/stat").loadFileAsString();
        return "the openbox this process started (pid " + juce::String (started->getProcessId()) + ") is in state "
             + stat.fromLastOccurrenceOf (")", false, false).trim().substring (0, 1);
    }
}

bool WindowManager::ensureRunning (juce::String& whyNot)
{
    Probe probe;

    if (! probe.isOpen())
    {
        whyNot = "no X display";
        return false;
    }

    if (const auto owner = probe.getOwner(); owner != None && owner == answeredOwner)
        return true;

    // No session manager, and its own configuration folder (the temporary home of the tests).
    if (probe.getOwner() == None && (started == nullptr || ! started->isRunning()))
    {
        started = std::make_unique<zelvano::test::ChildThatDiesWithUs> (juce::StringArray { "openbox", "--sm-disable" });

        if (! started->isRunning())
        {
            whyNot = "openbox could not be started (tools/setup.sh installs it)";
            return false;
        }
    }

    // A fresh machine's first start under load reads its fonts without a cache for a long while.
    if (answersWithin (probe, 2 * zelvano::test::generousWaitMs))
    {
        answeredOwner = probe.getOwner();
        return true;
    }

    whyNot = "no window manager manages the display: " + describe();
    return false;
}

juce::String WindowManager::describe()
{
    Probe probe;

    if (! probe.isOpen())
        return "no X display";

    const auto owner = probe.getOwner();
    const auto answers = owner != None && answersWithin (probe, 1000);

    return (owner == None ? juce::String ("no window manager owns the display")
                          : "a window manager owns the display (" + juce::String::toHexString ((juce::int64) owner) + ") and "
                                + (answers ? "answers a request" : "answered no request within a second"))
         + "; " + describeStartedProcess();
}

#else

bool WindowManager::ensureRunning (juce::String&)
{
    return true;
}

juce::String WindowManager::describe()
{
    return {};
}

#endif
