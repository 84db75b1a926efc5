/*
 * Tests the right bar: its collapse button's bounds at several scales and sizes, the duration text
 * it makes from bars and tempo, its painting of that text, and the events toggling collapse sends
 * depending on the GUI sync setting. The fixture points the bar at its own DawInfo and records the
 * names of four subscribed events in firing order, so each test compares the recorded list.
 * Painting checks compare the bar's pixels with the same text drawn directly, one pixel at a time.
 */
#include "MouseInput.h"
#include "UiFixture.h"

#include <ui/toolkit/RightBar.h>
#include <ui/toolkit/ThemeColours.h>
#include <ui/toolkit/Typefaces.h>

#include <engine/DawInfo.h>
#include <engine/EventIds.h>

#include <gtest/gtest.h>

#include <limits>

namespace
{
    class RightBarTest : public UiTest
    {
    protected:
        RightBarTest()
        {
            // Scale, collapse and sync are set explicitly so each test starts from the same state;
            // 40 by 180 matches the first layout case.
            state.setUiScale (1.0f);
            state.setCollapsed (false);
            state.global->settings.setGuiSync (true);
            bar.dawInfo = &dawInfo;
            bar.setBounds (0, 0, 40, 180);

            // The recorder appends the event's name when it fires, so fired lists events in the
            // order they arrived.
            const auto record = [this] (Events::ChannelMap& map, const juce::Identifier& id, const juce::String& name)
            {
                Events::subscribe (map, id, subscriber, [this, name] { fired.add (name); });
            };

            record (state.global->events, EventIds::collapse, "Collapse");
            record (state.global->events, EventIds::expand, "Expand");
            record (state.global->events, EventIds::resize, "Resize");
            // Collapsed is watched on the state's own events, the other three on the global
            // events.
            record (state.events, EventIds::collapsed, "Collapsed");
        }

        ~RightBarTest() override
        {
            // Cases change sync and scale; they are put back here for the tests that follow.
            state.global->settings.setGuiSync (true);
            state.setUiScale (1.0f);
        }

        juce::Image paintBar()
        {
            juce::Image image (juce::Image::ARGB, bar.getWidth(), bar.getHeight(), true);
            juce::Graphics g (image);
            bar.paint (g);
            return image;
        }

        /** The bar's text area with only the given text drawn as the bar draws it. */
        juce::Image paintText (const juce::String& text)
        {
            juce::Image image (juce::Image::ARGB, bar.getWidth(), bar.getHeight(), true);
            juce::Graphics g (image);
            g.setFont (makeFont (robotoBold(), 16.0f));
            g.setColour (themeColour (state, 12));
            // The comparison passes only if this font, theme colour 12 and rectangle produce
            // exactly the bar's own pixels.
            g.drawText (text, juce::Rectangle<float> (4.0f, 144.0f, 36.0f, 32.0f), juce::Justification::topLeft, true);
            return image;
        }

        static bool samePixels (const juce::Image& a, const juce::Image& b)
        {
            // Walks a's size only; every image compared here is bar-sized.
            for (int y = 0; y < a.getHeight(); ++y)
                for (int x = 0; x < a.getWidth(); ++x)
                    if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                        return false;

            return true;
        }

        DawInfo dawInfo;
        Components::RightBar bar { &state };
        Events::Subscriber subscriber;
        juce::StringArray fired;
    };
}

TEST_F (RightBarTest, CollapseButtonBounds)
{
    struct Case
    {
        float scale;
        int width, height;
        juce::Rectangle<int> expected;
    };

    // At scale 1.5 every number is 1.5 times the 1.0 case: 8,14,24,12 becomes 12,21,36,18. A
    // 10-pixel width is less than the margins, so the button gets zero size.
    const Case cases[] = {
        { 1.0f, 40, 180, { 8, 14, 24, 12 } },
        { 1.0f, 40, 40, { 8, 14, 24, 12 } },      // collapsed
        { 1.5f, 60, 270, { 12, 21, 36, 18 } },
        { 0.75f, 30, 135, { 6, 10, 18, 10 } },
        { 1.0f, 10, 180, { 8, 14, 0, 0 } },       // narrower than its margins: no negative size
    };

    for (const auto& c : cases)
    {
        state.setUiScale (c.scale);
        bar.setBounds (0, 0, c.width, c.height);
        EXPECT_EQ (bar.getCollapseButton().getBounds(), c.expected) << c.scale << " " << c.width << " x " << c.height;
    }
}

TEST_F (RightBarTest, DurationTexts)
{
    struct Case
    {
        int bars;
        double bpm;
        const char* expected;
    };

    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto infinity = std::numeric_limits<double>::infinity();

    // The expectations fit four beats a bar with seconds truncated: 104 bars give 416 beats, at
    // 120 bpm 208 s, so 3:28. A tempo of 0 or -90 is held to 12 (416 beats take 2080 s, 34:40),
    // 1e9 to 360 (69.3 s, 1:09).
    const Case cases[] = {
        { 104, 120.0, "3:28" },     // "Default"
        { 8, 120.0, "0:16" },       // "Empty"
        { 64, 120.0, "2:08" },
        { 1, 360.0, "0:00" },
        { 96, 60.0, "6:24" },
        { 150, 60.0, "10:00" },
        { 0, 120.0, "0:00" },
        // Damaged tempi read as the audio loop reads them: no number is 120, the rest is kept to 12..360.
        { 104, nan, "3:28" },
        { 104, infinity, "3:28" },
        { 104, 0.0, "34:40" },
        { 104, -90.0, "34:40" },
        { 104, 1.0e9, "1:09" },
        { std::numeric_limits<int>::max(), 12.0, "715827882:20" },
        { -5, 120.0, "0:00" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Components::RightBar::formatDuration (c.bars, c.bpm), c.expected) << c.bars << " bars at " << c.bpm;
}

TEST_F (RightBarTest, PaintsTheDurationOfTheCurrentArrangement)
{
    // The default arrangement has 104 bars, which is what makes 3:28 at 120 bpm.
    ASSERT_EQ (state.global->arrangement.getSnapshot().getTotalBars(), 104);   // "Default"
    dawInfo.bpm = 120.0;
    EXPECT_EQ (bar.getDurationText(), "3:28");

    const auto painted = paintBar();
    EXPECT_TRUE (samePixels (painted, paintText ("3:28")));
    // The 3:29 check shows the comparison can tell two texts apart.
    EXPECT_FALSE (samePixels (painted, paintText ("3:29")));

    // A damaged tempo still paints a number.
    dawInfo.bpm = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE (samePixels (paintBar(), paintText ("3:28")));

    // Collapsed, the bar draws nothing.
    state.setCollapsed (true);
    // A cleared image of the bar's size: the collapsed bar leaves every pixel transparent.
    EXPECT_TRUE (samePixels (paintBar(), juce::Image (juce::Image::ARGB, 40, 180, true)));
}

TEST_F (RightBarTest, ToggleCollapsedFollowsUiSync)
{
    struct Case
    {
        bool syncOn;
        bool collapsedBefore;
        juce::StringArray expected;
    };

    // The state flips in every case; with sync on the bar sends the global Collapse or Expand,
    // with sync off the local Collapsed, each followed by Resize.
    const Case cases[] = {
        { true, false, { "Collapse", "Resize" } },
        { true, true, { "Expand", "Resize" } },
        { false, false, { "Collapsed", "Resize" } },
        { false, true, { "Collapsed", "Resize" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.syncOn ? "sync on, " : "sync off, ") + (c.collapsedBefore ? "collapsed" : "expanded"));
        state.global->settings.setGuiSync (c.syncOn);
        state.setCollapsed (c.collapsedBefore);
        // Cleared so each case sees only the events of its own toggle.
        fired.clear();

        bar.toggleCollapsed();

        EXPECT_EQ (state.isCollapsed(), ! c.collapsedBefore);
        EXPECT_EQ (fired, c.expected);
    }
}

TEST_F (RightBarTest, CollapseButtonClickToggles)
{
    // A real desktop window, so the click travels the mouse input path rather than calling
    // toggleCollapsed.
    zelvano::test::DesktopWindow window ({ 40, 40, 40, 180 });
    window.addAndMakeVisible (bar);
    bar.setBounds (window.getLocalBounds());

    auto& button = bar.getCollapseButton();
    zelvano::test::clickAt (button, button.getLocalBounds().getCentre());

    EXPECT_TRUE (state.isCollapsed());
    EXPECT_EQ (fired, juce::StringArray ({ "Collapse", "Resize" }));
}
