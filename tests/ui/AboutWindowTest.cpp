/*
 * Drives the about overlay inside a desktop window at UI scale 1. It checks the overlay's layout
 * rectangles, and that a press in the logo's hover area opens the web site through the fake
 * services. A press elsewhere must either fire "GoToHome" (UI sync on) or hide the overlay (sync
 * off). It also checks a few pixels of the paint. The fixture counts "GoToHome" firings in
 * goneHome.
 */
#include "MouseInput.h"
#include "UiFixture.h"

#include <ui/toolkit/AboutWindow.h>
#include <ui/toolkit/Links.h>

#include <engine/EventIds.h>

#include <gtest/gtest.h>

using zelvano::test::clickAt;

namespace
{
    class AboutWindowTest : public UiTest
    {
    protected:
        AboutWindowTest()
        {
            state.setUiScale (1.0f);
            state.global->settings.setGuiSync (true);
            window.addAndMakeVisible (overlay);
            overlay.setBounds (window.getLocalBounds());

            // goneHome is the only sign that a press took the UI-sync path, since the overlay
            // stays visible on that path.
            Events::subscribe (state.global->events, EventIds::goToHome, subscriber, [this] { ++goneHome; });
        }

        ~AboutWindowTest() override
        {
            // The sync setting lives in the global settings, so it is set back to on, the
            // fixture's starting value, whatever a test left.
            state.global->settings.setGuiSync (true);
        }

        zelvano::test::DesktopWindow window { { 40, 40, 1150, 180 } };
        Components::AboutWindow overlay { &state };
        Events::Subscriber subscriber;
        int goneHome = 0;
    };
}

TEST_F (AboutWindowTest, LayoutAtScaleOne)
{
    auto layout = overlay.getLayout();
    EXPECT_EQ (layout.column, juce::Rectangle<float> (260.0f, 18.0f, 630.0f, 162.0f));
    EXPECT_EQ (layout.picture, juce::Rectangle<float> (260.0f, 18.0f, 630.0f, 40.5f));
    // The hover area is centred on the column: 381.5 + 387 / 2 = 575 = 260 + 630 / 2.
    EXPECT_EQ (layout.hover, juce::Rectangle<float> (381.5f, 18.0f, 387.0f, 40.5f));
    EXPECT_EQ (layout.version, juce::Rectangle<float> (260.0f, 43.5f, 630.0f, 20.0f));
    EXPECT_EQ (layout.separator, juce::Rectangle<float> (260.0f, 68.5f, 630.0f, 2.0f));

    // Collapsed to the 40-unit strip.
    overlay.setBounds (0, 0, 1150, 40);
    layout = overlay.getLayout();
    // Collapsed, the picture stays centred on 575, the window's middle: 505 + 140 / 2 = 575.
    EXPECT_EQ (layout.picture, juce::Rectangle<float> (505.0f, 4.0f, 140.0f, 9.0f));
}

TEST_F (AboutWindowTest, PressOnTheLogoOpensTheSiteThroughTheServices)
{
    // Beside the drawn logo but inside the hover area: the site opens, the overlay stays.
    for (const auto syncOn : { true, false })
    {
        state.global->settings.setGuiSync (syncOn);
        services.openedPages.clear();
        // (400, 30) is inside the hover area (x 381.5 to 768.5, y 18 to 58.5).
        clickAt (overlay, { 400, 30 });

        EXPECT_EQ (services.openedPages, juce::StringArray ({ Links::webSite })) << syncOn;
        EXPECT_TRUE (overlay.isVisible());
        EXPECT_EQ (goneHome, 0);
    }
}

TEST_F (AboutWindowTest, PressElsewhereGoesHomeWithUiSyncOrHidesThisOverlay)
{
    struct Case
    {
        bool syncOn;
        juce::Point<int> point;
        int expectedHome;
        bool expectedVisible;
    };

    // The x values 380 and 769 sit just past the hover area's edges at 381.5 and 768.5, so these
    // cases pin its bounds.
    const Case cases[] = {
        { true, { 380, 30 }, 1, true },    // just left of the hover area; the editor hides it on "GoToHome"
        { true, { 600, 120 }, 1, true },
        { false, { 769, 30 }, 0, false },  // just right of it
        { false, { 10, 10 }, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.point.toString() + (c.syncOn ? " sync on" : " sync off"));
        state.global->settings.setGuiSync (c.syncOn);
        goneHome = 0;
        overlay.setVisible (true);

        clickAt (overlay, c.point);

        EXPECT_EQ (goneHome, c.expectedHome);
        EXPECT_EQ (overlay.isVisible(), c.expectedVisible);
        EXPECT_TRUE (services.openedPages.isEmpty());
    }
}

TEST_F (AboutWindowTest, PaintsTheBackgroundVersionLineAndSeparator)
{
    juce::Image image (juce::Image::ARGB, overlay.getWidth(), overlay.getHeight(), true);
    {
        juce::Graphics g (image);
        overlay.paint (g);
    }

    const auto theme = state.getTheme();
    EXPECT_EQ (image.getPixelAt (5, 5), theme.colours[0].colour);
    // y 69 falls in the separator's band from 68.5 to 70.5, and y 75 is below it on the
    // background.
    EXPECT_EQ (image.getPixelAt (500, 69), theme.colours[3].colour);     // separator
    EXPECT_EQ (image.getPixelAt (500, 75), theme.colours[0].colour);

    // The version text lies in its line, drawn in colour 3.
    int textPixels = 0;

    // The scan covers the version line's rectangle (y 43.5 to 63.5). More than 20 pixels in colour
    // 3 there means text was drawn.
    for (int x = 260; x < 400; ++x)
        for (int y = 44; y < 64; ++y)
            textPixels += image.getPixelAt (x, y) == theme.colours[3].colour ? 1 : 0;

    EXPECT_GT (textPixels, 20);
}
