#pragma once

#include <engine/DawInfo.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace Components
{
    /** The host's play position as a thin red line over the arrangement view. It takes no clicks and
        reads the process-wide position (an atomic load) when it paints; its window calls updateLine at
        every frame, which repaints only the strips the line leaves and enters. Message thread. */
    class PositionMarker : public juce::Component
    {
    public:
        explicit PositionMarker (DawInfo*);
        ~PositionMarker() override;

        /** Set by the owner at every rebuild, before the first paint. */
        void setTotalBars (int bars) noexcept   { totalBars = bars; }
        int getTotalBars() const noexcept        { return totalBars; }

        /** Left edge of the line, or nothing to draw when the values are unusable. */
        std::optional<float> getLineX() const;

        /** Repaints the old and the new place of the line when the position moved it since the last
            call; nothing when it did not. Returns whether it asked for a repaint. */
        bool updateLine();

        /** Whether updateLine would repaint now. */
        bool hasMoved() const;

        void paint (juce::Graphics&) override;

    private:
        juce::Rectangle<int> getAreaAround (float lineX) const;

        DawInfo* dawInfo;
        int totalBars = 0;
        std::optional<float> shownX;
        int shownWidth = -1, shownHeight = -1;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PositionMarker)
    };
}
