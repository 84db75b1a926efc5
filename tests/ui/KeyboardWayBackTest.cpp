// Where the keyboard goes once a pop-up closed, on the X server without a window manager: the test
// plays the window manager's part.

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <ui/toolkit/HostKeyboard.h>
#include <ui/toolkit/PopupOwner.h>

#include "NativeWindows.h"
#include "../TestSupport.h"

#include <memory>
#include <optional>

namespace
{
    namespace native = zelvano::test::native;

    /** Notes that the framework told its focus listeners of a component losing the focus. */
    struct FocusLeft : juce::FocusChangeListener
    {
        FocusLeft()             { juce::Desktop::getInstance().addFocusChangeListener (this); }
        ~FocusLeft() override   { juce::Desktop::getInstance().removeFocusChangeListener (this); }

        void globalFocusChanged (juce::Component* focused) override   { told = told || focused == nullptr; }

        bool told = false;
    };

    /** Runs the message loop until no pop-up's owner decides where the view's keyboard goes, and
        the server has done what the way back asked. */
    bool waitUntilWayBackIsOver (juce::Component& view)
    {
        const auto over = zelvano::test::runMessagesUntil ([&view] { return ! Components::PopupOwner::decidesKeyboardOf (view); },
                                                            zelvano::test::generousWaitMs);
        native::sync();
        return over;
    }
}

// A window manager gives a window the keyboard for the press that chose it, stamped with the press's
// time, and the server refuses that once the keyboard moved later. The focus change in our window as
// a pop-up goes handed the keyboard to the host's window at once: a window manager a little late
// then lost the window the user chose. The pop-up's owner alone decides, once the window manager had
// its time: the chosen window keeps the keyboard, and a palette that takes none lets it go back.
TEST (KeyboardWayBack, WindowTheUserChoseForAPopupKeepsTheKeyboardThoughOurFocusChangesAsItCloses)
{
    if (! native::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    struct Case { const char* name; bool chosenWindowTakesKeyboard; };

    for (const auto& c : { Case { "a window that takes the keyboard", true },
                           Case { "a palette that takes none", false } })
    {
        SCOPED_TRACE (c.name);

        const native::HostWindowWithKeyboard host;
        ASSERT_TRUE (host.gotKeyboard);
        auto* chosen = native::createHostWindow (100, 100);

        juce::Component view, field;
        field.setWantsKeyboardFocus (true);
        field.setBounds (10, 10, 100, 20);
        view.addAndMakeVisible (field);
        view.setBounds (0, 0, 300, 100);
        view.addToDesktop (0);
        view.setVisible (true);
        Components::HostKeyboard keyboard (view);

        // The pointer comes over the window, as before any click: it learns whose keyboard it is.
        ASSERT_TRUE (native::waitUntilViewable (view.getWindowHandle()));
        native::warpPointer (view.getWindowHandle(), { 150, 80 });
        const auto hostWindow = (std::uintptr_t) (juce::pointer_sized_uint) host.window;
        ASSERT_TRUE (zelvano::test::runMessagesUntil ([&view, hostWindow]
        {
            return Components::HostKeyboard::getOwnerBefore (view) == std::optional<std::uintptr_t> (hostWindow);
        }, zelvano::test::generousWaitMs)) << "the window never learned the host's window";

        bool userLeft = false, closeAsked = false;
        std::optional<Components::PopupOwner> popup;
        popup.emplace (view, Components::PopupOwner::Rules { [&closeAsked] { closeAsked = true; }, {},
                                                             [&userLeft] { return userLeft; } });
        ASSERT_TRUE (native::isKeyboardWithThisProcess());

        // The press in the chosen window, and the owner's verdict that the user went there.
        const auto pressTime = native::getServerTime();
        userLeft = true;
        ASSERT_TRUE (zelvano::test::runMessagesUntil ([&closeAsked] { return closeAsked; }, zelvano::test::generousWaitMs));
        popup->closed();

        // The framework moves the focus in our window as its pop-up goes.
        field.grabKeyboardFocus();
        ASSERT_TRUE (field.hasKeyboardFocus (false));
        {
            FocusLeft focusLeft;
            field.giveAwayKeyboardFocus();
            ASSERT_TRUE (zelvano::test::runMessagesUntil ([&focusLeft] { return focusLeft.told; }, zelvano::test::generousWaitMs));
        }

        if (c.chosenWindowTakesKeyboard)
            native::giveKeyboardAsOf (chosen, pressTime);

        ASSERT_TRUE (waitUntilWayBackIsOver (view));

        if (c.chosenWindowTakesKeyboard)
            EXPECT_EQ (native::getKeyboardOwner(), chosen) << "the host's window took the keyboard from the window the user chose";
        else
            EXPECT_TRUE (host.hasKeyboard()) << "the keyboard stayed with the plug-in's window";

        popup.reset();
        view.removeFromDesktop();
        native::destroyHostWindow (chosen);
    }
}

// As a pop-up's window goes, a window manager that finds the keyboard nowhere may give it to another
// client's window (another instance's host window) or to its own frame, after the owner gave it
// back: the owner takes it back while its way back runs. The host's own moves within its window
// stay: a JUCE host hands the keyboard between its window and the key proxy inside it, and the way
// back took it from the host's window back to the proxy that had it before.
TEST (KeyboardWayBack, KeyboardMovedOutOfTheHostsWindowAsAPopupClosesComesBackButAMoveWithinItStays)
{
    if (! native::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    enum class MovedTo { anotherClientsWindow, windowManagersFrame, hostsOwnWindow };
    struct Case { const char* name; MovedTo movedTo; bool comesBack; };

    for (const auto& c : { Case { "the window manager moves it to another client's window", MovedTo::anotherClientsWindow, true },
                           Case { "the window manager moves it to its frame around the host's window", MovedTo::windowManagersFrame, true },
                           Case { "the host moves it from its key proxy to its window", MovedTo::hostsOwnWindow, false } })
    {
        SCOPED_TRACE (c.name);

        // The frame goes last: the host's window lies in it.
        using HostWindow = std::unique_ptr<void, void (*) (void*)>;
        const HostWindow frame (native::createHostWindow (300, 300), native::destroyHostWindow);
        const native::HostWindowWithKeyboard host;
        ASSERT_TRUE (host.gotKeyboard);
        native::manageInFrame (host.window, frame.get());
        auto* keyProxy = native::createKeyProxy (host.window);
        native::giveKeyboardAsOf (keyProxy, 0);
        native::sync();
        ASSERT_EQ (native::getKeyboardOwner(), keyProxy);
        const HostWindow otherClients (native::createHostWindow (100, 100), native::destroyHostWindow);
        auto* movedTo = c.movedTo == MovedTo::anotherClientsWindow ? otherClients.get()
                      : c.movedTo == MovedTo::windowManagersFrame  ? frame.get()
                                                                   : host.window;

        juce::Component view;
        view.setBounds (0, 0, 300, 100);
        view.addToDesktop (0);
        view.setVisible (true);
        ASSERT_TRUE (native::waitUntilViewable (view.getWindowHandle()));

        {
            Components::PopupOwner popup (view, {});
            ASSERT_TRUE (native::isKeyboardWithThisProcess());
            popup.closed();
            native::sync();
            ASSERT_EQ (native::getKeyboardOwner(), keyProxy) << "closing did not give the keyboard back";
            native::giveKeyboardAsOf (movedTo, 0);    // CurrentTime: a move of the window manager's or the host's own
            native::sync();
        }

        ASSERT_TRUE (waitUntilWayBackIsOver (view));

        if (c.comesBack)
            EXPECT_EQ (native::getKeyboardOwner(), keyProxy) << "the keyboard stayed where the window manager moved it";
        else
            EXPECT_EQ (native::getKeyboardOwner(), movedTo) << "the way back undid the host's own move";

        view.removeFromDesktop();
    }
}

// A pop-up of one instance's window can close while another instance's is open: its way back is
// then kept by the newer one's owner, and must still speak for the window it was opened from.
TEST (KeyboardWayBack, PopupClosedWhileAnotherWindowsIsOpenStillDecidesForItsOwnWindow)
{
    if (! native::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    juce::Component first, second;

    for (auto* view : { &first, &second })
    {
        view->setBounds (view == &first ? 0 : 400, 0, 300, 100);
        view->addToDesktop (0);
        view->setVisible (true);
        ASSERT_TRUE (native::waitUntilViewable (view->getWindowHandle()));
    }

    {
        std::optional<Components::PopupOwner> older;
        older.emplace (first, Components::PopupOwner::Rules {});
        Components::PopupOwner newer (second, {});

        older->closed();
        older.reset();
        newer.closed();
    }

    EXPECT_TRUE (Components::PopupOwner::decidesKeyboardOf (first)) << "the older pop-up's way back was filed under the other window";
    EXPECT_TRUE (Components::PopupOwner::decidesKeyboardOf (second));

    ASSERT_TRUE (zelvano::test::runMessagesUntil ([&] { return ! Components::PopupOwner::decidesKeyboardOf (first)
                                                              && ! Components::PopupOwner::decidesKeyboardOf (second); },
                                                  zelvano::test::generousWaitMs));

    for (auto* view : { &first, &second })
        view->removeFromDesktop();
}
