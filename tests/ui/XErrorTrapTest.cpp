// GoogleTest before the X headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#if defined (__linux__)
#include <platform/linux/XErrorTrap.h>
#include <X11/Xlib.h>

#include <atomic>
#include <thread>

namespace
{
    std::atomic<int> errorsReachingTheProcess { 0 };
    std::atomic<int> lastRequestReachingTheProcess { 0 };

    int countError (Display*, XErrorEvent* event)
    {
        lastRequestReachingTheProcess = event->request_code;
        ++errorsReachingTheProcess;
        return 0;
    }

    /** Counts the X errors that reach the process's handler while in scope, as a GTK host's
        handler would see them (and end the process). */
    struct ProcessHandlerCounting
    {
        ProcessHandlerCounting()    { errorsReachingTheProcess = 0; }
        ~ProcessHandlerCounting()   { XSetErrorHandler (previous); }

        XErrorHandler previous = XSetErrorHandler (countError);
    };

    /** A window that no longer exists: every request naming it fails. */
    Window makeGoneWindow (Display* display)
    {
        const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 10, 10, 0, 0, 0);
        XDestroyWindow (display, window);
        XSync (display, False);
        return window;
    }

    // A host's own trap, on its GUI thread: it passes on what is not its display's.
    std::atomic<XErrorHandler> handlerUnderTheHostsTrap { nullptr };

    int hostTrap (Display* display, XErrorEvent* event)
    {
        const auto under = handlerUnderTheHostsTrap.load();
        return under != nullptr ? under (display, event) : 0;
    }
}

// A host's GUI thread may swap the process's error handler around its own requests at any moment,
// as a host built on the framework or on GTK 3 does, while our message thread traps its requests.
TEST (XErrorTrap, ErrorsOfItsDisplayNeverReachTheProcessWhileAnotherThreadSwapsTheHandler)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        GTEST_SKIP() << "No X display (run under xvfb-run)";

    const auto goneWindow = makeGoneWindow (display);

    const auto processHandler = XSetErrorHandler (countError);
    errorsReachingTheProcess = 0;

    std::atomic<bool> stop { false };
    std::thread host ([&stop]
    {
        while (! stop)
        {
            handlerUnderTheHostsTrap = XSetErrorHandler (hostTrap);
            std::this_thread::yield();
            XSetErrorHandler (handlerUnderTheHostsTrap);
        }
    });

    auto unnoticed = 0;

    for (int i = 0; i < 2000; ++i)
    {
        Platform::XErrorTrap trap (display);
        XWindowAttributes attributes;
        XGetWindowAttributes (display, goneWindow, &attributes);
        XSetInputFocus (display, goneWindow, RevertToParent, CurrentTime);

        if (! trap.failed())
            ++unnoticed;
    }

    stop = true;
    host.join();
    XSetErrorHandler (processHandler);
    XCloseDisplay (display);

    EXPECT_EQ (errorsReachingTheProcess.load(), 0);
    EXPECT_EQ (unnoticed, 0) << "traps that did not see their requests fail";
}
// A host that closes its window before it removes the plug-in's editor from it: the editor's window
// went with the host's, and every request removing it fails.
TEST (XErrorTrap, EditorRemovedAfterTheHostWindowWentRaisesNoError)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto* hostDisplay = XOpenDisplay (nullptr);

    if (display == nullptr || hostDisplay == nullptr)
        GTEST_SKIP() << "No X display (run under xvfb-run)";

    const auto hostWindow = XCreateSimpleWindow (hostDisplay, DefaultRootWindow (hostDisplay), 0, 0, 200, 100, 0, 0, 0);
    XMapWindow (hostDisplay, hostWindow);
    XSync (hostDisplay, False);

    juce::Component editor;
    editor.setBounds (0, 0, 200, 100);
    editor.addToDesktop (0, (void*) hostWindow);
    editor.setVisible (true);
    ASSERT_NE (editor.getPeer(), nullptr);
    XSync (display, False);

    XDestroyWindow (hostDisplay, hostWindow);
    XSync (hostDisplay, False);
    XCloseDisplay (hostDisplay);

    {
        const ProcessHandlerCounting counting;
        editor.removeFromDesktop();
        XSync (display, False);
    }

    EXPECT_EQ (errorsReachingTheProcess.load(), 0) << "the last of request " << lastRequestReachingTheProcess.load();
}

// The errors of requests made before a trap opened are not its own: they reach the handler that was
// in force for them, and the trap reports only its own requests.
TEST (XErrorTrap, ErrorsOfEarlierRequestsAreNotItsOwn)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        GTEST_SKIP() << "No X display (run under xvfb-run)";

    const auto goneWindow = makeGoneWindow (display);

    {
        const ProcessHandlerCounting counting;

        // Not synced: its error is still on the way when the trap opens.
        XMapWindow (display, goneWindow);
        Platform::XErrorTrap trap (display);
        XNoOp (display);
        EXPECT_FALSE (trap.failed());
        EXPECT_EQ (errorsReachingTheProcess.load(), 1);
    }

    {
        const ProcessHandlerCounting counting;

        // Within an outer trap, a nested one is not blamed for the outer one's failed request.
        Platform::XErrorTrap outer (display);
        XMapWindow (display, goneWindow);

        {
            Platform::XErrorTrap inner (display);
            XNoOp (display);
            EXPECT_FALSE (inner.failed());
        }

        EXPECT_TRUE (outer.failed());
        EXPECT_EQ (errorsReachingTheProcess.load(), 0);
    }

    XCloseDisplay (display);
}
#endif
