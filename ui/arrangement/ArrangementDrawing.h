#pragma once

#include <engine/Theme.h>

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <sstream>

/** Small drawing helpers of the arrangement views, safe for any value read from a damaged state. */
namespace ArrangementDrawing
{
    /** Truncates towards zero like (int) x, but gives 0 for NaN and stays inside a sane pixel range. */
    inline int toPixel (double x) noexcept
    {
        if (! (x == x))
            return 0;

        return (int) juce::jlimit (-1.0e7, 1.0e7, x);
    }

    /** The UI scale as the views use it: 1 when not finite, else within 0.75..1.5. */
    inline float sanitiseScale (float scale) noexcept
    {
        return std::isfinite (scale) ? juce::jlimit (0.75f, 1.5f, scale) : 1.0f;
    }

    /** A number as a standard output stream writes it: at most six significant digits, no trailing zeros. */
    inline juce::String formatBars (double value)
    {
        std::ostringstream stream;
        stream << value;
        return juce::String (stream.str());
    }
}
