#pragma once

#include <engine/LocalState.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Components
{
    /** Every clickable control of the window: it knows whether it is hovered or pressed, fires one
        action for an ordinary click and another for a popup-menu click (right button, or ctrl held),
        and leaves all drawing to three paint callbacks that its owner installs. Message thread.

        The owner sets the functions and clickOnMouseDown directly, makes the button visible and
        adds it. */
    class Button : public juce::Component
    {
    public:
        /** Paints the whole button in its local coordinates. */
        using PaintCallback = std::function<void (juce::Graphics&, Button&)>;

        enum State
        {
            normal = 0,
            hover = 1,
            pressed = 2,
            popupPressed = 3
        };

        Button();
        ~Button() override;

        /** The actions fire on mouse down (the default); when false, on mouse up wherever it happens. */
        bool clickOnMouseDown = true;

        std::function<void()> onClick;
        std::function<void()> onRightClick;

        PaintCallback paintNormal;
        PaintCallback paintHover;
        PaintCallback paintDown;   // states 2 and 3

        /** 0 normal, 1 hover, 2 pressed by an ordinary click, 3 pressed by a popup-menu click. */
        juce::int32 state = normal;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Button)
    };

    /** A button drawn from a vector picture, in three copies that can take theme colours. */
    class SVGButton : public Button
    {
    public:
        /** Takes the picture; until applyTheme the copies show its own colours. */
        explicit SVGButton (std::unique_ptr<juce::Drawable> picture);
        ~SVGButton() override;

        /** Remakes the copies from the picture with its opaque white replaced by theme colour 13
            (normal), 12 (hover) and 15 (down), then repaints. Call after construction and whenever
            the theme may have changed. */
        void applyTheme (const Local::State& instance);

    private:
        void drawCopy (juce::Graphics&, const std::unique_ptr<juce::Drawable>&) const;

        std::unique_ptr<juce::Drawable> source;
        std::unique_ptr<juce::Drawable> normalPicture;
        std::unique_ptr<juce::Drawable> hoverPicture;
        std::unique_ptr<juce::Drawable> downPicture;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SVGButton)
    };

    /** The whole area in theme colour 12, then the face inside a border of 1.15 × s. */
    void paintButtonBackground (juce::Graphics&, juce::Component& button, juce::Colour face, const Local::State&);

    /** The background, then the text centred in theme colour 11, robotoRegular at 16 × s, with an
        ellipsis when it does not fit. */
    void paintTextButton (juce::Graphics&, juce::Component& button, juce::Colour face,
                          const juce::String& text, const Local::State&);

    /** The background, then the icon (unit coordinates) scaled by 0.22 × height about the centre and
        stroked in theme colour 11, 1.5 × s thick. */
    void paintIconButton (juce::Graphics&, juce::Component& button, juce::Colour face,
                          juce::Path icon, const Local::State&);

    /** Three full-width bars of 15% of the height at the top, the middle and the bottom; no background. */
    void paintThreeBarIcon (juce::Graphics&, juce::Component& component, juce::Colour colour);
}
