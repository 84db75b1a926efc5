// Every pop-up of the plug-in's window (menus, drop-down lists, a text field's right-click menu), end
// to end in the headless host under a window manager, with another program's window and another
// instance's window on the screen: they hold the keyboard while open, close without a choice when the
// user goes elsewhere, with the window, and without the XInput extension too, and where the keyboard
// goes once they closed. Positions are the window's layout at scale 1 (see PluginWindowTest.cpp and WindowLayout.h).

#include "OneWindowFixture.h"
#include "WindowLayout.h"

#if JUCE_LINUX
 #include <dlfcn.h>
#endif

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace
{
    using namespace WindowLayout;

    // Only a pop-up that never closes waits this long: how fast one goes is the machine's business.
    constexpr int closeMs = (int) zelvano::test::generousWaitMs;

    const juce::Point<int> genreField { 192, 20 };

    const juce::Rectangle<int> otherArea { 900, 600, 200, 200 };
    const juce::Point<int> secondWindowPlace { 0, 300 };

    // Set in the child process that runs a test again without libXi.
    constexpr auto withoutLibXiVariable = "ZELVANO_TEST_LIBXI_REFUSED";
}

class PluginWindowPopupsTest : public OneWindowFixture
{
protected:
    void SetUp() override
    {
        OneWindowFixture::SetUp();

        if (! isReady())
            return;

        // Another program's window that has had the keyboard: the window manager's choice when it
        // gives the keyboard to a window of its own choosing. A press in it gives it the keyboard.
        other = input.bringWindowOfAnotherClientToFront (otherArea);
        ASSERT_NE (other, 0u);
    }

    void TearDown() override
    {
        if (other != 0)
            input.removeWindowOfAnotherClient (other);

        removeWindowsShown();

        // A host closes an instance's window before it deletes the instance.
        secondWindow.reset();
        secondInstance.reset();
        OneWindowFixture::TearDown();
    }

    bool isPopupShown (const std::vector<ScreenInput::Window>& before)
    {
        for (const auto& popup : input.getNewPopups (before))
            if (popup.bounds.getWidth() >= menuItem && popup.bounds.getHeight() >= menuItem)
                return true;

        return false;
    }

    /** The topmost new pop-up of a menu's size (not the strips of a drop shadow), once shown. */
    std::optional<ScreenInput::Window> waitForPopup (const std::vector<ScreenInput::Window>& before)
    {
        return input.waitForNewPopup (before, menuItem, closeMs);
    }

    struct Popup
    {
        const char* name;
        std::function<void (PluginWindowPopupsTest&)> open;
        int downsToPick = 0;        // Down presses before Return that pick an item; 0: none is picked
        bool pickShows = true;      // whether the item picked changes the state or the window
    };

    static std::vector<Popup> getPopups()
    {
        const auto click = [] (juce::Point<int> where)
        {
            return [where] (PluginWindowPopupsTest& test) { test.input.click (test.onScreen (where)); };
        };

        // A menu at the pointer chooses the item under it when the button comes up a while after it
        // appeared: its right click releases with its press.
        const auto rightClick = [] (juce::Point<int> where)
        {
            return [where] (PluginWindowPopupsTest& test)
            {
                test.input.moveTo (test.onScreen (where) + juce::Point<int> (1, 1));
                test.input.moveTo (test.onScreen (where));
                test.input.tap (ScreenInput::rightButton);
            };
        };

        // The length menu starts with "Cancel": the second item is the shortest length, which the
        // Intro's 8 bars are not. The genre list moves to the next genre. The field's menu starts
        // with "Cut", of nothing: no text is selected after the right click.
        return {
            { "settings menu with its submenu open", [] (PluginWindowPopupsTest& test)
              {
                  const auto before = test.input.getShownWindows();
                  test.input.click (test.onScreen (productLogo));

                  // "About", a separator, then "Scale", which opens its submenu.
                  if (const auto menu = test.waitForPopup (before))
                      test.input.click ({ menu->bounds.getCentreX(),
                                          menu->bounds.getY() + menuBorder + menuItem + menuSeparator + menuItem / 2 });
              } },
            { "part menu", rightClick (firstBlock) },
            { "length menu", click (firstLengthBox), 2 },
            { "genre list", click (genreField), 1 },
            { "import field's menu", rightClick (importField), 1, false },
        };
    }

    /** Opens a pop-up, the host having the keyboard; false with a failure when it did not open or
        did not take the keyboard. */
    bool open (const Popup& popup, std::vector<ScreenInput::Window>& before)
    {
        if (juce::String (popup.name).startsWith ("import") && ! importBarShown)
        {
            input.click (onScreen (importTab));
            importBarShown = true;
        }

        input.moveTo (onScreen (restingPlace));

        // The keyboard may still be on its way back from the last pop-up, and the test host hands it
        // on to its own key proxy: wait until the host's window holds it.
        input.setInputFocus (hostWindow);

        if (! waitUntil ([this] { return isKeyboardWithHost(); }))
        {
            ADD_FAILURE() << "the host's window did not get the keyboard";
            return false;
        }

        before = input.getShownWindows();
        popup.open (*this);

        if (! waitUntil ([&] { return isPopupShown (before); }))
        {
            ADD_FAILURE() << "it did not open";
            return false;
        }

        // The plug-in's window, or the pop-up's own.
        const auto tookKeyboard = waitUntil ([&]
        {
            const auto focus = input.getInputFocus();

            for (const auto& shown : input.getNewPopups (before))
                if (shown.id == focus)
                    return true;

            return input.isWindowWithin (focus, pluginWindow);
        });

        if (! tookKeyboard)
            ADD_FAILURE() << "the keyboard stayed with the host while it is open: it is with " << describeKeyboard();

        return tookKeyboard;
    }

    /** The host's window, or one of its own inside it (the test host hands the keyboard on to its
        key proxy), has the keyboard. */
    bool isKeyboardWithHost()
    {
        const auto focus = input.getInputFocus();
        return input.isWindowWithin (focus, hostWindow) && ! input.isWindowWithin (focus, pluginWindow);
    }

    juce::String describeKeyboard()
    {
        const auto focus = input.getInputFocus();
        return input.isWindowWithin (focus, pluginWindow) ? "the plug-in's window"
             : input.isWindowWithin (focus, hostWindow)   ? "the host's window"
             : focus == other                             ? "the other program's window"
             : input.isWindowWithin (focus, secondHostWindow) && secondHostWindow != 0 ? "the other instance's host window"
             : focus <= 1                                 ? "no window"
                                                          : "window " + juce::String::toHexString ((juce::int64) focus);
    }

    /** Where the window manager put the other program's window (its frame's place may differ from
        the place asked for). */
    juce::Rectangle<int> getOtherBounds()
    {
        const auto bounds = input.getWindowScreenBounds (other);
        return bounds.isEmpty() ? otherArea : bounds;
    }

    /** A second instance with its window in a host window of its own, below the first. */
    bool openSecondWindow()
    {
        secondInstance = createInstance();

        if (secondInstance == nullptr)
            return false;

        juce::String error;
        secondWindow = PluginWindow::open (*secondInstance, secondWindowPlace, error);

        if (secondWindow == nullptr || secondWindow->getPeer() == nullptr)
        {
            ADD_FAILURE() << "the second window did not open: " << error;
            return false;
        }

        secondHostWindow = (unsigned long) (juce::pointer_sized_uint) secondWindow->getPeer()->getNativeHandle();

        if (! input.waitUntilShownWhereTheHostSays (*secondWindow, closeMs, secondWindowPlace)
            || ! waitUntil ([this] { return secondWindow->getEditorSize().getWidth() > 10; }))
        {
            ADD_FAILURE() << "the second window is not where the host says: " << input.describeWhereShown (*secondWindow);
            return false;
        }

        return true;
    }

    /** What a choice in any of the pop-ups would change: the instance's state and the window's size. */
    juce::String describeChoices()
    {
        const auto xml = plugin->getStateXml();
        return (xml != nullptr ? xml->toString() : juce::String())
             + juce::String (window->getEditorSize().getWidth()) + "x" + juce::String (window->getEditorSize().getHeight());
    }

    /** Left open, a pop-up would spoil the next round. */
    void closeLeftover (const std::vector<ScreenInput::Window>& before)
    {
        if (! isPopupShown (before))
            return;

        input.typeKey ("Escape");
        input.click (onScreen (emptyLeftBar));
        waitUntil ([&] { return ! isPopupShown (before); });
    }

    /** Where the keyboard is once the pop-up has gone. */
    enum class Keyboard { withHost, inTheWindowChosen };

    struct Way
    {
        const char* name;
        std::function<unsigned long (PluginWindowPopupsTest&, const Popup&)> go;   // the window it chose, or 0
        Keyboard after = Keyboard::withHost;
        bool picks = false;
    };

    /** Every way of leaving an open pop-up (another instance's window must be open). */
    std::vector<Way> getWays()
    {
        const auto desktop = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea.getBottomRight()
                             - juce::Point<int> (20, 20);    // no window there

        // An X client's window that takes no keyboard on a press (as a dock or an on-screen
        // keyboard): it is on the screen only for the press.
        const auto pressInAWindowThatTakesNoKeyboard = [] (bool holding)
        {
            return [holding] (PluginWindowPopupsTest& test, const Popup&)
            {
                const auto area = juce::Rectangle<int> (700, 600, 150, 150);
                test.noKeyboardWindow = test.input.showWindowOfAnotherClient (area);
                test.pressAt (area.getCentre(), holding);
                return test.noKeyboardWindow;
            };
        };

        return {
            { "Escape", [] (PluginWindowPopupsTest& test, const Popup&) { test.input.typeKey ("Escape"); return 0ul; } },
            { "a pick by keys", [] (PluginWindowPopupsTest& test, const Popup& popup)
              {
                  for (int i = 0; i < popup.downsToPick; ++i)
                      test.input.typeKey ("Down");

                  test.input.typeKey ("Return");
                  return 0ul;
              }, Keyboard::withHost, true },
            // The window manager gives the keyboard to a window of its own there (openbox does): the
            // user chose no other window.
            { "a press of no time on the desktop", [desktop] (PluginWindowPopupsTest& test, const Popup&)
              {
                  test.pressAt (desktop, false);
                  return 0ul;
              } },
            { "a 100 ms press in a window that takes no keyboard", pressInAWindowThatTakesNoKeyboard (true) },
            { "a press of no time in a window that takes no keyboard", pressInAWindowThatTakesNoKeyboard (false) },
            { "a press of no time in another program's window, which takes the keyboard", [] (PluginWindowPopupsTest& test, const Popup&)
              {
                  test.pressAt (test.getOtherBounds().getCentre(), false);
                  return test.other;
              }, Keyboard::inTheWindowChosen },
            { "a press of no time in another instance's window", [] (PluginWindowPopupsTest& test, const Popup&)
              {
                  test.pressAt (test.secondWindow->getEditorScreenBounds().getTopLeft() + restingPlace, false);
                  return test.secondHostWindow;
              }, Keyboard::inTheWindowChosen },
            { "another program's window brought to the front", [] (PluginWindowPopupsTest& test, const Popup&)
              {
                  test.frontWindow = test.input.bringWindowOfAnotherClientToFront ({ 700, 600, 150, 150 });
                  return test.frontWindow;
              }, Keyboard::inTheWindowChosen },
        };
    }

    /** A press there: held for 100 ms, or released at once (a program's synthetic click). */
    void pressAt (juce::Point<int> where, bool holding)
    {
        input.moveTo (where);

        if (! holding)
        {
            input.tap();
            return;
        }

        input.press (ScreenInput::leftButton);     // runs the loop for 40 ms
        PluginWindow::runMessageLoop (60);         // the press's length is what is tested
        input.release (ScreenInput::leftButton);
    }

    /** Opens every pop-up and leaves it each way: it closes, and a choice is made only by a pick;
        the keyboard goes back to the host unless the user chose another window, where it stays. */
    void leaveEveryPopupEveryWay()
    {
        ASSERT_TRUE (openSecondWindow());

        for (const auto& popup : getPopups())
        {
            for (const auto& way : getWays())
            {
                if (way.picks && popup.downsToPick == 0)
                    continue;

                SCOPED_TRACE (juce::String (popup.name) + ", then " + way.name);
                std::vector<ScreenInput::Window> before;
                ASSERT_TRUE (open (popup, before));
                const auto unchosen = describeChoices();

                const auto chosen = way.go (*this, popup);
                auto beforeAndChosen = before;
                beforeAndChosen.push_back ({ chosen, {}, true });

                EXPECT_TRUE (PluginWindow::runMessageLoopUntil ([&] { return ! isPopupShown (beforeAndChosen); }, closeMs))
                    << "it stays open";

                if (way.after == Keyboard::withHost)
                {
                    // The owner hands it back once the pop-up's close is handled, with any choice.
                    EXPECT_TRUE (waitUntil ([&] { return isKeyboardWithHost(); })) << "the keyboard is with " << describeKeyboard();
                }
                else
                {
                    EXPECT_TRUE (waitUntil ([&] { return input.isWindowWithin (input.getInputFocus(), chosen); }))
                        << "the keyboard did not stay in the window chosen; it is with " << describeKeyboard();

                    // Nothing tells when a close that gives nothing back is handled: the pop-up opening
                    // again shows that every event before it was.
                    closeLeftover (beforeAndChosen);
                    std::vector<ScreenInput::Window> again;
                    EXPECT_TRUE (open (popup, again)) << "it did not open again";
                    input.typeKey ("Escape");
                    EXPECT_TRUE (waitUntil ([&] { return ! isPopupShown (again) && isKeyboardWithHost(); }))
                        << "it did not close on Escape again";
                }

                if (! way.picks)
                {
                    EXPECT_EQ (describeChoices(), unchosen) << "something was chosen";
                }
                else if (popup.pickShows)
                {
                    EXPECT_TRUE (waitUntil ([&] { return describeChoices() != unchosen; })) << "nothing was chosen";
                }

                removeWindowsShown();
                closeLeftover (beforeAndChosen);
            }
        }
    }

    void removeWindowsShown()
    {
        for (auto* shown : { &noKeyboardWindow, &frontWindow })
            if (const auto id = std::exchange (*shown, 0ul); id != 0)
                input.removeWindowOfAnotherClient (id);
    }

    unsigned long other = 0, noKeyboardWindow = 0, frontWindow = 0, secondHostWindow = 0;
    bool importBarShown = false;

    std::unique_ptr<HostedPlugin> secondInstance;
    std::unique_ptr<PluginWindow> secondWindow;

    friend class PluginWindowPopupsWithoutLibXiTest;
};

TEST_F (PluginWindowPopupsTest, KeyboardGoesBackToTheHostsWindowHoweverAPopupClosesButForTheUsersChoice)
{
    leaveEveryPopupEveryWay();
}

TEST_F (PluginWindowPopupsTest, WithoutTheInputExtensionEveryPopupClosesOnAPressElsewhere)
{
    zelvano::test::ScopedEnvironment environment;
    environment.set ("ZELVANO_TEST_WITHOUT_XINPUT", "1");
    leaveEveryPopupEveryWay();
}

/** The same in a process where libXi cannot be opened, as on a system without it: the test runs
    again in a child process of its own with a library preloaded that refuses it. The parent only
    starts the child and waits; the child shares its display. */
class PluginWindowPopupsWithoutLibXiTest : public PluginWindowPopupsTest
{
protected:
    static bool isTheChild()
    {
        return juce::SystemStats::getEnvironmentVariable (withoutLibXiVariable, {}).isNotEmpty();
    }

    void SetUp() override
    {
       #if ! JUCE_LINUX
        GTEST_SKIP() << "libXi is the X input extension's library: Linux only";
       #else
        if (isTheChild())
            PluginWindowPopupsTest::SetUp();
       #endif
    }

    void TearDown() override
    {
        if (isTheChild())
            PluginWindowPopupsTest::TearDown();
    }

    /** Runs this test again in a child process without libXi; its output on failure. */
    void runInAChildWithoutLibXi()
    {
       #ifdef ZELVANO_NO_LIBXI_SHIM
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        const auto name = juce::String (test->test_suite_name()) + "." + test->name();

        zelvano::test::ScopedEnvironment environment;
        environment.set ("LD_PRELOAD", ZELVANO_NO_LIBXI_SHIM);
        environment.set (withoutLibXiVariable, "1");

        // The shim comes before the address sanitizer's runtime in the list of libraries.
        const auto asanOptions = juce::SystemStats::getEnvironmentVariable ("ASAN_OPTIONS", {});
        environment.set ("ASAN_OPTIONS", (asanOptions + (asanOptions.isEmpty() ? "" : ":") + "verify_asan_link_order=0").toRawUTF8());

        juce::ChildProcess child;
        ASSERT_TRUE (child.start (juce::StringArray { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                                      "--gtest_filter=" + name }));
        const auto output = child.readAllProcessOutput();
        EXPECT_EQ (child.getExitCode(), 0u) << output;
        EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << "the test did not run in the child:\n" << output;
       #else
        GTEST_SKIP() << "This build has no library that refuses libXi";
       #endif
    }
};

TEST_F (PluginWindowPopupsWithoutLibXiTest, EveryPopupClosesOnAPressElsewhere)
{
    if (! isTheChild())
    {
        runInAChildWithoutLibXi();
        return;
    }

   #if JUCE_LINUX
    // The plug-in's library opens libXi as this does.
    ASSERT_EQ (dlopen ("libXi.so.6", RTLD_NOW | RTLD_LOCAL), nullptr) << "libXi opens in this process";
   #endif
    leaveEveryPopupEveryWay();
}

TEST_F (PluginWindowPopupsTest, OpenListClosesWithItsWindowAndItsInstance)
{
    const auto popups = getPopups();
    const auto& genreList = popups[3];
    ASSERT_EQ (juce::String (genreList.name), "genre list");

    {
        SCOPED_TRACE ("the host hides the window, then shows it again");
        std::vector<ScreenInput::Window> before;
        ASSERT_TRUE (open (genreList, before));

        window->setVisible (false);
        EXPECT_TRUE (PluginWindow::runMessageLoopUntil ([&] { return ! isPopupShown (before); }, closeMs)) << "it stays open";

        window->setVisible (true);
        EXPECT_TRUE (input.waitUntilShownWhereTheHostSays (*window, closeMs)) << input.describeWhereShown (*window);

        // Shown again once its pixels are still: the list would be back by then.
        const auto area = juce::Rectangle<int> (40, 60, 60, 80) + window->getEditorScreenBounds().getTopLeft();
        juce::Image still;
        auto stillSince = 0.0;
        EXPECT_TRUE (waitUntil ([&]
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();

            if (! samePixels (std::exchange (still, input.grab (area)), still))
                stillSince = now;

            return now - stillSince >= 300.0;
        })) << "the pixels keep changing by themselves";

        EXPECT_FALSE (isPopupShown (before)) << "the list is back with the window";
    }

    {
        SCOPED_TRACE ("the host removes another instance with its open list and its window");
        ASSERT_TRUE (openSecondWindow());
        const auto before = input.getShownWindows();
        input.click (secondWindow->getEditorScreenBounds().getTopLeft() + genreField);
        ASSERT_TRUE (waitUntil ([&] { return isPopupShown (before); })) << "it did not open";

        secondWindow.reset();
        secondInstance.reset();
        EXPECT_TRUE (PluginWindow::runMessageLoopUntil ([&] { return ! isPopupShown (before); }, closeMs)) << "it stays open";
    }

    {
        SCOPED_TRACE ("the host closes the window");
        std::vector<ScreenInput::Window> before;
        ASSERT_TRUE (open (genreList, before));

        window.reset();
        EXPECT_TRUE (PluginWindow::runMessageLoopUntil ([&] { return ! isPopupShown (before); }, closeMs)) << "it stays open";
    }
}

/** Two instances' windows on a display without a window manager: nothing moves the keyboard on a
    press there, so only the press itself tells the first window's list that the user went to the
    second window (with one, the window manager's focus on a click tells it as well). */
class PluginWindowPopupsUnmanagedTest : public PluginFixture
{
protected:
    void SetUp() override
    {
       #if ! JUCE_LINUX
        GTEST_SKIP() << "The window tests drive the pointer and the keyboard through the X server (XTest), which only Linux has";
       #else
        if (! input.isAvailable())
            GTEST_SKIP() << "No X display with the XTest extension: the window tests need one (run under xvfb-run)";

        setUpWithFactorySettings();

        if (HasFatalFailure())
            return;

        second = createInstance();
        ASSERT_NE (second, nullptr);

        for (auto* instance : { plugin.get(), second.get() })
        {
            juce::String error;
            const auto place = instance == plugin.get() ? juce::Point<int>() : secondWindowPlace;
            windows.push_back (PluginWindow::open (*instance, place, error));
            ASSERT_NE (windows.back(), nullptr) << error;
            ASSERT_TRUE (input.waitUntilShownWhereTheHostSays (*windows.back(), closeMs, place))
                << input.describeWhereShown (*windows.back());
        }

        ASSERT_TRUE (input.waitUntil ([this]
        {
            pluginWindow = input.getWindowAt (windows.front()->getEditorScreenBounds().getCentre());
            return windows.front()->getEditorSize().getWidth() > 10 && windows.back()->getEditorSize().getWidth() > 10;
        }, closeMs));
       #endif
    }

    void TearDown() override
    {
        // A host closes an instance's window before it deletes the instance.
        windows.clear();
        PluginWindow::runMessageLoop (50);
        second.reset();
        PluginFixture::TearDown();
    }

    ScreenInput input;
    std::unique_ptr<HostedPlugin> second;
    std::vector<std::unique_ptr<PluginWindow>> windows;     // the first instance's, then the second's
    unsigned long pluginWindow = 0;                         // the first instance's own X window
};

TEST_F (PluginWindowPopupsUnmanagedTest, ListClosesOnAPressInAnotherInstancesWindowAndOnEscapeWithOrWithoutXInput)
{
    auto& first = *windows.front();
    auto& other = *windows.back();
    const auto desktop = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea.getBottomRight()
                         - juce::Point<int> (20, 20);

    const std::pair<const char*, std::function<void()>> ways[] {
        { "Escape", [this] { input.typeKey ("Escape"); } },
        { "a press of no time in the other instance's window", [&]
          {
              input.moveTo (other.getEditorScreenBounds().getTopLeft() + restingPlace);
              input.tap();
          } },
        { "a 100 ms press in the other instance's window", [&]
          {
              input.moveTo (other.getEditorScreenBounds().getTopLeft() + restingPlace);
              input.press (ScreenInput::leftButton);     // runs the loop for 40 ms
              PluginWindow::runMessageLoop (60);         // the press's length is what is tested
              input.release (ScreenInput::leftButton);
          } },
        { "a press of no time on the desktop", [&]
          {
              input.moveTo (desktop);
              input.tap();
          } },
    };

    for (const auto withoutXInput : { false, true })
    {
        zelvano::test::ScopedEnvironment environment;

        if (withoutXInput)
            environment.set ("ZELVANO_TEST_WITHOUT_XINPUT", "1");

        for (const auto& [name, go] : ways)
        {
            SCOPED_TRACE (juce::String (name) + (withoutXInput ? ", without XInput" : ""));
            const auto before = input.getShownWindows();
            const auto isListShown = [&]
            {
                for (const auto& popup : input.getNewPopups (before))
                    if (popup.bounds.getWidth() >= menuItem && popup.bounds.getHeight() >= menuItem)
                        return true;

                return false;
            };

            input.click (first.getEditorScreenBounds().getTopLeft() + genreField);
            ASSERT_TRUE (input.waitUntil (isListShown, closeMs)) << "it did not open";
            ASSERT_TRUE (input.waitUntil ([&] { return input.isWindowWithin (input.getInputFocus(), pluginWindow); }, closeMs))
                << "the list did not take the keyboard";

            go();
            EXPECT_TRUE (PluginWindow::runMessageLoopUntil ([&] { return ! isListShown(); }, closeMs)) << "it stays open";

            if (isListShown())
            {
                input.typeKey ("Escape");
                input.click (first.getEditorScreenBounds().getTopLeft() + emptyLeftBar);
                input.waitUntil ([&] { return ! isListShown(); }, closeMs);
            }
        }
    }
}
