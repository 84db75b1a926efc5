#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvano::test
{
    /** Presses (the left button unless told) and releases through the window system's entry point
        of the peer that holds the target, as a real click arrives: the framework finds the component
        under the point, and its checks for components deleted by a handler take part. The target must
        be showing on the desktop; the point is in the target's coordinates. The real pointer is not
        moved. */
    void pressAt (juce::Component& target, juce::Point<int> point,
                  juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier);
    void releaseAt (juce::Component& target, juce::Point<int> point);
    void clickAt (juce::Component& target, juce::Point<int> point);

    /** Brings a window on the desktop to the front and waits until this process is the one in front:
        a menu of a process that is not closes itself as it opens, and a busy window system may take
        a while. False when it never came to the front. */
    bool bringToFront (juce::Component& window);

    /** A plain component put on the desktop at a screen position, to hold the views under test. */
    struct DesktopWindow : public juce::Component
    {
        explicit DesktopWindow (juce::Rectangle<int> screenBounds);
        ~DesktopWindow() override;

        void paint (juce::Graphics& g) override    { g.fillAll (juce::Colours::black); }
    };
}
