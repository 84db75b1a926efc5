#pragma once

#include "Button.h"
#include "ZVComponent.h"

struct DawInfo;

namespace Components
{
    /** The narrow bar at the window's right edge: how long the current arrangement plays at the
        host's tempo, and the collapse button, which folds the window to a strip and back (this
        window, or with "UI Sync" on every open window). Message thread only.
    */
    class RightBar : public ZVComponent
    {
    public:
        explicit RightBar (Local::State*);
        ~RightBar() override;

        /** The play values of the instance, set by the editor; read for the host's tempo. */
        const DawInfo* dawInfo = nullptr;

        /** Flips the instance's collapse flag and tells the open windows. */
        void toggleCollapsed();

        /** Minutes and seconds of a number of bars at a tempo, four beats to the bar ("3:28").
            A tempo that is no number reads as 120 and any other is kept within 12..360, as the
            audio loop keeps it. */
        static juce::String formatDuration (int totalBars, double bpm);

        /** The duration text of the current arrangement at the host's tempo. */
        juce::String getDurationText() const;

        Button& getCollapseButton() noexcept    { return collapseButton; }

        void subscribeToEvents() override {}
        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        Button collapseButton;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RightBar)
    };
}
