#pragma once

#include <engine/LocalState.h>
#include <ui/toolkit/ZVComponent.h>

namespace Components
{
    /** The whole-arrangement range over the arrangement view: dark curtains outside it and two handles
        at the top that move its edges in whole bars. It takes the pointer only on its handles, so every
        other click reaches the blocks below. Message thread only. */
    class MuteCurtain : public ZVComponent
    {
    public:
        struct Handle
        {
            bool isBegin = true;
            double position = 0.0;   // bars from the arrangement's start
            juce::Path shape;
        };

        explicit MuteCurtain (Local::State&);
        ~MuteCurtain() override;

        /** Positions from the stored range, re-anchored to the current total; the range is not written. */
        void refresh();

        const Handle& getBeginHandle() const noexcept   { return beginHandle; }
        const Handle& getEndHandle() const noexcept     { return endHandle; }
        juce::Rectangle<float> getLeftCurtain() const noexcept  { return leftCurtain; }
        juce::Rectangle<float> getRightCurtain() const noexcept { return rightCurtain; }

        void resized() override;
        void paint (juce::Graphics&) override;
        bool hitTest (int x, int y) override;
        void mouseMove (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;

        void subscribeToEvents() override;

    private:
        Handle* getHandleAt (juce::Point<float>) noexcept;
        float getX (double bars) const noexcept;
        int getTotalBars() const;

        Handle beginHandle { true, 0.0, {} };
        Handle endHandle { false, 0.0, {} };
        juce::Rectangle<float> leftCurtain, rightCurtain;
        Handle* hoveredHandle = nullptr;
        Handle* draggedHandle = nullptr;
        int totalBars = 1;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MuteCurtain)
    };
}
