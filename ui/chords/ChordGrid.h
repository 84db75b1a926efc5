#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

/** The geometry that the chord window, its key rows and its chord cells share: 32 bars over the
    width after a column of key names, and twelve key rows from note 71 at the top to note 60.

    Chord times come from saved projects and are only known to be finite and positive, so every
    conversion to whole bars or pixels is clamped first. */
namespace ChordGrid
{
    constexpr int numBars = 32;
    constexpr int numKeys = 12;
    constexpr int lowestNote = 60;

    /** Width of one bar: the grid leaves half a bar to the right of bar 32. */
    inline double getBarWidth (double windowWidth) noexcept     { return windowWidth / 32.5; }

    /** Left edge of bar 0: the column of key names, 25 units wide. */
    inline float getGridStart (float scale) noexcept             { return 25.0f * scale; }

    /** int (bars), truncated toward zero, for any value: NaN and negatives give 0, huge values the limit. */
    inline int toWholeBars (double bars, int limit = 1 << 20) noexcept
    {
        if (! (bars > 0.0))
            return 0;

        return (int) juce::jmin (bars, (double) limit);
    }

    /** (int) x for a pixel position, with NaN as 0 and the value kept to a sane range. */
    inline int toPixel (double x) noexcept
    {
        if (! (x == x))
            return 0;

        return (int) juce::jlimit (-1.0e7, 1.0e7, x);
    }

    /** The key row (0 = note 60 .. 11 = note 71) that shows a note, any note wrapped into the octave. */
    inline int getKeyRow (int note) noexcept
    {
        return ((note - lowestNote) % numKeys + numKeys) % numKeys;
    }

    /** Top and height of a key row: rows are dealt from the top (note 71 first), each getting the
        remaining height divided by the rows still to place; the bottom row gets what is left. */
    inline juce::Range<int> getKeyRowSpan (int keyRow, int height) noexcept
    {
        int top = 0;
        int remaining = juce::jmax (0, height);

        for (int rowFromTop = 0; rowFromTop < numKeys; ++rowFromTop)
        {
            const auto rowsLeft = numKeys - rowFromTop;
            const auto rowHeight = rowsLeft == 1 ? remaining : remaining / rowsLeft;

            if (numKeys - 1 - rowFromTop == keyRow)
                return { top, top + rowHeight };

            top += rowHeight;
            remaining -= rowHeight;
        }

        return {};
    }
}
