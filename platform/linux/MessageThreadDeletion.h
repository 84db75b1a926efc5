#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform
{
    namespace MessageThreadDeletionDetail
    {
        /** Objects whose message was dropped undelivered off the message thread. Reachable until
            the process ends, never destroyed: leak checkers stay quiet and no destructor runs
            after the framework is gone. */
        inline void keep (std::shared_ptr<void> object)
        {
            static std::mutex mutex;
            static auto* kept = new std::vector<std::shared_ptr<void>>();

            const std::lock_guard<std::mutex> guard (mutex);
            kept->push_back (std::move (object));
        }

       #if ZELVANO_TEST_HOOKS
        /** Takes the handover's message in place of the framework's queue: a test holds it and
            then drops it on a thread of its choice, as the framework's shutdown drops its queue. */
        inline std::function<void (std::function<void()>)> postInstead;
       #endif
    }

    /** Deletes an object whose timer callbacks may already be under way on the message thread.

        The framework's timer thread (JUCE 7.0.5, callTimers) takes a due timer under its lock and
        calls it after releasing the lock, so stopping the timer on another thread does not stop a
        call it has already taken. A host may let the last instance go, and with it the framework's
        singletons, on any thread: there the object goes into a message to the message thread,
        which delivers it after any such call, and the caller never waits for the message thread
        (a host may be holding it). Stop the object's timer and mark it as left before handing it
        over: what still runs must do nothing.

        When the handing thread then shuts the framework down, the framework deletes the queued
        message on that thread while the message thread may still be inside the object's callback:
        the object is then never deleted (a reader or a watcher, stopped, kept for the rest of the
        process), as nothing tells when that callback has returned.

        So the kept objects grow by one set with every such shutdown (a host that inserts the
        plug-in again after each time its last instance went off the message thread), at most one
        of each of these:
        - the clipboard reader (platform/linux/Clipboard.cpp): with a read under way, its own X
          connection and window, and the field's callback with what it captured;
        - the launcher's children (platform/linux/Shell.cpp): each program started from a menu and
          still running, with its pipe; nothing here waits for it once it ends;
        - the save dialog (ui/toolkit/Services.cpp): the framework's file chooser if it was still
          open, with its dialog program (zenity or kdialog) and that program's pipe. */
    template <typename Object>
    void deleteOnMessageThread (std::unique_ptr<Object> object)
    {
        auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

        if (object == nullptr || messageManager == nullptr || messageManager->isThisTheMessageThread())
            return;

        struct Handover
        {
            ~Handover()
            {
                if (object == nullptr)
                    return;

                // Dropped undelivered: on the message thread nothing of the object can be running.
                auto* manager = juce::MessageManager::getInstanceWithoutCreating();

                if (manager != nullptr && manager->isThisTheMessageThread())
                    return;

                MessageThreadDeletionDetail::keep (std::shared_ptr<Object> (std::move (object)));
            }

            std::unique_ptr<Object> object;
        };

        auto handover = std::make_shared<Handover>();
        handover->object = std::move (object);

        std::function<void()> message = [handover] { handover->object.reset(); };

       #if ZELVANO_TEST_HOOKS
        if (MessageThreadDeletionDetail::postInstead != nullptr)
            return MessageThreadDeletionDetail::postInstead (std::move (message));
       #endif

        // Without a queue the message goes here at once, undelivered.
        juce::MessageManager::callAsync (std::move (message));
    }
}
