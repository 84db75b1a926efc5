// The plug-in's window end to end: the built bundle in the headless host, its window embedded in a
// host window on the (virtual) desktop, driven by the X server's pointer, with audio on a thread
// of its own. Positions are the window's layout at scale 1: left bar (0, 0, 40, 180) with the
// chords-view button at (8, 8, 24, 24), top bar (40, 0, 1070, 40) with the logo at its right end,
// main window (40, 40, 1070, 140) with the blocks, right bar (1110, 0, 40, 180) with the collapse
// button at (8, 14, 24, 12) in it.

#include "PluginFixture.h"
#include "ScreenInput.h"
#include "WindowLayout.h"
#include "WindowManager.h"

#include <TestSupport.h>

#include <AudioPlayer.h>
#include <PluginWindow.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

namespace
{
    using namespace WindowLayout;

    constexpr int waitMs = (int) zelvano::test::generousWaitMs;    // only a failing test waits this long

    const juce::Point<int> chordsViewButton { 20, 20 };    // the logo button lies there in the chords view
    const juce::Point<int> collapseButton { 1130, 20 };
    const juce::Point<int> sendSwitch { 52, 20 };          // chord bar: first in the top bar, 24 wide

    // The fields of the library bar's two lists (after their two steppers), and list rows.
    const juce::Rectangle<int> genreField { 104, 8, 176, 24 };
    const juce::Rectangle<int> libraryField { 360, 8, 224, 24 };
    constexpr int listRow = 22;
    constexpr int numGenres = 6;
    const juce::Point<int> miniMapStart { 310, 30 };       // chords view: low on the mini map's first part

    /** The same picture but for the last shades of antialiased edges and gradients: the window
        system repaints a window that comes back on the screen in pieces, and each piece rounds from
        its own corner. A layout fault (a bar missing, text of another size) differs by far more. */
    bool looksAlike (const juce::Image& a, const juce::Image& b)
    {
        if (! a.isValid() || a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);

                if (std::abs ((int) p.getRed() - (int) q.getRed()) > 4
                    || std::abs ((int) p.getGreen() - (int) q.getGreen()) > 4
                    || std::abs ((int) p.getBlue() - (int) q.getBlue()) > 4)
                    return false;
            }

        return true;
    }

    juce::String describe (juce::Rectangle<int> r)
    {
        return juce::String (r.getWidth()) + "x" + juce::String (r.getHeight());
    }

    const juce::XmlElement* findChild (const juce::XmlElement* xml, const juce::String& name)
    {
        return xml != nullptr ? xml->getChildByName (name) : nullptr;
    }
}

class PluginWindowTest : public PluginFixture
{
protected:
    virtual bool withWindowManager() const    { return true; }

    void SetUp() override
    {
       #if ! JUCE_LINUX
        GTEST_SKIP() << "The window tests drive the pointer through the X server (XTest), which only Linux has";
       #else
        if (! input.isAvailable())
            GTEST_SKIP() << "No X display with the XTest extension: the window tests need one (run under xvfb-run)";

        // As on a desktop: hosts' windows are framed, placed and focused by a window manager.
        if (withWindowManager())
        {
            juce::String whyNoWindowManager;
            ASSERT_TRUE (WindowManager::ensureRunning (whyNoWindowManager)) << whyNoWindowManager;
        }
        xErrorsBefore = PluginWindow::getXErrorCount();

        setUpWithFactorySettings();

        if (HasFatalFailure())
            return;

        ASSERT_TRUE (plugin->getInstance().hasEditor()) << "The plug-in offers the host no window";
       #endif
    }

    void TearDown() override
    {
        // The plug-in's connection is served by the host's loop only while it has a window: what
        // it asked for until now is answered first. Closing syncs it once more, and the host's
        // own connection is answered after the close.
        EXPECT_TRUE (input.waitUntilAnswered (waitMs)) << "the X connections never fell quiet";
        closeAllWindows();
        EXPECT_TRUE (input.waitUntilAnswered (waitMs)) << "the X connections never fell quiet";

        // A GTK host would have ended the process at the first X error. Without a window manager
        // the display answers JUCE's requests to one (the hints of a window) with errors of its own.
        if (withWindowManager())
        {
            EXPECT_EQ (PluginWindow::getXErrorCount(), xErrorsBefore) << "X errors reached the host, the last: "
                                                                   << PluginWindow::getLastXError();
        }
        PluginFixture::TearDown();
    }

    /** Opens the window of an instance below the windows already open, or at a place on the screen;
        nullptr with a failure. Unless told not to wait, it returns once the window has its size and
        has settled. */
    PluginWindow* openWindow (HostedPlugin& instance, std::optional<juce::Point<int>> place = {}, bool waitUntilShown = true)
    {
        juce::String error;
        const auto topLeft = place.value_or (juce::Point<int> { 0, windowSpacing * (int) windows.size() });
        auto window = PluginWindow::open (instance, topLeft, error);

        if (window == nullptr)
        {
            ADD_FAILURE() << error;
            return nullptr;
        }

        windows.push_back ({ std::move (window), &instance });
        auto* opened = windows.back().window.get();

        if (! waitUntilShown)
            return opened;

        // Ready once the plug-in's view has told the host its size (the host's stand-in is 10 wide)
        // and the window manager has put the window where the host says it is.
        PluginWindow::runMessageLoopUntil ([opened] { return opened->getEditorSize().getWidth() > 10; }, waitMs);
        // Windows stacked below each other must not overlap: pixels are read from the screen. A
        // place of the test's own may lie partly off the screen, where the window manager has a say.
        const auto wanted = place.has_value() ? std::nullopt : std::optional<juce::Point<int>> (topLeft);
        EXPECT_TRUE (input.waitUntilShownWhereTheHostSays (*opened, waitMs, wanted))
            << "the window is not where the host put it (" << topLeft.toString() << "): " << input.describeWhereShown (*opened)
            << "; " << (withWindowManager() ? WindowManager::describe() : juce::String ("no window manager"));
        return opened;
    }

    void closeWindow (PluginWindow* window)
    {
        windows.erase (std::remove_if (windows.begin(), windows.end(), [window] (auto& w) { return w.window.get() == window; }),
                       windows.end());
        PluginWindow::runMessageLoop (100);
    }

    /** Closes the windows of one instance, or of all, as a host does before it deletes an instance. */
    void closeAllWindows (const HostedPlugin* ofInstance = nullptr)
    {
        windows.erase (std::remove_if (windows.begin(), windows.end(),
                                       [ofInstance] (auto& w) { return ofInstance == nullptr || w.instance == ofInstance; }),
                       windows.end());
        PluginWindow::runMessageLoop (50);
    }

    /** An instance that closes its windows before it goes, whichever way the test ends (an ASSERT's
        early return included): a host never deletes an instance under its open window. */
    struct ClosesItsWindowsFirst
    {
        PluginWindowTest* test = nullptr;

        void operator() (HostedPlugin* instance) const
        {
            if (test != nullptr)
                test->closeAllWindows (instance);

            delete instance;
        }
    };

    using Instance = std::unique_ptr<HostedPlugin, ClosesItsWindowsFirst>;

    Instance createInstance()
    {
        return Instance (PluginFixture::createInstance().release(), ClosesItsWindowsFirst { this });
    }

    bool waitUntilShownWhereTheHostSays (PluginWindow& window)
    {
        return input.waitUntilShownWhereTheHostSays (window, waitMs);
    }

    static juce::Point<int> onScreen (const PluginWindow& window, juce::Point<int> inWindow)
    {
        return window.getEditorScreenBounds().getTopLeft() + inWindow;
    }

    void click (PluginWindow& window, juce::Point<int> inWindow, int button = ScreenInput::leftButton)
    {
        EXPECT_TRUE (waitUntilShownWhereTheHostSays (window)) << "the window is not where the host says: " << input.describeWhereShown (window);
        input.click (onScreen (window, inWindow), button);
    }

    /** Gives the plug-in's window a content scale as a host does (the VST3 content scale factor),
        and waits until the window has taken its size. */
    bool setContentScale (PluginWindow& window, float scale)
    {
        auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (window.getContentComponent());

        if (editor == nullptr)
            return false;

        editor->setScaleFactor (scale);
        return waitForSize (window, (int) (1150.0f * scale), (int) (180.0f * scale));
    }

    /** Runs the message loop until the condition holds, the pointer resting. */
    bool waitUntil (const std::function<bool()>& condition, int timeoutMs = waitMs)
    {
        return input.waitUntil (condition, timeoutMs);
    }

    bool waitForSize (const PluginWindow& window, int width, int height)
    {
        return waitUntil ([&] { return window.getEditorSize() == juce::Rectangle<int> (width, height); });
    }

    /** What a window of the plug-in shows on the screen (a large window may reach past its edge). */
    juce::Image grabEditor (const PluginWindow& window)
    {
        const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
        return input.grab (window.getEditorScreenBounds().getIntersection (screen));
    }

    /** Waits until an area of the screen has stopped changing: the same over grabs a few frames
        apart (two grabs alike in a row can both fall inside a frame that a loaded machine is still
        drawing); its last pixels. */
    juce::Image waitForStillPixels (juce::Rectangle<int> screenArea)
    {
        constexpr double stillForMs = 300.0;
        juce::Image still;
        auto stillSince = 0.0;

        EXPECT_TRUE (waitUntil ([&]
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();

            if (! samePixels (std::exchange (still, input.grab (screenArea)), still))
                stillSince = now;

            return now - stillSince >= stillForMs;
        })) << "the pixels keep changing by themselves";

        return still;
    }

    /** Chooses a UI scale in a window's settings menu ("S", "M", "L", "XL": 0 to 3), the window
        being at the scale given; false when a menu did not open. */
    bool chooseScale (PluginWindow& window, float currentScale, int choice)
    {
        // The logo lies at the top bar's right end, the menus' items scale with the window.
        const auto width = window.getEditorSize().getWidth();
        const auto logo = juce::Point<float> ((float) width - 120.0f * currentScale, 20.0f * currentScale).toInt();
        const auto item = (int) (menuItem * currentScale);

        const auto before = input.getShownWindows();
        click (window, logo);
        const auto menu = waitForPopup (before);

        if (! menu.has_value())
        {
            ADD_FAILURE() << "a click on the logo at " << logo.toString() << " of a window at "
                          << window.getEditorScreenBounds().toString() << " opened no menu";
            return false;
        }

        // "About", a separator, then "Scale": a click opens its submenu.
        const auto beforeSubmenu = input.getShownWindows();
        input.click ({ menu->bounds.getCentreX(), menu->bounds.getY() + menuBorder + item + item / 2 + item / 2 });
        const auto submenu = waitForPopup (beforeSubmenu);

        if (! submenu.has_value())
        {
            ADD_FAILURE() << "\"Scale\" in the menu at " << menu->bounds.toString() << " opened no submenu";
            return false;
        }

        input.click ({ submenu->bounds.getCentreX(), submenu->bounds.getY() + menuBorder + choice * item + item / 2 });
        return true;
    }

    /** Waits for a popup window (a menu) that was not shown before, and returns once a hand may
        choose in it (see ScreenInput::menuTakesNoChoiceMs). */
    std::optional<ScreenInput::Window> waitForPopup (const std::vector<ScreenInput::Window>& before)
    {
        const auto found = input.waitForNewPopup (before, menuItem, waitMs);

        if (found.has_value())
            PluginWindow::runMessageLoop (ScreenInput::menuTakesNoChoiceMs);

        return found;
    }

    /** The "muted" flags of the eight part ranges of an instance's state, as one text. */
    static juce::String partMutes (HostedPlugin& instance)
    {
        const auto xml = instance.getStateXml();
        const auto* local = findChild (xml.get(), "Local");
        juce::String flags;

        for (int type = 0; type < 8; ++type)
        {
            const auto* range = findChild (local, "MuteMask" + juce::String (type));
            flags << (range == nullptr ? "?" : range->getBoolAttribute ("muted") ? "1" : "0");
        }

        return flags;
    }

    /** Whether the instance's state has chord sending on (process-wide, stored with every instance). */
    static bool isSendingChords (HostedPlugin& instance)
    {
        const auto xml = instance.getStateXml();
        const auto* global = findChild (xml.get(), "Global");
        return global != nullptr && global->getBoolAttribute ("sendMidi");
    }

    static void setChordSending (HostedPlugin& instance, bool on)
    {
        auto xml = instance.getStateXml();
        auto* global = xml != nullptr ? xml->getChildByName ("Global") : nullptr;
        ASSERT_NE (global, nullptr);
        global->setAttribute ("sendMidi", on);
        instance.setStateXml (*xml);
    }

    /** A second instance and a window for each of the two instances. */
    struct TwoWindows
    {
        explicit TwoWindows (PluginWindowTest& test)
            : second (test.createInstance())
        {
            if (second != nullptr)
            {
                first = test.openWindow (*test.plugin);
                other = test.openWindow (*second);
            }
        }

        bool areOpen() const noexcept     { return first != nullptr && other != nullptr; }

        Instance second;
        PluginWindow* first = nullptr;
        PluginWindow* other = nullptr;
    };

    struct OpenWindow
    {
        std::unique_ptr<PluginWindow> window;
        const HostedPlugin* instance = nullptr;
    };

    ScreenInput input;
    std::vector<OpenWindow> windows;
    int xErrorsBefore = 0;
    int windowSpacing = 300;    // from the top of one window to the next one's
};

//==============================================================================
TEST_F (PluginWindowTest, OpensAtItsSizeForOneAndTwoInstancesAndTheHostResizesOnlyTheWidthWithinLimits)
{
    auto* first = openWindow (*plugin);
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (waitForSize (*first, 1150, 180)) << describe (first->getEditorSize());

    auto second = createInstance();
    ASSERT_NE (second, nullptr);
    auto* other = openWindow (*second);
    ASSERT_NE (other, nullptr);
    EXPECT_TRUE (waitForSize (*other, 1150, 180)) << describe (other->getEditorSize());
    EXPECT_EQ (first->getEditorSize(), juce::Rectangle<int> (1150, 180));

    // A user dragging the host window's edge: the plug-in's constraint decides.
    const struct { int width, height, expectedWidth; } drags[] { { 6000, 180, 5000 }, { 1400, 300, 1400 }, { 500, 100, 1150 } };

    for (const auto& drag : drags)
    {
        first->resizeEditor (drag.width, drag.height);
        EXPECT_TRUE (waitForSize (*first, drag.expectedWidth, 180))
            << drag.width << "x" << drag.height << " became " << describe (first->getEditorSize());
    }

    EXPECT_EQ (other->getEditorSize(), juce::Rectangle<int> (1150, 180));
}

TEST_F (PluginWindowTest, CollapseButtonFoldsEveryWindowToAStripAndBackWithUiSync)
{
    const TwoWindows windowsOfTwo { *this };
    ASSERT_TRUE (windowsOfTwo.areOpen());
    auto* first = windowsOfTwo.first;
    auto* other = windowsOfTwo.other;

    click (*first, collapseButton);
    EXPECT_TRUE (waitForSize (*first, 1150, 40)) << describe (first->getEditorSize());
    EXPECT_TRUE (waitForSize (*other, 1150, 40)) << describe (other->getEditorSize());

    const auto xml = plugin->getStateXml();
    const auto* local = findChild (xml.get(), "Local");
    ASSERT_NE (local, nullptr);
    EXPECT_TRUE (local->getBoolAttribute ("Collapsed"));

    // The strip keeps the right bar's button in the same place.
    click (*other, collapseButton);
    EXPECT_TRUE (waitForSize (*first, 1150, 180)) << describe (first->getEditorSize());
    EXPECT_TRUE (waitForSize (*other, 1150, 180)) << describe (other->getEditorSize());
}

TEST_F (PluginWindowTest, ScaleChosenInTheSettingsMenuResizesEveryWindow)
{
    const TwoWindows windowsOfTwo { *this };
    ASSERT_TRUE (windowsOfTwo.areOpen());
    auto* first = windowsOfTwo.first;
    auto* other = windowsOfTwo.other;

    const auto before = input.getShownWindows();
    click (*first, productLogo);
    const auto menu = waitForPopup (before);
    ASSERT_TRUE (menu.has_value()) << "a press on the logo opened no settings menu";

    // "About", a separator, then "Scale": a click opens its submenu.
    const auto beforeSubmenu = input.getShownWindows();
    input.click ({ menu->bounds.getCentreX(), menu->bounds.getY() + menuBorder + menuItem + menuSeparator + menuItem / 2 });
    const auto submenu = waitForPopup (beforeSubmenu);
    ASSERT_TRUE (submenu.has_value()) << "\"Scale\" opened no submenu";

    // "S", "M", "L", "XL".
    input.click ({ submenu->bounds.getCentreX(), submenu->bounds.getY() + menuBorder + 3 * menuItem + menuItem / 2 });

    EXPECT_TRUE (waitForSize (*first, 1725, 270)) << describe (first->getEditorSize());
    EXPECT_TRUE (waitForSize (*other, 1725, 270)) << describe (other->getEditorSize());
}

TEST_F (PluginWindowTest, ChordsViewOpenedInOneWindowOpensInEveryWindowWithUiSync)
{
    const TwoWindows windowsOfTwo { *this };
    ASSERT_TRUE (windowsOfTwo.areOpen());
    auto& second = windowsOfTwo.second;
    auto* first = windowsOfTwo.first;
    auto* other = windowsOfTwo.other;

    // The other window shows the chord bar too, once it has followed (later than any fixed wait on
    // a loaded machine): its SEND switch answers.
    const auto switchArea = juce::Rectangle<int> (40, 0, 24, 40) + other->getEditorScreenBounds().getTopLeft();
    input.moveTo (onScreen (*other, restingPlace));
    const auto homeBar = waitForStillPixels (switchArea);

    click (*first, chordsViewButton);
    input.moveTo (onScreen (*other, restingPlace));
    ASSERT_TRUE (waitUntil ([&] { return ! samePixels (homeBar, input.grab (switchArea)); })) << "the other window did not follow to the chords view";
    waitForStillPixels (switchArea);

    click (*other, sendSwitch);
    EXPECT_TRUE (waitUntil ([&] { return isSendingChords (*second); }));
}

TEST_F (PluginWindowTest, HiddenCodeTypedIntoTheImportFieldSwitchesTheTheme)
{
    const auto themeOf = [] (HostedPlugin& instance)
    {
        const auto xml = instance.getStateXml();
        const auto* theme = findChild (findChild (xml.get(), "Global"), "theme");
        return theme != nullptr ? theme->toString() : juce::String();
    };

    const auto normal = themeOf (*plugin);
    ASSERT_TRUE (normal.isNotEmpty());

    auto* window = openWindow (*plugin);
    ASSERT_NE (window, nullptr);

    click (*window, importTab);
    click (*window, importField);
    input.typeText ("fenwix");
    input.typeKey ("Return");

    EXPECT_TRUE (waitUntil ([&] { return themeOf (*plugin) != normal; }))
        << "the typed code changed no theme";

    // The field keeps a code that matched, and the new theme's relayout may take the keyboard focus
    // from it: once that is done (the window drawn anew and still, what it asked answered), click
    // into the field again and take the code back out.
    waitForStillPixels (window->getEditorScreenBounds());
    ASSERT_TRUE (input.waitUntilAnswered (waitMs));
    click (*window, importField);

    for (int i = 0; i < 12; ++i)
        input.typeKey ("BackSpace");

    input.typeText ("tavik");
    input.typeKey ("Return");

    EXPECT_TRUE (waitUntil ([&] { return themeOf (*plugin) == normal; }))
        << "the reset code did not bring the normal theme back";
}

TEST_F (PluginWindowTest, WindowClosedWithAMenuOpenLeavesTheReopenedWindowWorking)
{
    const auto untouched = partMutes (*plugin);
    ASSERT_FALSE (untouched.contains ("?")) << untouched;

    auto* window = openWindow (*plugin);
    ASSERT_NE (window, nullptr);

    // A click on the first block mutes its part.
    click (*window, firstBlock);
    waitUntil ([&] { return partMutes (*plugin) != untouched; });
    const auto mutedOnce = partMutes (*plugin);
    ASSERT_NE (mutedOnce, untouched) << "a click on a block changed no part mute";

    // The block's length menu (it opens below the window, away from the pointer, and shows the
    // lengths of every block), open while the window closes.
    auto before = input.getShownWindows();
    click (*window, firstLengthBox);
    EXPECT_TRUE (waitForPopup (before).has_value()) << "a click on a block's length box opened no menu";

    // The pointer rests away from the blocks, so that the reopened window's first hover is a move.
    input.moveTo (onScreen (*window, restingPlace));
    closeWindow (window);
    EXPECT_TRUE (waitUntil ([&] { return input.getNewPopups (before).empty(); }))
        << "the length menu stays on the screen after its window closed";

    window = openWindow (*plugin);
    ASSERT_NE (window, nullptr);

    // The first hover over the block draws its outline and handles.
    const auto blockArea = juce::Rectangle<int> (40, 60, 60, 80) + window->getEditorScreenBounds().getTopLeft();
    juce::Image away;
    ASSERT_TRUE (waitUntil ([&]
    {
        const auto previous = std::exchange (away, input.grab (blockArea));
        return samePixels (previous, away);
    })) << "the block's pixels keep changing by themselves";

    input.moveTo (onScreen (*window, firstBlock));
    EXPECT_TRUE (waitUntil ([&] { return ! samePixels (away, input.grab (blockArea)); }))
        << "the reopened window shows no hover over a block";

    click (*window, firstBlock);
    EXPECT_TRUE (waitUntil ([&] { return partMutes (*plugin) == untouched; })) << "the reopened window ignored a click on a block";

    // The settings menu, open while the window closes.
    before = input.getShownWindows();
    click (*window, productLogo);
    EXPECT_TRUE (waitForPopup (before).has_value()) << "a press on the logo opened no settings menu";
    input.moveTo (onScreen (*window, restingPlace));
    closeWindow (window);
    EXPECT_TRUE (waitUntil ([&] { return input.getNewPopups (before).empty(); }))
        << "the settings menu stays on the screen after its window closed";

    window = openWindow (*plugin);
    ASSERT_NE (window, nullptr);
    click (*window, firstBlock);
    EXPECT_TRUE (waitUntil ([&] { return partMutes (*plugin) == mutedOnce; })) << "the reopened window ignored a click on a block";
}

TEST_F (PluginWindowTest, AudioAndMidiAreTheSameWhileWindowsOpenAndClose)
{
    setChordSending (*plugin, true);

    auto quiet = createInstance();
    auto shown = createInstance();
    ASSERT_TRUE (quiet != nullptr && shown != nullptr);

    // Windows of the playing instance and of another one open and close while it plays; it plays
    // on a while after the last one closed.
    shown->setTransport (Transport::playingAt (120.0, 0.0));
    constexpr int atMostBlocks = 100000;
    AudioPlayer player (*shown, atMostBlocks, std::chrono::microseconds (1000));

    auto* ownWindow = openWindow (*shown);
    auto* otherWindow = openWindow (*plugin);
    ASSERT_TRUE (ownWindow != nullptr && otherWindow != nullptr);
    PluginWindow::runMessageLoop (300);
    closeWindow (ownWindow);
    ownWindow = openWindow (*shown);
    ASSERT_NE (ownWindow, nullptr);
    closeWindow (otherWindow);
    closeWindow (ownWindow);

    const auto closedAt = player.getBlocksDone();
    PluginWindow::runMessageLoopUntil ([&] { return player.getBlocksDone() > closedAt + 200; }, 60 * 1000);
    player.stop();
    const auto withWindows = player.finish();
    ASSERT_LT (withWindows.getNumBlocks(), atMostBlocks) << "the run ended before the windows were done with";

    // The same blocks played without any window.
    quiet->setTransport (Transport::playingAt (120.0, 0.0));
    const auto withoutWindows = quiet->runBlocks (withWindows.getNumBlocks());
    ASSERT_FALSE (withoutWindows.getMidi().empty()) << "no chord MIDI to compare";
    ASSERT_EQ (withWindows.getNumSamples(), withoutWindows.getNumSamples());

    for (int channel = 0; channel < withoutWindows.getNumChannels(); ++channel)
        EXPECT_TRUE (withWindows.getOutput (channel) == withoutWindows.getOutput (channel)) << "channel " << channel;

    const auto& expected = withoutWindows.getMidi();
    const auto& actual = withWindows.getMidi();
    ASSERT_EQ (actual.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (actual[i].sample, expected[i].sample) << "event " << i;
        EXPECT_EQ (actual[i].message.getDescription(), expected[i].message.getDescription()) << "event " << i;
    }
}

TEST_F (PluginWindowTest, SendSwitchStartsAndStopsTheChordMidiTheHostReceives)
{
    // Two tracks play; SEND is switched in the window of the first. A player plays until the test
    // stops it: its bound (120 s at least) only ends the run of a test that stalled, far beyond the
    // 7 s the test takes under AddressSanitizer, so a window that reacts late still meets a player.
    constexpr int atMostBlocks = 60000;
    constexpr auto pauseAfterBlock = std::chrono::milliseconds (2);
    constexpr int blocksPerBar = 188;

    auto other = createInstance();
    ASSERT_NE (other, nullptr);
    auto* window = openWindow (*plugin);
    ASSERT_NE (window, nullptr);

    // A window that has just opened may not take the pointer's events yet: under AddressSanitizer
    // the click on the chords button was lost, and the clicks meant for SEND then stepped the genre
    // of the library bar, whose first control lies where SEND lies in the chords view. The button's
    // hover says that the window takes them, and the view's change that the click was taken.
    const auto topLeft = window->getEditorScreenBounds().getTopLeft();
    const auto buttonArea = juce::Rectangle<int> (8, 8, 24, 24) + topLeft;
    const auto switchArea = juce::Rectangle<int> (40, 0, 24, 40) + topLeft;
    input.moveTo (onScreen (*window, restingPlace));
    const auto homeBar = waitForStillPixels (switchArea);
    const auto button = waitForStillPixels (buttonArea);
    input.moveTo (onScreen (*window, chordsViewButton));
    ASSERT_TRUE (waitUntil ([&] { return ! samePixels (button, input.grab (buttonArea)); })) << "no hover over the chords button";
    click (*window, chordsViewButton);
    ASSERT_TRUE (waitUntil ([&] { return ! samePixels (homeBar, input.grab (switchArea)); })) << "the chords view did not open";

    plugin->setTransport (Transport::playingAt (120.0, 0.0));
    other->setTransport (Transport::playingAt (120.0, 0.0));
    AudioPlayer player (*plugin, atMostBlocks, pauseAfterBlock);
    AudioPlayer otherPlayer (*other, atMostBlocks, pauseAfterBlock);
    const auto bothPlayed = [&] (int blocks) { return player.getBlocksDone() > blocks && otherPlayer.getBlocksDone() > blocks; };

    ASSERT_TRUE (waitUntil ([&] { return bothPlayed (100); }, 60 * 1000)) << "the players did not start";
    EXPECT_EQ (player.getNoteOnsSent() + otherPlayer.getNoteOnsSent(), 0);

    const auto offUntil = player.getBlocksDone();
    click (*window, sendSwitch);
    ASSERT_TRUE (waitUntil ([&] { return isSendingChords (*plugin); })) << "the click on SEND did not switch it on";

    // The host locates to the song's start, where a chord begins: however long the window took,
    // the play position has not run past the arrangement's last chord.
    plugin->setTransport (Transport::playingAt (120.0, 0.0));
    other->setTransport (Transport::playingAt (120.0, 0.0));
    const auto onFrom = player.getBlocksDone();
    EXPECT_TRUE (waitUntil ([&] { return (player.getNoteOnsSent() > 0 && otherPlayer.getNoteOnsSent() > 0)
                                         || player.getBlocksDone() > onFrom + 2 * blocksPerBar; }, 60 * 1000));
    EXPECT_GT (player.getNoteOnsSent(), 0) << "no chord notes after SEND was switched on";
    EXPECT_GT (otherPlayer.getNoteOnsSent(), 0) << "the other track sent no chord notes after SEND was switched on";

    // The host may ask for the state while it plays, as when it saves the project.
    click (*window, sendSwitch);
    ASSERT_TRUE (waitUntil ([&] { return ! isSendingChords (*plugin); })) << "the click on SEND did not switch it off";
    const auto offFrom = player.getBlocksDone();
    const auto otherOffFrom = otherPlayer.getBlocksDone();
    EXPECT_TRUE (waitUntil ([&] { return bothPlayed (std::max (offFrom, otherOffFrom) + 2 * blocksPerBar); }, 60 * 1000));
    ASSERT_FALSE (player.isDone() || otherPlayer.isDone()) << "a player ran out of blocks while the test still waited";

    player.stop();
    otherPlayer.stop();
    const auto recording = player.finish();
    const auto otherRecording = otherPlayer.finish();

    bool allNotesOff = false;

    for (const auto& event : recording.getMidi())
    {
        EXPECT_FALSE (event.message.isNoteOn() && event.block < offUntil) << "a note before SEND was on, block " << event.block;
        allNotesOff = allNotesOff || (event.block >= offUntil && event.message.isAllNotesOff());
    }

    EXPECT_TRUE (allNotesOff) << "switching SEND off sent no All Notes Off";

    // No note after SEND went off, and every note ended: the other track's too, whose window was not used.
    for (const auto& [played, off, name] : { std::make_tuple (&recording, offFrom, "the acting"),
                                             std::make_tuple (&otherRecording, otherOffFrom, "the other") })
    {
        std::map<std::pair<int, int>, juce::int64> sounding;   // (channel, note) -> sample switched on

        for (const auto& event : played->getMidi())
        {
            const auto& m = event.message;
            EXPECT_FALSE (m.isNoteOn() && event.block > off) << name << " track's note after SEND was off, block " << event.block;

            if (m.isNoteOn())
                sounding[{ m.getChannel(), m.getNoteNumber() }] = event.sample;
            else if (m.isNoteOff())
                sounding.erase ({ m.getChannel(), m.getNoteNumber() });
            else if (m.isAllNotesOff())
                for (auto it = sounding.begin(); it != sounding.end();)
                    it = it->first.first == m.getChannel() ? sounding.erase (it) : std::next (it);
        }

        for (const auto& [note, since] : sounding)
            ADD_FAILURE() << name << " track's note " << note.second
                          << " sounds on since sample " << since;
    }
}

// Where a popup opens and who holds the keyboard are the plug-in's doing alone here: a window manager
// places the test host's windows itself, and on a click hands the focus to the test host's own key
// proxy (JUCE's XEmbed host), which a DAW such as Ardour does not have.
class PluginWindowUnmanagedTest : public PluginWindowTest
{
protected:
    bool withWindowManager() const override    { return false; }
};

TEST_F (PluginWindowUnmanagedTest, PopupsAreDrawnAtTheContentScaleTheHostGivesAndOpenAtTheirAnchors)
{
    // Each popup is opened in a window at the host's content scale; its size and its place in the
    // window must be those at scale 1 times the scale. The screen is 1280 wide: the window is placed
    // so that the popup fits on it, and a menu at the pointer opens rightwards only left of the
    // screen's middle.
    struct Popup
    {
        const char* name;
        int windowX;                    // the window's left edge on the screen at scale 1, times the scale
        std::vector<std::pair<juce::Point<int>, int>> clicks;   // in the window at scale 1
        juce::Point<int> closeAt;       // a press there closes the popup
    };

    const Popup popups[] {
        { "part menu",      0,    { { firstBlock, ScreenInput::rightButton } },                        emptyLeftBar },
        { "genre list",     0,    { { genreField.getCentre(), ScreenInput::leftButton } },             genreField.getCentre() },
        { "library list",   0,    { { libraryField.getCentre(), ScreenInput::leftButton } },           libraryField.getCentre() },
        { "length menu",    0,    { { firstLengthBox, ScreenInput::leftButton } },                     emptyLeftBar },
        { "chord row menu", 0,    { { chordsViewButton, ScreenInput::leftButton },
                                    { miniMapStart, ScreenInput::rightButton } },                      emptyLeftBar },
        { "settings menu",  -800, { { productLogo, ScreenInput::leftButton } },                        emptyLeftBar },
    };

    const float scales[] { 1.0f, 1.5f, 2.0f };
    std::map<juce::String, juce::Rectangle<int>> atScaleOne;    // in the window

    for (const auto scale : scales)
    {
        for (const auto& popup : popups)
        {
            SCOPED_TRACE (juce::String (popup.name) + " at " + juce::String (scale));
            const auto scaled = [scale] (juce::Point<int> p) { return (p.toFloat() * scale).roundToInt(); };

            auto* window = openWindow (*plugin, juce::Point<int> { (int) ((float) popup.windowX * scale), 0 });
            ASSERT_NE (window, nullptr);
            ASSERT_TRUE (setContentScale (*window, scale)) << describe (window->getEditorSize());

            const auto before = input.getShownWindows();

            for (const auto& [where, button] : popup.clicks)
            {
                // A click before the last opens the view that the next one needs (the chords
                // view): on a loaded machine that takes longer than the pointer does to get there.
                const auto opensAView = &where != &popup.clicks.back().first;
                const auto viewBar = (juce::Rectangle<int> (40, 0, 24, 40).toFloat() * scale).toNearestInt()
                                   + window->getEditorScreenBounds().getTopLeft();
                const auto viewBarBefore = opensAView ? waitForStillPixels (viewBar) : juce::Image();

                // A menu that opens at the pointer chooses the item under it when the button comes
                // up a while after the menu appeared (press, hold, release): a sanitizer's slowness
                // turns a click into that. These get a click whose release comes with its press.
                if (button == ScreenInput::rightButton)
                {
                    input.moveTo (onScreen (*window, scaled (where)) + juce::Point<int> (1, 1));
                    input.moveTo (onScreen (*window, scaled (where)));
                    input.tap (button);
                }
                else
                {
                    input.click (onScreen (*window, scaled (where)), button);
                }

                if (opensAView)
                {
                    ASSERT_TRUE (waitUntil ([&] { return ! samePixels (viewBarBefore, input.grab (viewBar)); })) << "the first click opened no view";
                    waitForStillPixels (viewBar);
                }
            }

            auto shown = waitForPopup (before);
            ASSERT_TRUE (shown.has_value()) << "it did not open";

            // A menu opened at the pointer lies under it, its corner at the pointer, and may open a
            // submenu of its first item, which may cover the pointer too when it opens leftwards.
            const auto pointer = onScreen (*window, scaled (popup.clicks.back().first));

            for (const auto& other : input.getNewPopups (before))
                if (other.bounds.contains (pointer) && other.bounds.getWidth() >= menuItem && other.bounds.getHeight() >= menuItem
                    && (! shown->bounds.contains (pointer)
                        || other.bounds.getTopLeft().getDistanceFrom (pointer) < shown->bounds.getTopLeft().getDistanceFrom (pointer)))
                    shown = other;

            const auto bounds = shown->bounds - window->getEditorScreenBounds().getTopLeft();

            if (scale == 1.0f)
            {
                atScaleOne[popup.name] = bounds;
            }
            else
            {
                const auto expected = atScaleOne[popup.name].toFloat() * scale;
                EXPECT_NEAR (bounds.getWidth(), expected.getWidth(), 3.0f);

                // The library list is as long as the room below it on the screen allows.
                if (juce::String (popup.name) != "library list")
                {
                    EXPECT_NEAR (bounds.getHeight(), expected.getHeight(), 3.0f);
                }

                EXPECT_NEAR (bounds.getX(), expected.getX(), 3.0f);
                EXPECT_NEAR (bounds.getY(), expected.getY(), 3.0f);
            }

            // The lists open right under their fields, as wide as the field; the genre list shows
            // all its rows.
            if (juce::String (popup.name) == "genre list")
            {
                EXPECT_NEAR (bounds.getX(), genreField.getX() * scale, 1.0f);
                EXPECT_NEAR (bounds.getY(), genreField.getBottom() * scale, 1.0f);
                EXPECT_NEAR (bounds.getWidth(), genreField.getWidth() * scale, 1.0f);
                EXPECT_NEAR (bounds.getHeight(), numGenres * listRow * scale, 1.0f);
            }
            else if (juce::String (popup.name) == "library list")
            {
                EXPECT_NEAR (bounds.getX(), libraryField.getX() * scale, 1.0f);
                EXPECT_NEAR (bounds.getY(), libraryField.getBottom() * scale, 1.0f);
                EXPECT_NEAR (bounds.getWidth(), libraryField.getWidth() * scale, 1.0f);
            }
            else if (juce::String (popup.name) == "part menu")
            {
                // At the pointer, less the menu's border of 2 units.
                EXPECT_NEAR (bounds.getX(), firstBlock.x * scale, 3.0f * scale);
                EXPECT_NEAR (bounds.getY(), firstBlock.y * scale, 3.0f * scale);
            }
            else if (juce::String (popup.name) == "settings menu")
            {
                // Under the top bar, at its right end (the top bar ends at 1110), at least 180 wide.
                EXPECT_NEAR (bounds.getX(), (1110 - 180) * scale, 3.0f * scale);
                EXPECT_NEAR (bounds.getY(), 40 * scale, 3.0f * scale);
                EXPECT_GE (bounds.getWidth(), (int) (180 * scale));
            }

            input.click (onScreen (*window, scaled (popup.closeAt)));
            EXPECT_TRUE (waitUntil ([&] { return input.getNewPopups (before).empty(); })) << "it did not close";
            closeWindow (window);
        }
    }
}

TEST_F (PluginWindowUnmanagedTest, ClicksLeaveTheKeyboardWithTheHostAndAFieldTakesItUntilTheEditEnds)
{
    auto* window = openWindow (*plugin);
    ASSERT_NE (window, nullptr);
    ASSERT_NE (window->getPeer(), nullptr);

    // The host's window has the keyboard, as a DAW's has when the user works in it. The display's
    // own focus comes back at the end: other tests may share the display.
    const auto hostWindow = (unsigned long) (juce::pointer_sized_uint) window->getPeer()->getNativeHandle();
    const struct FocusRestored
    {
        ScreenInput& input;
        unsigned long focus = input.getInputFocus();
        ~FocusRestored()    { input.setInputFocus (focus); }
    } restored { input };

    input.setInputFocus (hostWindow);
    ASSERT_EQ (input.getInputFocus(), hostWindow);

    // A click not handled yet has taken nothing: each check waits first for what shows that the
    // click was handled, then until what its handling asked of the X server has been answered.
    const auto keyboardStayedWithHost = [&] { return input.waitUntilAnswered (waitMs) && input.getInputFocus() == hostWindow; };

    auto mutes = partMutes (*plugin);
    click (*window, firstBlock);
    ASSERT_TRUE (waitUntil ([&] { return partMutes (*plugin) != mutes; })) << "the click on a block was not handled";
    EXPECT_TRUE (keyboardStayedWithHost()) << "a click on a block took the keyboard";

    // Nothing shows a click on the background: the window handles its events in order, so the
    // block's mute shows that the click before it was handled.
    mutes = partMutes (*plugin);
    click (*window, restingPlace);
    click (*window, firstBlock);
    ASSERT_TRUE (waitUntil ([&] { return partMutes (*plugin) != mutes; })) << "the click on a block was not handled";
    EXPECT_TRUE (keyboardStayedWithHost()) << "a click on the background took the keyboard";

    // The import tab's bar takes the place of the home bar's lists, left of the tab itself (whose
    // hover changes it).
    const auto barArea = juce::Rectangle<int> (40, 0, 540, 40) + window->getEditorScreenBounds().getTopLeft();
    input.moveTo (onScreen (*window, restingPlace));
    const auto homeBar = waitForStillPixels (barArea);
    click (*window, importTab);
    ASSERT_TRUE (waitUntil ([&] { return ! samePixels (homeBar, input.grab (barArea)); })) << "the click on the import tab opened no bar";
    EXPECT_TRUE (keyboardStayedWithHost()) << "a click on a button took the keyboard";

    // A click into the import field takes the keyboard; each way of ending the edit gives it back.
    const std::pair<const char*, std::function<void()>> endings[] {
        { "Return", [this] { input.typeKey ("Return"); } },
        { "Escape", [this] { input.typeKey ("Escape"); } },
        { "a click elsewhere", [&] { click (*window, restingPlace); } },
    };

    for (const auto& [name, endEdit] : endings)
    {
        SCOPED_TRACE (name);
        click (*window, importField);
        EXPECT_TRUE (waitUntil ([&] { return input.getInputFocus() != hostWindow; })) << "the field did not take the keyboard";

        endEdit();
        EXPECT_TRUE (waitUntil ([&] { return input.getInputFocus() == hostWindow; })) << "the keyboard did not go back to the host";
    }
}

//==============================================================================
// Hosts that hand every plug-in window the same run loop, as this host and Ardour do.
TEST_F (PluginWindowTest, OtherWindowWorksOnAfterOneWindowClosesAndItsInstanceGoes)
{
    const auto untouched = partMutes (*plugin);
    ASSERT_FALSE (untouched.contains ("?")) << untouched;

    auto second = createInstance();
    ASSERT_NE (second, nullptr);
    auto* first = openWindow (*plugin);
    auto* other = openWindow (*second);
    ASSERT_TRUE (first != nullptr && other != nullptr);

    // As a host deletes an instance: its window closes, then the instance goes.
    closeWindow (other);
    second.reset();
    ASSERT_TRUE (input.waitUntilAnswered (waitMs));

    input.moveTo (onScreen (*first, restingPlace));
    const auto blockArea = juce::Rectangle<int> (40, 60, 60, 80) + first->getEditorScreenBounds().getTopLeft();
    const auto before = waitForStillPixels (blockArea);

    click (*first, firstBlock);
    EXPECT_TRUE (waitUntil ([&] { return partMutes (*plugin) != untouched; })) << "the window left open ignored a click";

    input.moveTo (onScreen (*first, restingPlace));
    EXPECT_TRUE (waitUntil ([&] { return ! samePixels (before, input.grab (blockArea)); }))
        << "the window left open does not repaint";
}

TEST_F (PluginWindowTest, WindowsOpenedAndClosedWithTheFocusInThemRaiseNoXError)
{
    auto second = createInstance();
    ASSERT_NE (second, nullptr);

    // Windows of another client take the focus and go all the while, as a host's own windows do.
    const FocusChurn churn;

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));

        // A click gives the window the keyboard focus; every third round the second window closes
        // right after it opened, every other round the first one closes first.
        auto* first = openWindow (*plugin);
        ASSERT_NE (first, nullptr);
        click (*first, restingPlace);

        auto* other = openWindow (*second, {}, round % 3 != 0);
        ASSERT_NE (other, nullptr);

        if (round % 3 != 0)
            click (*other, restingPlace);

        if (round % 2 == 0)
            std::swap (first, other);

        closeWindow (first);
        closeWindow (other);
        ASSERT_TRUE (input.waitUntilAnswered (waitMs));
        ASSERT_EQ (PluginWindow::getXErrorCount(), xErrorsBefore) << PluginWindow::getLastXError();
    }
}

TEST_F (PluginWindowTest, HoverShowsInTheWindowUnderThePointerWhateverWindowWasClicked)
{
    const TwoWindows windowsOfTwo { *this };
    ASSERT_TRUE (windowsOfTwo.areOpen());

    const auto blockArea = [] (const PluginWindow& window)
    {
        return juce::Rectangle<int> (40, 60, 60, 80) + window.getEditorScreenBounds().getTopLeft();
    };

    // Both ways: a click where nothing reacts in one window, then the pointer over a block of the other.
    const std::pair<PluginWindow*, PluginWindow*> orders[] { { windowsOfTwo.other, windowsOfTwo.first },
                                                             { windowsOfTwo.first, windowsOfTwo.other } };

    for (const auto& [clicked, hovered] : orders)
    {
        SCOPED_TRACE (clicked == windowsOfTwo.first ? "clicked the first window" : "clicked the second window");

        click (*clicked, restingPlace);
        const auto hoveredAway = waitForStillPixels (blockArea (*hovered));
        const auto clickedAway = waitForStillPixels (blockArea (*clicked));

        input.moveTo (onScreen (*hovered, firstBlock));
        EXPECT_TRUE (waitUntil ([&] { return ! samePixels (hoveredAway, input.grab (blockArea (*hovered))); }))
            << "the window under the pointer shows no hover";
        waitForStillPixels (blockArea (*hovered));
        EXPECT_TRUE (samePixels (clickedAway, waitForStillPixels (blockArea (*clicked))))
            << "the hover shows in the other window";

        input.moveTo (onScreen (*hovered, restingPlace));
    }
}

TEST_F (PluginWindowTest, WindowThatTheHostKeepsLargerIsLaidOutForTheSizeItHas)
{
    // The first window's host never shrinks it below the size it first had; the second one's host
    // gives every size asked for, and shows what the layout should be. At XL they do not overlap.
    windowSpacing = 400;
    const TwoWindows windowsOfTwo { *this };
    ASSERT_TRUE (windowsOfTwo.areOpen());
    auto* kept = windowsOfTwo.first;
    auto* other = windowsOfTwo.other;
    ASSERT_TRUE (waitForSize (*kept, 1150, 180));
    kept->keepAtLeastCurrentSize();

    const auto away = juce::Point<int> (1275, 1020);
    const auto isBackground = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        const auto colour = image.getPixelAt (area.getX(), area.getY());

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y) != colour)
                    return false;

        return true;
    };

    // Collapsed (UI Sync folds both): the strip at the top, background below it.
    click (*other, collapseButton);
    input.moveTo (away);
    ASSERT_TRUE (waitForSize (*other, 1150, 40)) << describe (other->getEditorSize());
    EXPECT_TRUE (waitUntil ([&]
    {
        const auto keptPixels = grabEditor (*kept);
        // Left of the right bar: the host's resize corner lies in the window's bottom right corner.
        return keptPixels.getHeight() == 180
            && samePixels (keptPixels.getClippedImage ({ 0, 0, 1110, 40 }).createCopy(),
                           grabEditor (*other).getClippedImage ({ 0, 0, 1110, 40 }).createCopy())
            && isBackground (keptPixels, { 0, 40, 1110, 140 });
    })) << "collapsed in a window " << describe (kept->getEditorSize()) << ", the strip is not drawn at its own height";

    // Expanded again: every bar is back.
    click (*other, collapseButton);
    input.moveTo (away);
    ASSERT_TRUE (waitForSize (*other, 1150, 180)) << describe (other->getEditorSize());
    EXPECT_TRUE (waitUntil ([&] { return looksAlike (grabEditor (*kept), grabEditor (*other)); }))
        << "expanded again, the window does not show the expanded layout";

    // XL, S, M: the host grows the window and keeps its height for S, which M asks for again. The
    // window keeps the width of XL, which still fits (on the screen: its left part).
    ASSERT_TRUE (chooseScale (*other, 1.0f, 3));
    input.moveTo (away);
    ASSERT_TRUE (waitForSize (*other, 1725, 270)) << describe (other->getEditorSize());
    EXPECT_TRUE (waitUntil ([&] { return looksAlike (grabEditor (*kept), grabEditor (*other)); }))
        << "at XL the window does not show the layout of XL";

    // The logo of XL lies past the screen's right edge: the window moves left for the menu.
    const auto otherPlace = other->getPosition();
    other->setTopLeftPosition (otherPlace.translated (-500, 0));
    ASSERT_TRUE (chooseScale (*other, 1.5f, 0));
    input.moveTo (away);
    ASSERT_TRUE (waitForSize (*other, 1725, 135)) << describe (other->getEditorSize());
    EXPECT_TRUE (waitForSize (*kept, 1725, 180)) << describe (kept->getEditorSize());
    EXPECT_TRUE (waitUntil ([&]
    {
        const auto keptPixels = grabEditor (*kept);
        return keptPixels.getHeight() == 180 && isBackground (keptPixels, { 0, 135, 1200, 45 })
            && ! isBackground (keptPixels, { 40, 0, 1070, 30 });
    })) << "at S the window is not laid out at the height of S";

    ASSERT_TRUE (chooseScale (*other, 0.75f, 1));
    input.moveTo (away);
    ASSERT_TRUE (waitForSize (*other, 1725, 180)) << describe (other->getEditorSize());
    other->setTopLeftPosition (otherPlace);
    EXPECT_TRUE (waitUntil ([&] { return looksAlike (grabEditor (*kept), grabEditor (*other)); }))
        << "back at M the window does not show the layout of M";
}

//==============================================================================
// A press is decided by where it lands, however the pointer got there: a jump from another window
// gives the arrangement view no move it takes before the press.
TEST_F (PluginWindowTest, MuteHandlePressedRightAfterAJumpFromTheOtherWindowMovesTheHandle)
{
    // The first block is the Default arrangement's Intro: 8 bars over 82 pixels, its sounding window
    // the whole part, the end handle at the right end of the building's foot.
    constexpr int intro = 5;
    const juce::Point<int> introEndHandle { 118, 128 };
    const juce::Point<int> introMiddle { 80, 128 };

    const auto introRange = [] (HostedPlugin& instance)
    {
        const auto xml = instance.getStateXml();
        const auto* range = findChild (findChild (xml.get(), "Local"), "MuteMask" + juce::String (intro));

        if (range == nullptr)
            return juce::String ("none");

        return juce::String (range->getBoolAttribute ("muted") ? "muted " : "sounding ")
               + juce::String (range->getDoubleAttribute ("begin"), 2) + " to " + juce::String (range->getDoubleAttribute ("end"), 2);
    };

    const TwoWindows windowsOfTwo { *this };
    ASSERT_TRUE (windowsOfTwo.areOpen());

    struct Order { PluginWindow* clicked; PluginWindow* pressed; HostedPlugin* instance; };
    const Order orders[] { { windowsOfTwo.other, windowsOfTwo.first, plugin.get() },
                           { windowsOfTwo.first, windowsOfTwo.other, windowsOfTwo.second.get() } };

    for (const auto& order : orders)
    {
        SCOPED_TRACE (order.pressed == windowsOfTwo.first ? "pressed in the first window" : "pressed in the second window");
        ASSERT_EQ (introRange (*order.instance), "sounding 0.00 to 8.00");

        // The click in the other window handled, and what its handling asked answered.
        click (*order.clicked, restingPlace);
        ASSERT_TRUE (input.waitUntilAnswered (waitMs));

        // One warp onto the handle, pressed at once, dragged to the middle of the part in four steps.
        input.moveTo (onScreen (*order.pressed, introEndHandle));
        input.press (ScreenInput::leftButton);

        for (int step = 1; step <= 4; ++step)
            input.moveTo (onScreen (*order.pressed, introEndHandle + (introMiddle - introEndHandle) * step / 4));

        input.release (ScreenInput::leftButton);

        EXPECT_TRUE (waitUntil ([&] { return introRange (*order.instance) == "sounding 0.00 to 4.00"; }))
            << "the press on the handle left the part " << introRange (*order.instance);

        input.moveTo (onScreen (*order.pressed, restingPlace));
    }
}
