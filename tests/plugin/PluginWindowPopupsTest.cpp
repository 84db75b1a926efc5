// Every pop-up of the plug-in's window (menus, drop-down lists, a text field's right-click menu), end
// to end in the headless host under a window manager, with another client's window on the screen:
// where the keyboard goes once it closes, and that it closes without the XInput extension too.
// Positions are the window's layout at scale 1 (see PluginWindowTest.cpp).

#include "OneWindowFixture.h"

#include <functional>
#include <optional>
#include <vector>

namespace
{
    // Only a pop-up that never closes waits this long: how fast one goes is the machine's business.
    constexpr int closeMs = (int) zelvano::test::generousWaitMs;

    const juce::Point<int> productLogo { 1030, 20 };
    const juce::Point<int> firstBlock { 81, 135 };
    const juce::Point<int> firstLengthBox { 81, 160 };
    const juce::Point<int> genreField { 192, 20 };
    const juce::Point<int> importTab { 726, 20 };
    const juce::Point<int> importField { 140, 20 };
    const juce::Point<int> restingPlace { 1130, 120 };
    const juce::Point<int> emptyLeftBar { 20, 150 };
    constexpr int menuItem = 20;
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
        // gives the keyboard to a window of its own choosing.
        other = input.bringWindowOfAnotherClientToFront ({ 900, 600, 200, 200 });
        ASSERT_NE (other, 0u);
    }

    void TearDown() override
    {
        if (other != 0)
            input.removeWindowOfAnotherClient (other);

        OneWindowFixture::TearDown();
    }

    bool isPopupShown (const std::vector<ScreenInput::Window>& before)
    {
        for (const auto& popup : input.getNewPopups (before))
            if (popup.bounds.getWidth() >= menuItem && popup.bounds.getHeight() >= menuItem)
                return true;

        return false;
    }

    struct Popup
    {
        const char* name;
        std::function<void (PluginWindowPopupsTest&)> open;
        int downsToPick = 0;        // Down presses before Return that pick harmlessly; 0: none does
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

        // The length menu starts with "Cancel", the field's menu with "Cut" (of nothing: no text is
        // selected after the right click); the genre list moves to the next genre.
        return {
            { "settings menu", click (productLogo) },
            { "part menu", rightClick (firstBlock) },
            { "length menu", click (firstLengthBox), 1 },
            { "genre list", click (genreField), 1 },
            { "import field's menu", rightClick (importField), 1 },
        };
    }

    /** Opens a pop-up, the host having the keyboard; false with a failure when it did not open. */
    bool open (const Popup& popup, std::vector<ScreenInput::Window>& before)
    {
        if (juce::String (popup.name).startsWith ("import") && ! importBarShown)
        {
            input.click (onScreen (importTab));
            importBarShown = true;
        }

        input.moveTo (onScreen (restingPlace));
        input.setInputFocus (hostWindow);

        if (! isKeyboardWithHost())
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
        return waitUntil ([&]
        {
            const auto focus = input.getInputFocus();

            for (const auto& shown : input.getNewPopups (before))
                if (shown.id == focus)
                    return true;

            return input.isWindowWithin (focus, pluginWindow);
        });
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
             : focus == other                             ? "the other program's window"
             : focus <= 1                                 ? "no window"
                                                          : "window " + juce::String::toHexString ((juce::int64) focus);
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

    unsigned long other = 0;
    bool importBarShown = false;
};

TEST_F (PluginWindowPopupsTest, KeyboardGoesBackToTheHostsWindowHoweverAPopupClosesButForTheUsersChoice)
{
    const auto desktop = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea.getBottomRight()
                         - juce::Point<int> (20, 20);    // no window there

    struct Way
    {
        const char* name;
        std::function<void (const Popup&)> go;
        bool picks = false;
    };

    const Way ways[] {
        { "Escape", [this] (const Popup&) { input.typeKey ("Escape"); } },
        { "a pick by keys", [this] (const Popup& popup)
          {
              for (int i = 0; i < popup.downsToPick; ++i)
                  input.typeKey ("Down");

              input.typeKey ("Return");
          }, true },
        // The window manager gives the keyboard to a window of its own there (openbox does).
        { "a press on the desktop", [this, desktop] (const Popup&)
          {
              input.moveTo (desktop);
              input.tap();
          } },
    };

    for (const auto& popup : getPopups())
    {
        for (const auto& way : ways)
        {
            if (way.picks && popup.downsToPick == 0)
                continue;

            SCOPED_TRACE (juce::String (popup.name) + ", then " + way.name);
            std::vector<ScreenInput::Window> before;
            ASSERT_TRUE (open (popup, before)) << "the keyboard stayed with the host while it is open";

            way.go (popup);

            EXPECT_TRUE (PluginWindow::runMessageLoopUntil ([&] { return ! isPopupShown (before); }, closeMs))
                << "it stays open";
            EXPECT_TRUE (waitUntil ([&] { return isKeyboardWithHost(); }))
                << "the keyboard is with " << describeKeyboard();

            closeLeftover (before);
        }
    }
}

TEST_F (PluginWindowPopupsTest, WithoutTheInputExtensionEveryPopupClosesOnAPressElsewhere)
{
    zelvano::test::ScopedEnvironment environment;
    environment.set ("ZELVANO_TEST_WITHOUT_XINPUT", "1");

    for (const auto& popup : getPopups())
    {
        SCOPED_TRACE (popup.name);
        std::vector<ScreenInput::Window> before;
        ASSERT_TRUE (open (popup, before));

        // A press of 100 ms in the other program's window, wherever the window manager put it.
        std::optional<juce::Rectangle<int>> otherBounds;

        for (const auto& shown : input.getShownWindows())
            if (shown.id == other || input.isWindowWithin (other, shown.id))
                otherBounds = shown.bounds;

        ASSERT_TRUE (otherBounds.has_value());
        input.moveTo (otherBounds->getCentre());
        input.press (ScreenInput::leftButton);     // runs the loop for 40 ms
        PluginWindow::runMessageLoop (60);
        input.release (ScreenInput::leftButton);

        auto beforeAndOther = before;
        beforeAndOther.push_back ({ other, {}, true });
        EXPECT_TRUE (PluginWindow::runMessageLoopUntil ([&] { return ! isPopupShown (beforeAndOther); }, closeMs))
            << "it stays open";

        closeLeftover (beforeAndOther);
    }
}

