#pragma once

#include <engine/DawInfo.h>
#include <ui/toolkit/Button.h>
#include <ui/toolkit/ZVComponent.h>

namespace Components
{
    /** The narrow bar at the window's left edge: the chords-view button at the top (its action is set
        by the main window) and the hue button at the bottom, which turns this instance's colours.
        Paints nothing of its own. Message thread. */
    class LeftBar : public ZVComponent
    {
    public:
        LeftBar (Local::State&, DawInfo*);
        ~LeftBar() override;

        /** Turns the instance's hue by one eighth backwards (a click) or forwards (a right-click). */
        void turnHue (bool forwards);

        void resized() override;
        void subscribeToEvents() override {}

        SVGButton hueButton;
        SVGButton chordsViewButton;

    private:
        DawInfo* dawInfo;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LeftBar)
    };
}
