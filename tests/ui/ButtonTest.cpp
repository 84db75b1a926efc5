/*
 * Tests Components::Button by calling its mouse handlers directly, then checking its numeric state
 * and the calls its onClick and onRightClick callbacks receive. By these cases, state 1 means
 * hovered, state 2 pressed with left, and state 3 pressed with right or ctrl-left. Paint checks
 * render through the fixture's paintIntoImage and read pixels with pixelIs: first the fallback
 * between paint callbacks, then SVGButton's theme colours and fit, then the free painters for the
 * three-bar icon, the button background and the icon button.
 */
#include "UiFixture.h"

#include <ui/toolkit/Button.h>
#include <ui/toolkit/Icons.h>

#include <memory>

namespace
{
    struct ClickCounts
    {
        int clicks = 0;
        int rightClicks = 0;
    };

    // Both lambdas hold counts by reference, so counts must outlive any click on the button.
    void countClicks (Components::Button& button, ClickCounts& counts)
    {
        button.onClick = [&counts] { ++counts.clicks; };
        button.onRightClick = [&counts] { ++counts.rightClicks; };
    }
}

TEST_F (UiTest, ButtonFiresTheActionOfTheClickKindOnceAtPressOrAtRelease)
{
    struct Case
    {
        const char* name;
        bool clickOnMouseDown;
        juce::ModifierKeys mods;
        int stateWhilePressed;
        ClickCounts afterPress, afterRelease;
    };

    // With clickOnMouseDown, the action fires at the press and the release adds nothing. Without
    // it, the action fires at the release even far outside the button. Ctrl-left counts as a right
    // click.
    const Case cases[] {
        { "left, on press",       true,  leftButton,     2, { 1, 0 }, { 1, 0 } },
        { "right, on press",      true,  rightButton,    3, { 0, 1 }, { 0, 1 } },
        { "ctrl-left, on press",  true,  ctrlLeftButton, 3, { 0, 1 }, { 0, 1 } },
        { "left, on release",     false, leftButton,     2, { 0, 0 }, { 1, 0 } },
        { "right, on release",    false, rightButton,    3, { 0, 0 }, { 0, 1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Components::Button button;
        button.setSize (40, 20);
        button.clickOnMouseDown = c.clickOnMouseDown;
        ClickCounts counts;
        countClicks (button, counts);

        button.mouseEnter (mouseEvent (button));
        EXPECT_EQ (button.state, 1);

        button.mouseDown (mouseEvent (button, c.mods));
        EXPECT_EQ (button.state, c.stateWhilePressed);
        EXPECT_EQ (counts.clicks, c.afterPress.clicks);
        EXPECT_EQ (counts.rightClicks, c.afterPress.rightClicks);

        // Released far outside the button: the action is neither cancelled nor repeated.
        button.mouseUp (mouseEvent (button, c.mods, { 500.0f, 500.0f }));
        EXPECT_EQ (counts.clicks, c.afterRelease.clicks);
        EXPECT_EQ (counts.rightClicks, c.afterRelease.rightClicks);
        EXPECT_EQ (button.state, 0);   // the mouse is not over it
    }
}

TEST_F (UiTest, ButtonWithoutAnActionForTheClickStillShowsThePress)
{
    for (const auto onMouseDown : { true, false })
    {
        Components::Button button;
        button.setSize (40, 20);
        button.clickOnMouseDown = onMouseDown;
        int clicks = 0;
        button.onClick = [&clicks] { ++clicks; };

        // A right press with no onRightClick still shows state 3, and it never falls back to
        // onClick.
        button.mouseDown (mouseEvent (button, rightButton));
        EXPECT_EQ (button.state, 3);
        button.mouseUp (mouseEvent (button, rightButton));
        EXPECT_EQ (clicks, 0);
    }
}

TEST_F (UiTest, ButtonPaintsTheCallbackOfItsStateFallingBackTowardsNormal)
{
    struct Case
    {
        const char* installed;   // N normal, H hover, D down
        std::array<char, 5> paintedInState;   // for states 0..4; '-' nothing
    };

    // Hover falls back to normal. Down falls back to hover and then to normal, as in "NH", where
    // states 2 and 3 paint H. State 3 paints like state 2. State 4 paints nothing in every case.
    const Case cases[] {
        { "NHD", { 'N', 'H', 'D', 'D', '-' } },
        { "N",   { 'N', 'N', 'N', 'N', '-' } },
        { "NH",  { 'N', 'H', 'H', 'H', '-' } },
        { "ND",  { 'N', 'N', 'D', 'D', '-' } },
        { "D",   { '-', '-', 'D', 'D', '-' } },
        { "",    { '-', '-', '-', '-', '-' } },
    };

    for (const auto& c : cases)
    {
        Components::Button button;
        button.setSize (10, 10);
        char painted = '-';
        const juce::String installed (c.installed);

        // Makes a paint callback that records its letter and checks that it is handed this button.
        const auto recorder = [&painted, &button] (char name)
        {
            return [&painted, &button, name] (juce::Graphics&, Components::Button& b)
            {
                EXPECT_EQ (&b, &button);
                painted = name;
            };
        };

        if (installed.containsChar ('N')) button.paintNormal = recorder ('N');
        if (installed.containsChar ('H')) button.paintHover = recorder ('H');
        if (installed.containsChar ('D')) button.paintDown = recorder ('D');

        for (int buttonState = 0; buttonState < 5; ++buttonState)
        {
            SCOPED_TRACE (juce::String (c.installed) + " in state " + juce::String (buttonState));
            painted = '-';
            button.state = buttonState;
            paintIntoImage (button);
            EXPECT_EQ (painted, c.paintedInState[(size_t) buttonState]);
        }
    }
}

TEST_F (UiTest, ButtonDeletedByItsOwnActionIsNotTouchedAfterwards)
{
    auto parent = std::make_unique<juce::Component>();
    auto button = std::make_unique<Components::Button>();
    parent->addAndMakeVisible (*button);
    button->clickOnMouseDown = false;
    // The action resets the only owner, so the button is deleted inside its own mouseUp.
    button->onClick = [&button] { button.reset(); };

    // The handlers are called through a raw pointer because button is null once the action has
    // run.
    auto* raw = button.get();
    raw->mouseDown (mouseEvent (*raw, leftButton));
    raw->mouseUp (mouseEvent (*raw, leftButton));   // AddressSanitizer catches a touch of freed memory

    EXPECT_EQ (button, nullptr);
}

//==============================================================================
namespace
{
    /** Left half opaque white (takes the theme), right half red (kept). */
    std::unique_ptr<juce::Drawable> makeTwoColourPicture()
    {
        const char* svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 10" width="20" height="10">
                               <rect x="0" y="0" width="10" height="10" fill="#FFFFFF"/>
                               <rect x="10" y="0" width="10" height="10" fill="#FF0000"/>
                             </svg>)";
        return juce::Drawable::createFromImageData (svg, strlen (svg));
    }
}

TEST_F (UiTest, SVGButtonTakesThemeColoursForWhiteOnlyAfterApplyTheme)
{
    // Modern's button frame (12) differs from white, so each state's colour is told apart.
    state.applyTheme (Themes::Modern());

    // Before applyTheme the white half stays white in every state; the red half is kept
    // throughout.
    Components::SVGButton button (makeTwoColourPicture());
    button.setSize (40, 20);

    const auto probe = [&] (int buttonState, juce::Colour left)
    {
        button.state = buttonState;
        const auto image = paintIntoImage (button);
        EXPECT_TRUE (pixelIs (image, 10, 10, left)) << "state " << buttonState;
        EXPECT_TRUE (pixelIs (image, 30, 10, juce::Colours::red)) << "state " << buttonState;
    };

    for (int s = 0; s < 4; ++s)
        probe (s, juce::Colours::white);

    button.applyTheme (state);

    // After applyTheme, the white half takes theme colour 13, 12, 15 and 15 for states 0 to 3.
    probe (0, colour (13));
    probe (1, colour (12));
    probe (2, colour (15));
    probe (3, colour (15));
}

TEST_F (UiTest, SVGButtonFitsItsPictureCentredKeepingProportions)
{
    Components::SVGButton button (makeTwoColourPicture());
    button.setSize (40, 40);   // the 2:1 picture fits as 40 x 20, centred: rows 10..29
    const auto image = paintIntoImage (button, juce::Colours::blue);

    // The corners outside the fitted picture keep the blue background.
    EXPECT_TRUE (pixelIs (image, 5, 5, juce::Colours::blue));
    EXPECT_TRUE (pixelIs (image, 5, 20, juce::Colours::white));
    EXPECT_TRUE (pixelIs (image, 35, 20, juce::Colours::red));
    EXPECT_TRUE (pixelIs (image, 35, 35, juce::Colours::blue));
}

//==============================================================================
TEST_F (UiTest, PaintThreeBarIconFillsFifteenPercentBarsAtTopMiddleAndBottom)
{
    juce::Component component;
    // 15% of 20 pixels gives 3-pixel bars.
    component.setSize (10, 20);   // bars 0..3, 8.5..11.5 and 17..20

    const auto image = paintIntoImage (10, 20, [&] (juce::Graphics& g)
    {
        Components::paintThreeBarIcon (g, component, juce::Colours::white);
    });

    for (const auto row : { 0, 2, 9, 10, 17, 19 })
        EXPECT_TRUE (pixelIs (image, 5, row, juce::Colours::white)) << "row " << row;

    for (const auto row : { 3, 7, 12, 16 })
        EXPECT_TRUE (pixelIs (image, 5, row, juce::Colours::black)) << "row " << row;

    // The middle bar's half-covered edge rows.
    for (const auto row : { 8, 11 })
        EXPECT_TRUE (pixelIs (image, 5, row, juce::Colour (0xff808080), 3)) << "row " << row;
}

TEST_F (UiTest, ButtonFaceSitsInAFrameOfOnePointOneFiveUnitsAtEveryScale)
{
    Components::Button button;
    button.setSize (60, 30);

    for (const auto scale : { 1.0f, 1.5f })
    {
        // The frame's width follows the UI scale, yet at both scales the edge pixels are frame
        // colour and pixel 2 is face.
        state.setUiScale (scale);
        const auto face = juce::Colours::green;

        const auto image = paintIntoImage (60, 30, [&] (juce::Graphics& g)
        {
            Components::paintButtonBackground (g, button, face, state);
        });

        EXPECT_TRUE (pixelIs (image, 0, 15, colour (12))) << scale;
        EXPECT_TRUE (pixelIs (image, 30, 0, colour (12))) << scale;
        EXPECT_TRUE (pixelIs (image, 59, 29, colour (12))) << scale;
        EXPECT_TRUE (pixelIs (image, 2, 15, face)) << scale;
        EXPECT_TRUE (pixelIs (image, 57, 27, face)) << scale;
    }
}

TEST_F (UiTest, IconButtonStrokesTheIconAboutTheCentreInTextColour)
{
    Components::Button button;
    button.setSize (101, 101);   // the 1.5-pixel stroke about y = 50.5 covers row 50 whole
    const auto face = colour (13);

    const auto image = paintIntoImage (101, 101, [&] (juce::Graphics& g)
    {
        Components::paintIconButton (g, button, face, Icons::minusSign(), state);
    });

    // The minus sign spans 0.22 × 101 = 22.2 to either side of the centre.
    EXPECT_TRUE (pixelIs (image, 50, 50, colour (11)));
    EXPECT_TRUE (pixelIs (image, 30, 50, colour (11)));
    EXPECT_TRUE (pixelIs (image, 26, 50, face));
    EXPECT_TRUE (pixelIs (image, 50, 46, face));
}

