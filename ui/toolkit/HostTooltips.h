#pragma once

#include "HostTooltipWindow.h"

#include <memory>
#include <vector>

namespace Components
{
    /** The tooltips of the plug-in's windows, shared by all of them: the tooltip window exists only
        while the pointer is over a window that can be seen. JUCE's tooltip window asks where the
        pointer is about eight times a second for as long as it exists, and as a global mouse
        listener it keeps the desktop's 100 ms pointer poll running too: open idle windows, and
        windows a host hid, kept the process awake for tips nobody could see. Message thread only. */
    class HostTooltips
    {
    public:
        HostTooltips() = default;

        /** Whether a window wants tips now; each window says so at its frames, and no more when it
            goes. */
        void setWanted (const juce::Component& window, bool wanted);

        /** Whether the pointer is over a window or one of its views (or over a tip it shows), as
            the framework last saw it; asks nothing of the window system. */
        bool isPointerOver (const juce::Component& window) const;

        /** Whether a tip is on screen. */
        bool isShowingTip() const;

        /** The look-and-feel tips are drawn with, kept while no tooltip window exists. */
        void setLookAndFeel (juce::LookAndFeel*);
        juce::LookAndFeel* getLookAndFeel() const noexcept    { return lookAndFeel; }

        /** The tooltip window while one exists, else nullptr. */
        HostTooltipWindow* getWindow() const noexcept         { return window.get(); }

        static constexpr int millisecondsBeforeTipAppears = 500;

    private:
        std::vector<const juce::Component*> wanting;
        juce::LookAndFeel* lookAndFeel = nullptr;
        std::unique_ptr<HostTooltipWindow> window;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostTooltips)
    };
}
