#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include "TestSupport.h"

#include <atomic>
#include <thread>

// A host thread that takes the message thread's lock, does its work and lets go, as a host does
// when it releases the plug-in's last component: the lock, on that thread's stack, must not be
// destroyed while the message thread is still signalling it. A message thread that answers at
// once makes that overlap likely; ThreadSanitizer reports it whenever the two are not ordered.
TEST (MessageManagerLock, TakenFromAnotherThreadOutlivesNoSignal)
{
    constexpr int rounds = 50000;
    std::atomic<int> gained { 0 };
    std::atomic<bool> done { false };

    std::thread host ([&]
    {
        for (int i = 0; i < rounds; ++i)
        {
            const juce::MessageManagerLock lock;

            if (lock.lockWasGained())
                ++gained;
        }

        done = true;
    });

    while (! done)
        zelvano::test::dispatchPendingMessages();

    host.join();
    EXPECT_EQ (gained.load(), rounds);
}

// A thread asked to stop while it waits for a message thread that is busy elsewhere gives up the
// lock attempt instead of waiting for ever.
TEST (MessageManagerLock, AttemptEndsWhenItsThreadIsAskedToStop)
{
    struct Waiter : juce::Thread
    {
        Waiter() : juce::Thread ("lock waiter") {}

        void run() override
        {
            const juce::MessageManagerLock lock (this);
            gained = lock.lockWasGained();
            finished = true;
        }

        std::atomic<bool> gained { true }, finished { false };
    } waiter;

    // The message thread (this one) dispatches nothing until the waiter has been told to stop.
    waiter.startThread();
    juce::Thread::sleep (50);
    waiter.signalThreadShouldExit();
    EXPECT_TRUE (waiter.waitForThreadToExit (5000));
    EXPECT_TRUE (waiter.finished.load());
    EXPECT_FALSE (waiter.gained.load());

    // Its message is still queued: it finds no lock waiting.
    zelvano::test::dispatchPendingMessages();
}
