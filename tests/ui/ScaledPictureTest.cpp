/*
 * Tests ScaledPicture drawing a picture stretched into a rectangle. An opaque gradient is drawn
 * twice at one size, the second time from the copy it keeps, then at another size; the edge
 * columns must match their inner neighbours, the bottom row must keep the picture's colour, and
 * nothing may be drawn outside the rectangle. A half-transparent picture must blend with the
 * background beneath.
 */
#include "UiFixture.h"

#include <ui/toolkit/ScaledPicture.h>

namespace
{
    juce::Image gradient (int width, int height, juce::uint8 alpha)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);

        for (int y = 0; y < height; ++y)
        {
            // Each row has one colour: red always 20, green 40 + y, blue 200 - y; with 61 rows
            // blue stays at least 140.
            g.setColour (juce::Colour ((juce::uint8) 20, (juce::uint8) (40 + y), (juce::uint8) (200 - y), alpha));
            g.fillRect (0, y, width, 1);
        }

        return image;
    }

    juce::Image drawn (ScaledPicture& picture, juce::Rectangle<int> area, juce::Colour background)
    {
        // Two spare pixels right and below, so the pixel at the area's right and bottom lies
        // outside it and must stay background.
        juce::Image target (juce::Image::ARGB, area.getRight() + 2, area.getBottom() + 2, true);
        juce::Graphics g (target);
        g.fillAll (background);
        picture.draw (g, area);
        return target;
    }
}

TEST (ScaledPicture, StretchesAnOpaquePictureWithoutSeams)
{
    ScaledPicture picture (gradient (300, 61, 0xff));
    const auto area = juce::Rectangle<int> (3, 2, 161, 21);

    // Drawn twice at the same size (the second from the kept copy), then at another size.
    for (const auto& size : { area, area, juce::Rectangle<int> (0, 0, 97, 40) })
    {
        const auto image = drawn (picture, size, juce::Colours::red);

        for (int y = size.getY(); y < size.getBottom(); ++y)
        {
            // Every edge pixel is as opaque and as bright as its neighbour inside.
            EXPECT_TRUE (isNear (image.getPixelAt (size.getX(), y), image.getPixelAt (size.getX() + 1, y), 6)) << y;
            EXPECT_TRUE (isNear (image.getPixelAt (size.getRight() - 1, y), image.getPixelAt (size.getRight() - 2, y), 6)) << y;
        }

        // Every gradient row has red 20, so a bottom row blended with the red background would
        // read well above it.
        for (int x = size.getX(); x < size.getRight(); ++x)
            EXPECT_NEAR (image.getPixelAt (x, size.getBottom() - 1).getRed(), 20, 2) << x;

        // Nothing outside the area.
        EXPECT_EQ (image.getPixelAt (size.getRight(), size.getBottom()), juce::Colours::red);
    }
}

TEST (ScaledPicture, BlendsATranslucentPicture)
{
    ScaledPicture picture (gradient (100, 20, 0x80));
    const auto image = drawn (picture, { 0, 0, 50, 10 }, juce::Colours::red);

    // Half alpha over red: red above 100 shows the background, blue above 80 shows the picture.
    EXPECT_GT (image.getPixelAt (25, 5).getRed(), 100);
    EXPECT_GT (image.getPixelAt (25, 5).getBlue(), 80);
}
