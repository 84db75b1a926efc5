#pragma once

#include <engine/Theme.h>

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <sstream>
#include <vector>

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

    /** A font of a typeface at a height, kept between calls: a view of thousands of blocks would
        otherwise make three fonts per block per paint. Message thread only. */
    inline const juce::Font& getCachedFont (const juce::Typeface::Ptr& typeface, float height)
    {
        struct Entry { juce::Typeface* typeface; float height; juce::Font font; };
        static std::vector<Entry> cache;

        for (const auto& entry : cache)
            if (entry.typeface == typeface.get() && entry.height == height)
                return entry.font;

        // Only a few heights ever occur (16 units at four scales, the picture's sizes).
        if (cache.size() >= 16)
            cache.erase (cache.begin());

        cache.push_back ({ typeface.get(), height, juce::Font (typeface).withHeight (height) });
        return cache.back().font;
    }

    /** A number as a standard output stream writes it: at most six significant digits, no trailing zeros. */
    inline juce::String formatBars (double value)
    {
        std::ostringstream stream;
        stream << value;
        return juce::String (stream.str());
    }
}
