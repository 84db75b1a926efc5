#pragma once

#include <juce_events/juce_events.h>

#include <memory>

namespace Platform
{
    /** Deletes an object whose timer callbacks may already be under way on the message thread.

        The framework's timer thread (JUCE 7.0.5, callTimers) takes a due timer under its lock and
        calls it after releasing the lock, so stopping the timer on another thread does not stop a
        call it has already taken. A host may let the last instance go, and with it the framework's
        singletons, on any thread: there the object goes into a message to the message thread,
        which delivers it after any such call, and the caller never waits for the message thread
        (a host may be holding it). Stop the object's timer and mark it as left before handing it
        over: what still runs must do nothing. */
    template <typename Object>
    void deleteOnMessageThread (std::unique_ptr<Object> object)
    {
        auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

        if (object == nullptr || messageManager == nullptr || messageManager->isThisTheMessageThread())
            return;

        // The message owns the object: it goes when the message is delivered, or here when it
        // cannot be posted (no message loop runs then).
        juce::MessageManager::callAsync ([owned = std::shared_ptr<Object> (std::move (object))] {});
    }
}
