#pragma once

#include "ZVComponent.h"

#include <memory>

namespace Components
{
    /** An overlay over the whole window with the product logo and the version. A click on the logo
        opens the maker's web site; a click anywhere else closes the overlay, in this window or, with
        "UI Sync" on, by sending every open window to its home view. Message thread only.
    */
    class AboutWindow : public ZVComponent
    {
    public:
        explicit AboutWindow (Local::State*);
        ~AboutWindow() override;

        /** The areas of the layout, in the overlay's coordinates, at the current size and scale. */
        struct Layout
        {
            juce::Rectangle<float> column, picture, hover, version, separator;
        };

        Layout getLayout() const;

        /** Whether a point (in whole pixels) lies over the logo's hover area. */
        bool isOverLogo (juce::Point<int>) const;

        /** Whether the last paint found the mouse over the logo. */
        bool isLogoHovered() const noexcept    { return logoHovered; }

        void subscribeToEvents() override {}
        void paint (juce::Graphics&) override;
        void resized() override;
        void mouseDown (const juce::MouseEvent&) override;

    private:
        std::unique_ptr<juce::Drawable> logo;
        bool logoHovered = false;
        float pictureWidth = 0.0f;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutWindow)
    };
}
