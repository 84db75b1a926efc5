// Pasting into the plug-in's import field while the host itself owns the X clipboard: the host's
// owner answers on its own X connection, read by the host's event loop on the message thread, the
// thread that the plug-in's window runs on too. Positions are the window's layout at scale 1 (see
// PluginWindowTest.cpp): the import bar starts at x 40, its key field is 544 wide, and "Paste"
// (53 wide) follows it 8 further.

#include "PluginFixture.h"
#include "ScreenInput.h"

#include <ClipboardOwner.h>
#include <PluginWindow.h>

#include <limits>
#include <vector>

namespace
{
    constexpr int waitMs = 10000;

    const juce::Point<int> importTab { 726, 20 };
    const juce::Point<int> importField { 140, 20 };
    const juce::Point<int> pasteButton { 618, 20 };

    const juce::String demoSongKey { "Demo_Song$Zelvano$2kaj46PJDREXHdr$" };
    const juce::String popKey { "Pop_1$Zelvano$p6ovL4JjUf6LL$" };

    // The message thread may stop for a frame's painting, but never for the framework's read,
    // which waits 0.4 s for an answer that cannot come. Sanitizer builds paint so slowly (stops of
    // 0.2 to 0.7 s on a busy machine) that their stops tell nothing: there only the owner's answer
    // shows that the read left the thread free.
    constexpr double longestAllowedStopMs = 150.0;

   #if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
    constexpr bool stopsTellTheRead = false;
   #else
    constexpr bool stopsTellTheRead = true;
   #endif

    /** The times between turns of the message loop while it lives. */
    class MessageThreadWatch : private juce::Timer
    {
    public:
        MessageThreadWatch()     { startTimer (1); }
        ~MessageThreadWatch() override     { stopTimer(); }

        /** The longest stop that ended before a moment (by default, any). A paste's text starts the
            import preview, whose drawing is no part of the read: a read that waited for the host
            ends before the host's answer, and the preview's drawing only after it. */
        double getLongestStopMs (double endedBefore = std::numeric_limits<double>::max()) const
        {
            double longest = 0.0;

            for (const auto& stop : stops)
                if (stop.end <= endedBefore)
                    longest = juce::jmax (longest, stop.length);

            return longest;
        }

    private:
        void timerCallback() override
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();

            if (last > 0.0)
                stops.push_back ({ now, now - last });

            last = now;
        }

        struct Stop { double end, length; };
        std::vector<Stop> stops;
        double last = 0.0;
    };
}

class PluginWindowClipboardTest : public PluginFixture
{
protected:
    void SetUp() override
    {
       #if ! JUCE_LINUX
        GTEST_SKIP() << "The X clipboard and the XTest pointer are Linux's";
       #else
        if (! input.isAvailable())
            GTEST_SKIP() << "No X display with the XTest extension: the window tests need one (run under xvfb-run)";

        setUpWithFactorySettings();

        if (HasFatalFailure())
            return;

        juce::String error;
        window = PluginWindow::open (*plugin, {}, error);
        ASSERT_NE (window, nullptr) << error;
        PluginWindow::runMessageLoopUntil ([this] { return window->getEditorSize().getWidth() > 10; }, waitMs);
        PluginWindow::runMessageLoop (200);
       #endif
    }

    void TearDown() override
    {
        window.reset();
        PluginWindow::runMessageLoop (50);
        PluginFixture::TearDown();
    }

    void click (juce::Point<int> inWindow)
    {
        input.click (window->getEditorScreenBounds().getTopLeft() + inWindow);
    }

    void pressControlV()
    {
        input.pressKeys ({ "Control_L", "v" });
    }

    /** The name part of the current arrangement's key, as the host saves it. */
    juce::String currentKeyName()
    {
        const auto xml = plugin->getStateXml();
        const auto* global = xml != nullptr ? xml->getChildByName ("Global") : nullptr;
        return global != nullptr ? global->getStringAttribute ("key").upToFirstOccurrenceOf ("$", false, false) : juce::String();
    }

    /** Return in the field imports what it holds. */
    bool importsFromTheField (const juce::String& expectedName)
    {
        click (importField);
        input.typeKey ("Return");

        return PluginWindow::runMessageLoopUntil ([&] { return currentKeyName().startsWith (expectedName); }, waitMs);
    }

    ScreenInput input;
    std::unique_ptr<PluginWindow> window;
};

TEST_F (PluginWindowClipboardTest, TextTheHostCopiedPastesWithoutStoppingTheMessageThread)
{
    ASSERT_NE (currentKeyName(), "Demo_Song");

    struct Case { const char* name; juce::String key, expectedName; bool withKeys; };
    const Case cases[] {
        { "Paste button", "  " + demoSongKey + "\n", "Demo_Song", false },
        { "ctrl+v",       popKey,                    "Pop_1",     true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const ClipboardOwner hostClipboard (c.key);
        ASSERT_TRUE (hostClipboard.ownsClipboard());

        click (importTab);
        click (importField);

        MessageThreadWatch watch;

        if (c.withKeys)
            pressControlV();
        else
            click (pasteButton);

        EXPECT_TRUE (PluginWindow::runMessageLoopUntil ([&] { return hostClipboard.getTextsSent() > 0; }, waitMs))
            << "the plug-in never asked the host for the text";
        PluginWindow::runMessageLoop (200);
        if (stopsTellTheRead)
        {
            EXPECT_LT (watch.getLongestStopMs (hostClipboard.getFirstTextSentAt()), longestAllowedStopMs);
        }

        EXPECT_TRUE (importsFromTheField (c.expectedName)) << "the field did not hold the pasted key";
    }
}

TEST_F (PluginWindowClipboardTest, OwnerThatNeverAnswersOrHoldsNoTextLeavesTheFieldAsItWas)
{
    {
        const ClipboardOwner hostClipboard (popKey);
        click (importTab);
        click (importField);
        click (pasteButton);
        ASSERT_TRUE (PluginWindow::runMessageLoopUntil ([&] { return hostClipboard.getTextsSent() > 0; }, waitMs));
        PluginWindow::runMessageLoop (200);
    }

    using B = ClipboardOwner::Behaviour;
    struct Case { const char* name; B behaviour; bool withKeys; };
    const Case cases[] {
        { "never answers, Paste button", B::neverAnswers, false },
        { "never answers, ctrl+v",       B::neverAnswers, true },
        { "no text, Paste button",       B::holdsNoText,  false },
        { "no text, ctrl+v",             B::holdsNoText,  true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const ClipboardOwner hostClipboard (demoSongKey, c.behaviour);
        ASSERT_TRUE (hostClipboard.ownsClipboard());
        MessageThreadWatch watch;

        if (c.withKeys)
        {
            click (importField);
            pressControlV();
        }
        else
        {
            click (pasteButton);
        }

        EXPECT_TRUE (PluginWindow::runMessageLoopUntil ([&] { return hostClipboard.getRequestsSeen() > 0; }, waitMs));

        // The plug-in gives an owner about a second.
        PluginWindow::runMessageLoop (1500);
        if (stopsTellTheRead)
        {
            EXPECT_LT (watch.getLongestStopMs(), longestAllowedStopMs);
        }
    }

    EXPECT_TRUE (importsFromTheField ("Pop_1")) << "a failed paste changed the field";
}
