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

    int countError (Display*, XErrorEvent*)
    {
        ++errorsReachingTheProcess;
        return 0;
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

    const auto goneWindow = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow (display, goneWindow);
    XSync (display, False);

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
#endif
