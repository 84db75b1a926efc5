#include "PositionMarker.h"

#include <cmath>

namespace Components
{
    PositionMarker::PositionMarker (DawInfo* info)
        : dawInfo (info)
    {
        setInterceptsMouseClicks (false, false);
    }

    PositionMarker::~PositionMarker() = default;

    bool PositionMarker::hasMoved() const
    {
        return getLineX() != shownX || getWidth() != shownWidth || getHeight() != shownHeight;
    }

    bool PositionMarker::updateLine()
    {
        const auto x = getLineX();

        if (x == shownX && getWidth() == shownWidth && getHeight() == shownHeight)
            return false;

        // The line is 3 pixels wide at a fractional x: one pixel more on each side covers its
        // antialiased edges.
        const auto strip = [this] (float left)
        {
            return juce::Rectangle<float> (left, 0.0f, 3.0f, (float) getHeight()).getSmallestIntegerContainer().expanded (1, 0);
        };

        if (getWidth() != shownWidth || getHeight() != shownHeight)
            repaint();
        else
        {
            if (shownX)
                repaint (strip (*shownX));

            if (x)
                repaint (strip (*x));
        }

        shownX = x;
        shownWidth = getWidth();
        shownHeight = getHeight();
        return true;
    }

    std::optional<float> PositionMarker::getLineX() const
    {
        if (dawInfo == nullptr || dawInfo->global == nullptr || totalBars <= 0)
            return {};

        const auto position = dawInfo->global->position.load();
        const auto x = (float) (position / totalBars * getWidth()) - 1.5f;

        if (! std::isfinite (x))
            return {};

        return juce::jlimit (-1.0e6f, 1.0e6f, x);
    }

    void PositionMarker::paint (juce::Graphics& g)
    {
        if (const auto x = getLineX())
        {
            g.setColour (juce::Colour (0xffff0000));
            g.fillRect (juce::Rectangle<float> (*x, 0.0f, 3.0f, (float) getHeight()));
        }
    }
}
