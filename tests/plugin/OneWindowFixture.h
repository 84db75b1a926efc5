#pragma once

#include "PluginFixture.h"
#include "ScreenInput.h"
#include "TestSupport.h"
#include "WindowManager.h"

#include <PluginWindow.h>

#include <functional>
#include <memory>

/** One plug-in window open in the headless host under a window manager, shown where the host put
    it, with the X input focus it found noted: the window, the host's window around it and the
    plug-in's own X window. The focus goes back and the window closes at the end, and a test fails
    on any X error that reached the host (a GTK host dies of the first). Linux only; elsewhere the
    tests skip. */
class OneWindowFixture : public PluginFixture
{
protected:
    void SetUp() override
    {
       #if ! JUCE_LINUX
        GTEST_SKIP() << "The window tests drive the pointer and the keyboard through the X server (XTest), which only Linux has";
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

        // Shown once the plug-in's view has its size and lies, framed, where the host put it.
        ASSERT_TRUE (input.waitUntilShownWhereTheHostSays (*window, (int) zelvano::test::generousWaitMs))
            << "the window is not where the host says: " << input.describeWhereShown (*window)
            << "; " << WindowManager::describe();
        ASSERT_TRUE (waitUntil ([this]
        {
            pluginWindow = input.getWindowAt (window->getEditorScreenBounds().getCentre());
            return window->getEditorSize().getWidth() > 10 && pluginWindow != hostWindow
                && input.isWindowWithin (pluginWindow, hostWindow)
                && input.isShownWhereTheHostSays (*window);
        })) << "the plug-in's window did not show in the host's";

        focusBefore = input.getInputFocus();
       #endif
    }

    void TearDown() override
    {
        if (focusBefore != 0)
            input.setInputFocus (focusBefore);

        // The plug-in's connection is served by the host's loop only while it has a window: what
        // it asked for until now is answered first. Closing syncs it once more, and the host's
        // own connection is answered after the close.
        EXPECT_TRUE (input.waitUntilAnswered ((int) zelvano::test::generousWaitMs)) << "the X connections never fell quiet";
        window.reset();
        EXPECT_TRUE (input.waitUntilAnswered ((int) zelvano::test::generousWaitMs)) << "the X connections never fell quiet";

        EXPECT_EQ (PluginWindow::getXErrorCount(), xErrorsBefore) << "X errors reached the host, the last: "
                                                               << PluginWindow::getLastXError();
        PluginFixture::TearDown();
    }

    /** Whether the fixture has a window for the test (not skipped, nothing fatal). */
    bool isReady() const    { return window != nullptr && ! HasFatalFailure() && ! IsSkipped(); }

    juce::Point<int> onScreen (juce::Point<int> inWindow) const
    {
        return window->getEditorScreenBounds().getTopLeft() + inWindow;
    }

    /** Runs the message loop until the condition holds, the pointer resting. */
    bool waitUntil (const std::function<bool()>& condition, int timeoutMs = (int) zelvano::test::generousWaitMs)
    {
        return input.waitUntil (condition, timeoutMs);
    }

    ScreenInput input;
    std::unique_ptr<PluginWindow> window;
    unsigned long hostWindow = 0, pluginWindow = 0, focusBefore = 0;
    int xErrorsBefore = 0;
};
