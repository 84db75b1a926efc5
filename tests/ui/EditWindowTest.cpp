/*
 * Checks the edit overlay's help boxes: their positions at UI scale 1 across window sizes, their
 * text, that any press hides the overlay, and the theme colours it paints.
 */
#include "MouseInput.h"

#include <ui/toolkit/EditWindow.h>

#include <gtest/gtest.h>

#include <array>

TEST (EditWindow, BoxesAtScaleOne)
{
    struct Case
    {
        int width, height;
        std::array<int, 4> x;
        int y;
    };

    // Boxes are 250 by 65 and spaced 257 apart at x 63, 320, 577 and 834; a 40-high window changes
    // only their vertical position.
    const Case cases[] = {
        { 1150, 180, { 63, 320, 577, 834 }, 57 },
        { 100, 180, { -65, -65, -65, -65 }, 57 },     // narrower than its margins: columns of width 0
        { 1150, 40, { 63, 320, 577, 834 }, 35 - 32 },   // collapsed: the boxes keep their size
    };

    Local::State state;
    state.setUiScale (1.0f);
    Components::EditWindow overlay (&state);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        overlay.setBounds (0, 0, c.width, c.height);

        // Each of the numTexts help fields is checked against the same row of columns.
        for (int i = 0; i < Components::EditWindow::numTexts; ++i)
            EXPECT_EQ (overlay.getHelpField (i).getBounds(), juce::Rectangle<int> (c.x[(size_t) i], c.y, 250, 65)) << i;
    }

    EXPECT_EQ (overlay.getHelpField (1).getText(), "Set muting by left clicking on the white shapes.");
}

TEST (EditWindow, AnyPressHidesIt)
{
    Local::State state;
    zelvano::test::DesktopWindow window ({ 40, 40, 1150, 180 });
    Components::EditWindow overlay (&state);
    window.addAndMakeVisible (overlay);
    overlay.setBounds (window.getLocalBounds());

    // One press on bare overlay and one on a help box; both hide it.
    for (auto point : { juce::Point<int> (5, 5), overlay.getHelpField (2).getBounds().getCentre() })
    {
        overlay.setVisible (true);
        zelvano::test::clickAt (overlay, point);
        EXPECT_FALSE (overlay.isVisible()) << point.toString();
    }
}

TEST (EditWindow, PaintsBoxesInTheTheme)
{
    Local::State state;
    Components::EditWindow overlay (&state);
    overlay.setBounds (0, 0, 1150, 180);

    juce::Image image (juce::Image::ARGB, 1150, 180, true);
    {
        juce::Graphics g (image);
        overlay.paintEntireComponent (g, false);
    }

    const auto theme = state.getTheme();
    // The frame at the first box's left edge, the face just inside its top corner, and nothing
    // outside the boxes.
    EXPECT_EQ (image.getPixelAt (63, 80), theme.colours[4].colour);    // frame
    EXPECT_EQ (image.getPixelAt (65, 59), theme.colours[21].colour);   // face, above the text
    EXPECT_EQ (image.getPixelAt (10, 10).getARGB(), 0u);
}
