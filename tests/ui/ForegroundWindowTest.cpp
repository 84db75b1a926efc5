// GoogleTest before the X headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

// The framework's X11 declarations, for its display connection and loaded X library.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <platform/ForegroundWindow.h>

#if JUCE_LINUX
#include <unistd.h>

class ForegroundWindowTest : public ::testing::Test
{
protected:
    ForegroundWindowTest()
    {
        window.setBounds (10, 10, 50, 50);
        window.addToDesktop (0);
        window.setVisible (true);

        display = juce::XWindowSystem::getInstance()->getDisplay();
        x = juce::X11Symbols::getInstance();
        activeWindowAtom = x->xInternAtom (display, "_NET_ACTIVE_WINDOW", False);
        pidAtom = x->xInternAtom (display, "_NET_WM_PID", False);
    }

    ~ForegroundWindowTest() override
    {
        if (display != nullptr)
        {
            x->xDeleteProperty (display, x->xDefaultRootWindow (display), activeWindowAtom);
            x->xSync (display, False);
        }

        window.removeFromDesktop();
    }

    ::Window windowId() const
    {
        return (::Window) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle();
    }

    /** Plays the window manager: names the active window on the root window. */
    void setActiveWindow (::Window active)
    {
        long value = (long) active;
        x->xChangeProperty (display, x->xDefaultRootWindow (display), activeWindowAtom, XA_WINDOW, 32,
                            PropModeReplace, reinterpret_cast<unsigned char*> (&value), 1);
        x->xSync (display, False);
    }

    void setWindowPid (long pid)
    {
        x->xChangeProperty (display, windowId(), pidAtom, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*> (&pid), 1);
        x->xSync (display, False);
    }

    juce::Component window;
    ::Display* display = nullptr;
    juce::X11Symbols* x = nullptr;
    ::Atom activeWindowAtom = 0, pidAtom = 0;
};

TEST_F (ForegroundWindowTest, AnotherProcessOnlyWhenTheActiveWindowSaysSo)
{
    ASSERT_NE (display, nullptr);
    ASSERT_NE (window.getPeer(), nullptr);

    // No window manager has named an active window: cannot tell, so not another process.
    EXPECT_FALSE (Platform::isForegroundWindowOfAnotherProcess());

    setActiveWindow (windowId());
    setWindowPid ((long) ::getpid());
    EXPECT_FALSE (Platform::isForegroundWindowOfAnotherProcess());

    setWindowPid ((long) ::getpid() + 1);
    EXPECT_TRUE (Platform::isForegroundWindowOfAnotherProcess());

    // A window without a process id, and no active window at all.
    x->xDeleteProperty (display, windowId(), pidAtom);
    x->xSync (display, False);
    EXPECT_FALSE (Platform::isForegroundWindowOfAnotherProcess());

    setActiveWindow (0);
    EXPECT_FALSE (Platform::isForegroundWindowOfAnotherProcess());
}
#endif
