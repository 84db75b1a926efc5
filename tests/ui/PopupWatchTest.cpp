// The pop-up watch on the X server, without a window manager or a host: what it asks of the server
// for the window a pop-up opens over, before the message thread has handled anything.

#include <gtest/gtest.h>

// The framework's X11 declarations: its display connection and its loaded X library.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <platform/PopupWatch.h>

#include "NativeWindows.h"
#include "../TestSupport.h"

#if JUCE_LINUX
namespace
{
    /** Whether this process asks the server for a window's key presses. */
    bool asksForKeys (void* window)
    {
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();
        ::XWindowAttributes attributes {};
        return juce::X11Symbols::getInstance()->xGetWindowAttributes (display, (::Window) (juce::pointer_sized_uint) window, &attributes) != 0
            && (attributes.your_event_mask & KeyPressMask) != 0;
    }
}

// An embedded window asks for keys only while it has the keyboard, and learns that it has it from
// its FocusIn, which a busy message thread handles late: a Down typed as the list opened went to
// the host. The window the watch gives the keyboard asks for keys at once.
TEST (PopupWatch, WindowGivenTheKeyboardAsksForKeysBeforeItsFocusEventIsHandled)
{
    namespace native = zelvano::test::native;

    if (! native::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    auto* host = native::createHostWindow (400, 200);
    {
        juce::Component view;
        view.setBounds (0, 0, 400, 200);
        view.addToDesktop (0, host);
        view.setVisible (true);
        native::sync();

        ASSERT_NE (view.getWindowHandle(), nullptr);
        ASSERT_FALSE (asksForKeys (view.getWindowHandle())) << "an embedded window without the keyboard asks for keys";

        {
            Platform::PopupWatch watch (view.getWindowHandle());
            EXPECT_TRUE (asksForKeys (view.getWindowHandle())) << "keys go past it until its FocusIn is handled";
        }

        view.removeFromDesktop();
    }
    native::destroyHostWindow (host);
}

// The keyboard can move on before the message thread has handled the FocusIn that the watch's
// request was ahead of: the window must not go on taking the host's keys once it has neither.
TEST (PopupWatch, WindowThatLostTheKeyboardBeforeItsFocusEventWasHandledStopsAskingForKeys)
{
    namespace native = zelvano::test::native;

    if (! native::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    auto* host = native::createHostWindow (400, 200);
    {
        juce::Component view;
        view.setBounds (0, 0, 400, 200);
        view.addToDesktop (0, host);
        view.setVisible (true);
        native::sync();

        {
            Platform::PopupWatch watch (view.getWindowHandle());
            ASSERT_TRUE (asksForKeys (view.getWindowHandle()));

            // Nothing handled meanwhile: the host takes the keyboard back at once.
            auto* display = juce::XWindowSystem::getInstance()->getDisplay();
            juce::X11Symbols::getInstance()->xSetInputFocus (display, (::Window) (juce::pointer_sized_uint) host, RevertToParent, CurrentTime);
            native::sync();
        }

        EXPECT_TRUE (zelvano::test::runMessagesUntil ([&] { return ! asksForKeys (view.getWindowHandle()); },
                                                      zelvano::test::generousWaitMs))
            << "the window still takes the keys typed over it while the host's window has the keyboard";

        view.removeFromDesktop();
    }
    native::destroyHostWindow (host);
}

// As a pop-up opens nobody may hold the keyboard (the window manager had it, or a window went):
// closing gave it back to nobody, though the caller named the host's window that had it.
TEST (PopupWatch, KeyboardThatNobodyHeldGoesBackToTheHostsWindowThatHadItBefore)
{
    namespace native = zelvano::test::native;

    if (! native::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    const native::HostWindowWithKeyboard host;
    ASSERT_TRUE (host.gotKeyboard);

    juce::Component view;
    view.setBounds (0, 0, 300, 100);
    view.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    view.setVisible (true);
    ASSERT_TRUE (native::waitUntilViewable (view.getWindowHandle()));

    {
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();
        juce::X11Symbols::getInstance()->xSetInputFocus (display, None, RevertToNone, CurrentTime);
        native::sync();
    }

    {
        Platform::PopupWatch watch (view.getWindowHandle(), (std::uintptr_t) (juce::pointer_sized_uint) host.window);
        watch.giveKeyboardBack();
        native::sync();
    }

    EXPECT_TRUE (host.hasKeyboard()) << "the keyboard went back to nobody";
    view.removeFromDesktop();
}
#endif
