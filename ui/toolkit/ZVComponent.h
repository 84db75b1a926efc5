#pragma once

#include <engine/Events.h>
#include <engine/LocalState.h>

#include <juce_gui_basics/juce_gui_basics.h>

/** The base of the window's views, bars and overlays: the instance state they belong to and one
    subscriber for their event subscriptions.

    A derived class subscribes in subscribeToEvents, which it calls at the end of its own constructor,
    and calls unsubscribeFromEvents first thing in its destructor: the base's subscriber would only go
    after the derived members, and an event arriving in between would reach a half-destroyed view.
    Message thread, except events fired on the host's thread by a state restore.
*/
class ZVComponent : public juce::Component
{
public:
    /** The state must outlive the component; it is not owned. */
    explicit ZVComponent (Local::State* instanceState);
    ~ZVComponent() override;

    /** Joins the channels this view listens to; empty for views without events. */
    virtual void subscribeToEvents() = 0;

    Local::State& getState() const noexcept     { return *state; }

    Local::State* const state;
    Events::Subscriber subscriber;

protected:
    /** Drops every subscription; a firing in progress on another thread is waited for. */
    void unsubscribeFromEvents();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZVComponent)
};
