#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include "TestSupport.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
    /** Whether the named thread of this process sleeps, waiting for something; false where that
        cannot be read. */
    bool isThreadAsleep (const juce::String& threadName)
    {
       #if JUCE_LINUX
        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        {
            if (task.getChildFile ("comm").loadFileAsString().trim() != threadName)
                continue;

            // "pid (comm) state ...": the name may hold spaces and brackets, the state follows the last.
            const auto stat = task.getChildFile ("stat").loadFileAsString();
            return stat.fromLastOccurrenceOf (")", false, false).trim().startsWithChar ('S');
        }
       #else
        juce::ignoreUnused (threadName);
       #endif

        return false;
    }
}

// A host thread that takes the message thread's lock, does its work and lets go, as a host does
// when it releases the plug-in's last component: the lock, on that thread's stack, must not be
// destroyed while the message thread is still signalling it. A message thread that answers at
// once makes that overlap likely; only a sanitizer sees it (ThreadSanitizer whenever the two are
// not ordered), so elsewhere a few rounds only check that every take gains the lock.
TEST (MessageManagerLock, TakenFromAnotherThreadOutlivesNoSignal)
{
   #if defined (__SANITIZE_THREAD__) || defined (__SANITIZE_ADDRESS__)
    constexpr int rounds = 50000;
   #else
    constexpr int rounds = 500;
   #endif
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
            attempting = true;
            const juce::MessageManagerLock lock (this);
            gained = lock.lockWasGained();
            finished = true;
        }

        std::atomic<bool> attempting { false }, gained { true }, finished { false };
    } waiter;

    // The message thread (this one) dispatches nothing until the waiter has been told to stop,
    // and the stop must come while the attempt waits: once the waiter has begun, it sleeps only
    // in that wait. Elsewhere the sleep cannot be seen: on a busy machine the stop may then come
    // before the attempt, and the test pass without reaching the wait.
    waiter.startThread();

   #if JUCE_LINUX
    for (const auto giveUp = juce::Time::getMillisecondCounter() + 20000;
         ! (waiter.attempting && isThreadAsleep ("lock waiter"));)
    {
        ASSERT_LT (juce::Time::getMillisecondCounter(), giveUp) << "the lock attempt never began to wait";
        juce::Thread::sleep (1);
    }
   #else
    juce::Thread::sleep (50);
   #endif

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
