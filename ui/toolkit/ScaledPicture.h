#pragma once

#include <juce_graphics/juce_graphics.h>

/** A picture drawn stretched over an area, rescaled once per size of the area: resampling the large
    sky at every 16 ms repaint took most of a frame. Message thread. */
class ScaledPicture
{
public:
    explicit ScaledPicture (juce::Image sourceImage)
        : source (std::move (sourceImage)),
          opaque (isOpaque (source))
    {
    }

    bool isValid() const noexcept    { return source.isValid(); }

    /** Draws the picture stretched to fill the area. */
    void draw (juce::Graphics& g, juce::Rectangle<int> area)
    {
        if (! source.isValid() || area.isEmpty() || g.getClipBounds().isEmpty())
            return;

        if (scaled.getWidth() != area.getWidth() || scaled.getHeight() != area.getHeight())
        {
            scaled = source.rescaled (area.getWidth(), area.getHeight(), juce::Graphics::highResamplingQuality);

            // An opaque picture is copied, not blended, at every paint.
            if (opaque)
                scaled = makeOpaque (scaled);
        }

        g.drawImageAt (scaled, area.getX(), area.getY());
    }

private:
    static bool isOpaque (const juce::Image& image)
    {
        if (! image.isValid() || ! image.hasAlphaChannel())
            return image.isValid();

        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

        if (pixels.pixelFormat != juce::Image::ARGB)
            return false;

        for (int y = 0; y < pixels.height; ++y)
        {
            const auto* row = reinterpret_cast<const juce::PixelARGB*> (pixels.getLinePointer (y));

            for (int x = 0; x < pixels.width; ++x)
                if (row[x].getAlpha() != 0xff)
                    return false;
        }

        return true;
    }

    /** Resampling leaves the edges of an opaque picture partly transparent: their colour is kept at
        full alpha, so the copy shows no dark seam. */
    static juce::Image makeOpaque (const juce::Image& image)
    {
        if (image.getFormat() == juce::Image::ARGB)
        {
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

            for (int y = 0; y < pixels.height; ++y)
            {
                auto* row = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));

                for (int x = 0; x < pixels.width; ++x)
                {
                    if (row[x].getAlpha() == 0xff)
                        continue;

                    if (row[x].getAlpha() == 0)
                        row[x] = x > 0 ? row[x - 1] : row[x];
                    else
                        row[x].unpremultiply();

                    row[x].setAlpha (0xff);
                }
            }
        }

        return image.convertedToFormat (juce::Image::RGB);
    }

    juce::Image source;
    bool opaque;
    juce::Image scaled;
};
