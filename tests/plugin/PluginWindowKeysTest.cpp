// Where keys typed with the pointer over the plug-in's window go, end to end in the headless host
// under a window manager: to the host while its window holds the keyboard, to the plug-in while
// one of its fields or lists does. Positions are the window's layout at scale 1 (see
// PluginWindowTest.cpp).

#include "PluginFixture.h"
#include "ScreenInput.h"
#include "TestSupport.h"
#include "WindowManager.h"

#include <PluginWindow.h>

#include <atomic>
#include <functional>

namespace
{
    constexpr int waitMs = (int) zelvano::test::generousWaitMs;    // only a failing test waits this long

    const juce::Point<int> genreField { 192, 20 };
    const juce::Point<int> importTab { 726, 20 };
    const juce::Point<int> importField { 140, 20 };
    const juce::Point<int> restingPlace { 1130, 120 };     // nothing reacts there
    const juce::Point<int> emptyLeftBar { 20, 150 };

    /** Counts the keys that reach the host's own window. */
    struct HostKeys : public juce::KeyListener
    {
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override
        {
            last = key;
            ++count;
            return true;
        }

        juce::KeyPress last;
        int count = 0;
    };
}

class PluginWindowKeysTest : public PluginFixture
{
protected:
    void SetUp() override
    {
       #if ! JUCE_LINUX
        GTEST_SKIP() << "The window tests drive the keyboard through the X server (XTest), which only Linux has";
       #else
        if (! input.isAvailable())
            GTEST_SKIP() << "No X display with the XTest extension: the window tests need one (run under xvfb-run)";

        juce::String whyNoWindowManager;
        ASSERT_TRUE (WindowManager::ensureRunning (whyNoWindowManager)) << whyNoWindowManager;
        xErrorsBefore = PluginWindow::getXErrorCount();

        setUpWithFactorySettings();

        if (HasFatalFailure())
            return;

        juce::String error;
        window = PluginWindow::open (*plugin, {}, error);
        ASSERT_NE (window, nullptr) << error;
        ASSERT_NE (window->getPeer(), nullptr);
        hostWindow = (unsigned long) (juce::pointer_sized_uint) window->getPeer()->getNativeHandle();

        ASSERT_TRUE (waitUntil ([this]
        {
            pluginWindow = input.getWindowAt (window->getEditorScreenBounds().getCentre());
            return window->getEditorSize().getWidth() > 10 && pluginWindow != hostWindow
                && input.isWindowWithin (pluginWindow, hostWindow)
                && input.isShownWhereTheHostSays (*window);
        })) << "the plug-in's window did not show in the host's";

        focusBefore = input.getInputFocus();
        window->addKeyListener (&hostKeys);
       #endif
    }

    void TearDown() override
    {
        if (window != nullptr)
            window->removeKeyListener (&hostKeys);

        if (focusBefore != 0)
            input.setInputFocus (focusBefore);

        window.reset();
        PluginWindow::runMessageLoop (50);

        EXPECT_EQ (PluginWindow::getXErrorCount(), xErrorsBefore) << "X errors reached the host, the last: "
                                                               << PluginWindow::getLastXError();
        PluginFixture::TearDown();
    }

    juce::Point<int> onScreen (juce::Point<int> inWindow) const
    {
        return window->getEditorScreenBounds().getTopLeft() + inWindow;
    }

    /** Runs the message loop until the condition holds, the pointer resting as a hand does. */
    bool waitUntil (const std::function<bool()>& condition, int timeoutMs = waitMs)
    {
        return PluginWindow::runMessageLoopUntil ([&]
        {
            if (condition())
                return true;

            input.nudge();
            return false;
        }, timeoutMs);
    }

    /** Gives the host's own window the keyboard, as a DAW's has it when the user works in it, and
        leaves the pointer resting on the plug-in's window. */
    bool giveKeyboardToHostWithPointerOverPlugin()
    {
        input.moveTo (onScreen (restingPlace));
        input.setInputFocus (hostWindow);
        return waitUntil ([&] { return input.getInputFocus() == hostWindow; });
    }

    /** The plug-in's window or one of its popups has the keyboard. */
    bool isKeyboardWithPlugin()
    {
        const auto focus = input.getInputFocus();
        return input.isWindowWithin (focus, pluginWindow) || ! input.isWindowWithin (focus, hostWindow);
    }

    juce::String describeChoices()
    {
        const auto xml = plugin->getStateXml();
        return xml != nullptr ? xml->toString() : juce::String();
    }

    ScreenInput input;
    std::unique_ptr<PluginWindow> window;
    HostKeys hostKeys;
    unsigned long hostWindow = 0, pluginWindow = 0, focusBefore = 0;
    int xErrorsBefore = 0;
};

TEST_F (PluginWindowKeysTest, HostKeysPassTheWindowUnderThePointerButFieldsAndListsKeepTheirs)
{
    {
        SCOPED_TRACE ("the host's window holds the keyboard");
        ASSERT_TRUE (giveKeyboardToHostWithPointerOverPlugin()) << "the host's window did not get the keyboard";
        ASSERT_EQ (input.getWindowAt (onScreen (restingPlace)), pluginWindow);

        // Twice: the first may come with the focus change's own events to the plug-in's window.
        for (int round = 0; round < 2; ++round)
        {
            const auto before = hostKeys.count;
            input.typeKey ("space");
            EXPECT_TRUE (waitUntil ([&] { return hostKeys.count > before; })) << "space did not reach the host";
            EXPECT_EQ (hostKeys.last.getKeyCode(), juce::KeyPress::spaceKey);
        }
    }

    {
        SCOPED_TRACE ("an open list holds the keyboard");
        ASSERT_TRUE (giveKeyboardToHostWithPointerOverPlugin());
        const auto choicesBefore = describeChoices();
        const auto shownBefore = input.getShownWindows();
        input.click (onScreen (genreField));
        ASSERT_TRUE (waitUntil ([&] { return ! input.getNewPopups (shownBefore).empty() && isKeyboardWithPlugin(); }))
            << "the list did not open with the keyboard";

        const auto before = hostKeys.count;
        input.moveTo (onScreen (restingPlace));
        input.typeKey ("Down");
        input.typeKey ("Return");
        EXPECT_TRUE (waitUntil ([&] { return describeChoices() != choicesBefore; })) << "Down and Return chose nothing";
        EXPECT_EQ (hostKeys.count, before) << "a key typed into the list reached the host";

        if (! input.getNewPopups (shownBefore).empty())
        {
            input.typeKey ("Escape");
            input.click (onScreen (emptyLeftBar));
        }
    }

    // The import bar takes the genre field's place.
    {
        SCOPED_TRACE ("a field is being edited");
        ASSERT_TRUE (giveKeyboardToHostWithPointerOverPlugin());
        input.click (onScreen (importTab));
        input.click (onScreen (importField));
        ASSERT_TRUE (waitUntil ([&] { return isKeyboardWithPlugin(); })) << "the field did not take the keyboard";

        const auto before = hostKeys.count;
        input.moveTo (onScreen (restingPlace));
        input.typeText ("x");
        input.typeKey ("Return");     // ends the edit, which gives the keyboard back to the host
        EXPECT_TRUE (waitUntil ([&] { return ! isKeyboardWithPlugin(); })) << "Return did not reach the field";
        EXPECT_EQ (hostKeys.count, before) << "a key typed into the field reached the host";
    }
}
