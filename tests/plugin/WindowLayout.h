#pragma once

#include <juce_graphics/juce_graphics.h>

/** Places in the plug-in's window at scale 1 that the end-to-end window tests press, and the pixel
    comparison they wait on. */
namespace WindowLayout
{
    inline const juce::Point<int> productLogo { 1030, 20 };
    inline const juce::Point<int> firstBlock { 81, 135 };         // low on the first block's building, in its middle
                                                                  // (the Default arrangement's Intro: 8 of 104 bars, 82 wide)
    inline const juce::Point<int> firstLengthBox { 81, 160 };     // the strip with the part's name below it
    inline const juce::Point<int> importTab { 726, 20 };          // library bar: genre 240, library 16 + 288, 8 + 96, 8 + 60
    inline const juce::Point<int> importField { 140, 20 };        // import bar: the key field from its left end
    inline const juce::Point<int> restingPlace { 1130, 120 };     // right bar, below its button: nothing reacts there
    inline const juce::Point<int> emptyLeftBar { 20, 150 };       // below the left bar's button

    // Settings menu at scale 1: a border of 2, items 20 high, separators 10.
    constexpr int menuBorder = 2;
    constexpr int menuItem = 20;
    constexpr int menuSeparator = 10;

    inline bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (! a.isValid() || a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }
}
