/*
 * Tests the arrangement view's left bar: where its two square buttons go at several sizes, how the
 * hue button steps this instance's hue, and that the chords-view button runs its callback. Each
 * test builds a LeftBar on the fixture's state and a local DawInfo, sets its bounds, and then
 * drives the buttons with the synthetic mouse events that click sends.
 */
#include "ArrangementFixture.h"

#include <ui/arrangement/LeftBar.h>

using Components::LeftBar;

class LeftBarTest : public ArrangementFixture
{
protected:
    // Sends a press and then a release at (5, 5) with the same modifiers, because a button only
    // counts a click once it has seen both.
    void click (juce::Component& c, juce::ModifierKeys mods)
    {
        c.mouseDown (mouseAt (c, 5, 5, mods));
        c.mouseUp (mouseAt (c, 5, 5, mods));
    }

    DawInfo dawInfo;
};

TEST_F (LeftBarTest, LaysOutTheTwoSquares)
{
    LeftBar bar (*state, &dawInfo);
    bar.setBounds (0, 0, 40, 180);
    // At 40 x 180 the margin is 8 and each square is 40 - 2 * 8 = 24. The chords square sits at
    // the top and the hue square at the bottom, 180 - 8 - 24 = 148.
    EXPECT_EQ (bar.hueButton.getBounds(), juce::Rectangle<int> (8, 148, 24, 24));
    EXPECT_EQ (bar.chordsViewButton.getBounds(), juce::Rectangle<int> (8, 8, 24, 24));

    bar.setBounds (0, 0, 60, 270);
    // The margin scales with the width, so 60 wide gives a margin of 12 and a square of 36, placed
    // at y = 270 - 12 - 36 = 222.
    EXPECT_EQ (bar.hueButton.getBounds(), juce::Rectangle<int> (12, 222, 36, 36));

    bar.setBounds (0, 0, 40, 20);   // shorter than wide: no negative sizes
    EXPECT_GE (bar.chordsViewButton.getHeight(), 0);
    EXPECT_GE (bar.hueButton.getHeight(), 0);
}

TEST_F (LeftBarTest, HueButtonTurnsThisInstancesColours)
{
    LeftBar bar (*state, &dawInfo);
    bar.setBounds (0, 0, 40, 180);
    Local::State other;

    struct Case { float start; juce::ModifierKeys mods; float expected; };

    // A left click steps back by 0.125, so 0.25 becomes 0.125 and 0.0 wraps to 0.875. A right
    // click steps forward, so 0.875 wraps to 0.0. A NaN start is expected to give the same result
    // as 0.0.
    const Case cases[] {
        { 0.0f,   left,         0.875f },
        { 0.875f, right,        0.0f },
        { 0.5f,   ctrl | left,  0.625f },   // a ctrl-click turns forwards, like a right-click
        { 0.25f,  left,         0.125f },
        { std::numeric_limits<float>::quiet_NaN(), left, 0.875f },
    };

    for (const auto& c : cases)
    {
        state->setHue (c.start);
        // Theme colour 8 must change on every click, which shows that the hue feeds this
        // instance's theme.
        const auto before = state->getTheme().colours[8].colour;
        click (bar.hueButton, c.mods);
        EXPECT_FLOAT_EQ (state->getHue(), c.expected) << c.start;
        EXPECT_NE (state->getTheme().colours[8].colour, before) << c.start;
    }

    // A second State stays at hue 0, so a turn affects only the bar's own instance.
    EXPECT_EQ (other.getHue(), 0.0f);
}

TEST_F (LeftBarTest, ChordsViewButtonFiresItsAction)
{
    LeftBar bar (*state, &dawInfo);
    bar.setBounds (0, 0, 40, 180);
    int clicks = 0;
    bar.chordsViewButton.onClick = [&clicks] { ++clicks; };
    click (bar.chordsViewButton, left);
    EXPECT_EQ (clicks, 1);
}
