#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Components
{
    /** The tooltip window of the plug-in's windows, made by HostTooltips while it is needed. JUCE
        shows tips only while the process is in front, which on Linux an embedded window learns only
        from its own focus: until a click into it, the host's window in front (the same process)
        would show none. Here the host's window in front counts as well. Message thread only. */
    class HostTooltipWindow : public juce::TooltipWindow
    {
    public:
        HostTooltipWindow() = default;

        juce::String getTipFor (juce::Component&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostTooltipWindow)
    };
}
