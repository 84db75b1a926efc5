#pragma once

#include <engine/DawInfo.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace Components
{
    /** The host's play position as a thin red line over the arrangement view. It takes no clicks and
        repaints itself every 16 ms from the process-wide position (an atomic load). Message thread. */
    class PositionMarker : public juce::Component,
                           private juce::Timer
    {
    public:
        explicit PositionMarker (DawInfo*);
        ~PositionMarker() override;

        /** Set by the owner at every rebuild, before the first paint. */
        void setTotalBars (int bars) noexcept   { totalBars = bars; }
        int getTotalBars() const noexcept        { return totalBars; }

        /** Left edge of the line, or nothing to draw when the values are unusable. */
        std::optional<float> getLineX() const;

        void paint (juce::Graphics&) override;

    private:
        void timerCallback() override   { repaint(); }

        DawInfo* dawInfo;
        int totalBars = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PositionMarker)
    };
}
