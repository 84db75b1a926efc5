#include "PositionMarker.h"

#include <cmath>

namespace Components
{
    PositionMarker::PositionMarker (DawInfo* info)
        : dawInfo (info)
    {
        setInterceptsMouseClicks (false, false);
        startTimer (16);
    }

    PositionMarker::~PositionMarker()
    {
        stopTimer();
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
