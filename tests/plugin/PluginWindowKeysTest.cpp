// Where keys typed with the pointer over the plug-in's window go, end to end in the headless host
// under a window manager: to the host while its window holds the keyboard, to the plug-in while
// one of its fields or lists does. Positions are the window's layout at scale 1 (see
// PluginWindowTest.cpp).

#include "OneWindowFixture.h"

#include <atomic>
#include <functional>
#include <vector>

namespace
{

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

class PluginWindowKeysTest : public OneWindowFixture
{
protected:
    void SetUp() override
    {
        OneWindowFixture::SetUp();

        if (isReady())
        {
            window->addKeyListener (&hostKeys);
            shownAtStart = input.getShownWindows();
        }
    }

    void TearDown() override
    {
        if (window != nullptr)
            window->removeKeyListener (&hostKeys);

        OneWindowFixture::TearDown();
    }

    /** Gives the host's own window the keyboard, as a DAW's has it when the user works in it, and
        leaves the pointer resting on the plug-in's window. */
    bool giveKeyboardToHostWithPointerOverPlugin()
    {
        input.moveTo (onScreen (restingPlace));
        input.setInputFocus (hostWindow);

        // The plug-in lets the keys go when it sees the focus leave, which a busy machine delays.
        return waitUntil ([&] { return input.getInputFocus() == hostWindow && ! input.takesKeysBelow (pluginWindow, hostWindow); });
    }

    /** Where the keyboard is and whether the plug-in's window asks for keys, for a failed hand-over. */
    juce::String describeKeyboard()
    {
        const auto focus = input.getInputFocus();
        const auto where = focus == hostWindow                     ? "the host's window"
                         : input.isWindowWithin (focus, pluginWindow) ? "within the plug-in's window"
                         : input.isWindowWithin (focus, hostWindow)   ? "within the host's window"
                                                                      : "elsewhere";
        return "the keyboard is in window " + juce::String::toHexString ((juce::int64) focus) + " (" + where + "); the plug-in's window "
             + (input.takesKeysBelow (pluginWindow, hostWindow) ? "asks" : "does not ask") + " for keys; pop-ups shown since the start: "
             + juce::String ((int) input.getNewPopups (shownAtStart).size()) + "; focus window bounds " + input.getWindowScreenBounds (focus).toString();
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

    HostKeys hostKeys;
    std::vector<ScreenInput::Window> shownAtStart;     // the window manager's own among them
};

TEST_F (PluginWindowKeysTest, HostKeysPassTheWindowUnderThePointerButFieldsAndListsKeepTheirs)
{
    {
        SCOPED_TRACE ("the host's window holds the keyboard");
        ASSERT_TRUE (giveKeyboardToHostWithPointerOverPlugin()) << describeKeyboard();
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
        ASSERT_TRUE (giveKeyboardToHostWithPointerOverPlugin()) << describeKeyboard();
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
        ASSERT_TRUE (giveKeyboardToHostWithPointerOverPlugin()) << describeKeyboard();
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
