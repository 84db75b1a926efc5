/*
 * Feeds synthetic presses and releases to the peer that holds a component, through
 * handleMouseEvent, so the framework itself finds the component under the point. send converts the
 * point to the peer's own component and stamps the event with the current time. clickAt works in
 * window coordinates so that a release can still follow a press that deletes the target.
 * DesktopWindow is an opaque component painted black, placed on the desktop and taken off it again
 * on destruction.
 */
#include "MouseInput.h"
#include "../TestSupport.h"

namespace zelvano::test
{
    namespace
    {
        void send (juce::Component& target, juce::Point<int> point, juce::ModifierKeys modifiers)
        {
            auto* peer = target.getPeer();

            // A target with no peer is not showing on the desktop: the event is dropped after a
            // debug assertion.
            if (peer == nullptr)
            {
                jassertfalse;
                return;
            }

            // handleMouseEvent expects a point relative to the peer's top-level component, not to
            // the target.
            const auto inPeer = peer->getComponent().getLocalPoint (&target, point).toFloat();
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, modifiers,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
        }
    }

    void pressAt (juce::Component& target, juce::Point<int> point, juce::ModifierKeys::Flags button)
    {
        send (target, point, juce::ModifierKeys (button));
    }

    bool bringToFront (juce::Component& window)
    {
        window.toFront (true);
        // Waits up to generousWaitMs; false means the process never became the foreground one.
        return runMessagesUntil ([] { return juce::Process::isForegroundProcess(); }, generousWaitMs);
    }

    void releaseAt (juce::Component& target, juce::Point<int> point)
    {
        send (target, point, juce::ModifierKeys());
    }

    void clickAt (juce::Component& target, juce::Point<int> point)
    {
        // The press may delete the target, or take its window off the desktop: the release goes
        // to the same window, when it is still there.
        juce::Component::SafePointer<juce::Component> window (&target.getPeer()->getComponent());
        // The point is converted before the press, because the target may be gone afterwards.
        const auto inPeer = window->getLocalPoint (&target, point);

        pressAt (*window, inPeer);

        // The SafePointer becomes null if the press deleted the window, and a window taken off the
        // desktop has no peer: in either case no release is sent.
        if (window != nullptr && window->getPeer() != nullptr)
            releaseAt (*window, inPeer);
    }

    DesktopWindow::DesktopWindow (juce::Rectangle<int> screenBounds)
    {
        setOpaque (true);
        setBounds (screenBounds);
        addToDesktop (0);
        setVisible (true);
    }

    DesktopWindow::~DesktopWindow()
    {
        removeFromDesktop();
    }
}
