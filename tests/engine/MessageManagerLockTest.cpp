#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include "TestSupport.h"

#include <atomic>
#include <memory>
#include <mutex>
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

// A thread told to stop just as the message thread grants it the lock: woken by the stop, it sees the
// lock gained and lets go of it, while the message thread may still be signalling it. A
// MessageManagerLock with a thread to check stops its attempt with abort() (from the thread's stop
// signal, under the lock of the thread's listeners): the same here, each round a little later after
// the attempt began. The lock is on the heap, so that the sanitizers see it go.
TEST (MessageManagerLock, ThreadToldToStopAsTheLockIsGrantedOutlivesNoSignal)
{
    constexpr int rounds = 2000;

    std::mutex aborting;
    const juce::MessageManager::Lock* attempt = nullptr;
    std::atomic<int> attempts { 0 }, round { 0 };
    std::atomic<bool> done { false };

    std::thread taker ([&]
    {
        for (; round < rounds; ++round)
        {
            auto lock = std::make_unique<juce::MessageManager::Lock>();

            for (auto gained = false; ! gained;)
            {
                {
                    const std::lock_guard<std::mutex> guard (aborting);
                    attempt = lock.get();
                }

                ++attempts;
                gained = lock->tryEnter();

                const std::lock_guard<std::mutex> guard (aborting);
                attempt = nullptr;
            }

            lock->exit();
            lock.reset();
        }

        done = true;
    });

    // One stop per round: the round's next attempt is left to gain the lock. Stopping every attempt
    // could keep the taker from ever gaining it on a quiet machine, each stopped attempt leaving a
    // message behind for the message thread.
    std::thread stopper ([&]
    {
        for (auto seen = 0, stoppedRound = -1; ! done;)
        {
            if (attempts == seen || round == stoppedRound)
            {
                std::this_thread::yield();
                continue;
            }

            seen = attempts;
            stoppedRound = round;

            for (std::atomic<int> spin { 0 }; spin < round % 100;)
                ++spin;

            const std::lock_guard<std::mutex> guard (aborting);

            if (attempt != nullptr)
                attempt->abort();
        }
    });

    while (! done)
        zelvano::test::dispatchPendingMessages();

    taker.join();
    stopper.join();
    zelvano::test::dispatchPendingMessages();
    EXPECT_GT (attempts.load(), rounds) << "no attempt was stopped: the rounds did not reach the race";
}
