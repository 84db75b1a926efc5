/*
 * Keeps one shared HostTooltipWindow alive only while at least one registered window wants tips.
 * Each tooltip window it makes gets the fixed delay and the stored look-and-feel.
 */
#include "HostTooltips.h"

#include <algorithm>

namespace Components
{
    void HostTooltips::setWanted (const juce::Component& w, bool wanted)
    {
        const auto found = std::find (wanting.begin(), wanting.end(), &w);

        // Windows are kept by address without duplicates, so a repeated want, or an unwant of a
        // window never added, leaves the list as it was.
        if (wanted && found == wanting.end())
            wanting.push_back (&w);
        else if (! wanted && found != wanting.end())
            wanting.erase (found);

        if (wanting.empty())
        {
            // Once the last window stops wanting tips, the tooltip window is destroyed. The next
            // want makes a fresh one.
            window.reset();
        }
        else if (window == nullptr)
        {
            window = std::make_unique<HostTooltipWindow>();
            window->setMillisecondsBeforeTipAppears (millisecondsBeforeTipAppears);
            window->setLookAndFeel (lookAndFeel);
        }
    }

    bool HostTooltips::isPointerOver (const juce::Component& w) const
    {
        auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();

        if (under == nullptr)
            return false;

        // The tip's own window also counts as over, so moving the pointer onto a shown tip does
        // not read as leaving the window.
        return under == &w || w.isParentOf (under)
            || (window != nullptr && (under == window.get() || window->isParentOf (under)));
    }

    bool HostTooltips::isShowingTip() const
    {
        return window != nullptr && window->isVisible();
    }

    void HostTooltips::setLookAndFeel (juce::LookAndFeel* newLookAndFeel)
    {
        lookAndFeel = newLookAndFeel;

        if (window != nullptr)
            window->setLookAndFeel (lookAndFeel);
    }
}
