#pragma once

#include <ui/toolkit/ZVComponent.h>

#include <functional>

namespace Components
{
    /** One key row of the chord window: the name of its note, the bar lines of the grid and the bars
        beyond the part shaded off. A click on a bar of the part places a chord with this root there.
        It spans the chord window's full width, so the grid is measured from its own width.
        Message thread. */
    class KeyComponent : public ZVComponent
    {
    public:
        KeyComponent (Local::State& state, int note);
        ~KeyComponent() override;

        void subscribeToEvents() override;

        /** partBars = the bars of the part of the row shown, from the current arrangement. */
        void refresh();

        /** Set by the chord window: (note, bar). */
        std::function<void (int, int)> onClick;

        const int note;
        const juce::String keyName;
        const bool isSharp;

        int getPartBars() const noexcept     { return partBars; }

        /** Left edge of bar 0 and the right end of the part, in this key's pixels. */
        float getGridStart() const;
        int getPartEnd() const;

        void paint (juce::Graphics&) override;
        bool hitTest (int x, int y) override;
        void mouseDown (const juce::MouseEvent&) override;

    private:
        int partBars = 32;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyComponent)
    };
}
