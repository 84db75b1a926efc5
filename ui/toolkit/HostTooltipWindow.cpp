#include "HostTooltipWindow.h"

#include <platform/ForegroundWindow.h>

namespace Components
{
    juce::String HostTooltipWindow::getTipFor (juce::Component& component)
    {
        auto tip = juce::TooltipWindow::getTipFor (component);

        if (tip.isNotEmpty() || juce::Process::isForegroundProcess()
            || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
            return tip;

        // Asked of the window system only for a component that has a tip to show.
        auto* client = dynamic_cast<juce::TooltipClient*> (&component);

        if (client == nullptr || component.isCurrentlyBlockedByAnotherModalComponent())
            return {};

        tip = client->getTooltip();

        if (tip.isEmpty() || ! Platform::isForegroundWindowOfThisProcess())
            return {};

        return tip;
    }
}
