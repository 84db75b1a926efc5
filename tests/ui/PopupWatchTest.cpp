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

    /** A view embedded in a host's window of its own, as a plug-in's window is. */
    struct EmbeddedView
    {
        EmbeddedView()
        {
            view.setBounds (0, 0, 400, 200);
            view.addToDesktop (0, host);
            view.setVisible (true);
            zelvano::test::native::sync();
        }

        ~EmbeddedView()
        {
            view.removeFromDesktop();
            zelvano::test::native::destroyHostWindow (host);
        }

        void* window() const { return view.getWindowHandle(); }

        void* host = zelvano::test::native::createHostWindow (400, 200);
        juce::Component view;
    };
}

// An embedded window asks for keys only while it has the keyboard, and learns that it has it from
// its FocusIn, which a busy message thread handles late: a Down typed as the list opened went to
// the host. The window the watch gives the keyboard asks for keys at once.
TEST (PopupWatch, WindowGivenTheKeyboardAsksForKeysBeforeItsFocusEventIsHandled)
{
    if (! zelvano::test::native::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    EmbeddedView embedded;
    ASSERT_NE (embedded.window(), nullptr);
    ASSERT_FALSE (asksForKeys (embedded.window())) << "an embedded window without the keyboard asks for keys";

    Platform::PopupWatch watch (embedded.window());
    EXPECT_TRUE (asksForKeys (embedded.window())) << "keys go past it until its FocusIn is handled";
}

// The keyboard can move on before the message thread has handled the FocusIn that the watch's
// request was ahead of: the window must not go on taking the host's keys once it has neither.
TEST (PopupWatch, WindowThatLostTheKeyboardBeforeItsFocusEventWasHandledStopsAskingForKeys)
{
    if (! zelvano::test::native::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    EmbeddedView embedded;
    {
        Platform::PopupWatch watch (embedded.window());
        ASSERT_TRUE (asksForKeys (embedded.window()));

        // Nothing handled meanwhile: the host takes the keyboard back at once.
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();
        juce::X11Symbols::getInstance()->xSetInputFocus (display, (::Window) (juce::pointer_sized_uint) embedded.host, RevertToParent, CurrentTime);
        zelvano::test::native::sync();
    }

    EXPECT_TRUE (zelvano::test::runMessagesUntil ([&] { return ! asksForKeys (embedded.window()); }, zelvano::test::generousWaitMs))
        << "the window still takes the keys typed over it while the host's window has the keyboard";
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
