// GoogleTest before the X headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

// The framework's X11 declarations, for its display connection and loaded X library.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <platform/ForegroundWindow.h>
#include <ui/toolkit/HostTooltipWindow.h>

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

    EXPECT_FALSE (Platform::isForegroundWindowOfThisProcess());

    setActiveWindow (windowId());
    setWindowPid ((long) ::getpid());
    EXPECT_FALSE (Platform::isForegroundWindowOfAnotherProcess());
    EXPECT_TRUE (Platform::isForegroundWindowOfThisProcess());

    setWindowPid ((long) ::getpid() + 1);
    EXPECT_TRUE (Platform::isForegroundWindowOfAnotherProcess());
    EXPECT_FALSE (Platform::isForegroundWindowOfThisProcess());

    // A window without a process id, and no active window at all.
    x->xDeleteProperty (display, windowId(), pidAtom);
    x->xSync (display, False);
    EXPECT_FALSE (Platform::isForegroundWindowOfAnotherProcess());
    EXPECT_FALSE (Platform::isForegroundWindowOfThisProcess());

    setActiveWindow (0);
    EXPECT_FALSE (Platform::isForegroundWindowOfAnotherProcess());
    EXPECT_FALSE (Platform::isForegroundWindowOfThisProcess());
}

TEST_F (ForegroundWindowTest, ActiveWindowThatIsGoneRaisesNoXErrorAndTellsNothing)
{
    ASSERT_NE (display, nullptr);

    // A window manager's active window that its owner has just destroyed.
    XSetWindowAttributes attributes {};
    const auto gone = x->xCreateWindow (display, x->xDefaultRootWindow (display), 0, 0, 1, 1, 0, CopyFromParent,
                                        InputOnly, nullptr, 0, &attributes);
    setActiveWindow (gone);
    x->xDestroyWindow (display, gone);
    x->xSync (display, False);

    static int errors = 0;
    errors = 0;
    const auto previous = x->xSetErrorHandler ([] (::Display*, ::XErrorEvent*) { ++errors; return 0; });

    EXPECT_FALSE (Platform::isForegroundWindowOfThisProcess());
    EXPECT_FALSE (Platform::isForegroundWindowOfAnotherProcess());
    x->xSync (display, False);

    x->xSetErrorHandler (previous);
    EXPECT_EQ (errors, 0) << "an X error reached the host's handler";
}

TEST_F (ForegroundWindowTest, TooltipsShowWhileTheHostWindowOfThisProcessIsInFront)
{
    ASSERT_NE (display, nullptr);

    juce::Label withTip;
    withTip.setTooltip ("a tip");
    withTip.setBounds (0, 0, 20, 20);
    window.addAndMakeVisible (withTip);
    Components::HostTooltipWindow tooltips;

    // The host's window, of this process, in front: the embedded window has had no focus of its own.
    setActiveWindow (windowId());
    setWindowPid ((long) ::getpid());
    EXPECT_EQ (tooltips.getTipFor (withTip), "a tip");

    juce::Label withoutTip;
    EXPECT_EQ (tooltips.getTipFor (withoutTip), "");

    // Another program in front: no tip, unless this process holds the focus itself.
    setWindowPid ((long) ::getpid() + 1);

    if (! juce::Process::isForegroundProcess())
    {
        EXPECT_EQ (tooltips.getTipFor (withTip), "");
    }
}
#endif
