#pragma once

#include "Events.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/** A scheduler for background work: jobs are handed over from one producer thread, wait in order of
    submission, run on a worker pool and are finished on the message thread. */
namespace JJS
{
    class Job
    {
    public:
        Job() = default;
        virtual ~Job() = default;

        /** On the submitting thread, when the job is handed over. */
        virtual void onSubmit() {}

        /** The work, on a pool thread. */
        virtual void run() {}

        /** On the message thread, after run() has returned. Not called for a job that has run
            when its system goes before the message thread has finished it: such a job is deleted
            without finish() and onComplete, and its channel does not fire. */
        virtual void finish() {}

        std::function<void()> afterRun;         // on the pool thread, right after run()
        std::function<void()> onComplete;       // on the message thread, after finish()

        int sequence = 0;                       // number given when the job starts waiting

        // Set at submission.
        std::function<bool()> isShuttingDown;
        std::function<void (std::function<void()>)> postToMessageThread;

        // Cleared at submission; a job may set them in onSubmit().
        Events::Channel* completionChannel = nullptr;   // fired on the message thread after onComplete
        Events::IntChannel* startChannel = nullptr;     // fired with 0 on the message thread as the job starts

    private:
        JUCE_DECLARE_NON_COPYABLE (Job)
    };

    /** No thread exists until the first job is submitted: then the scheduler thread (named as
        this object) and the pool's threads ("Zelvano Worker", one per core) start, and stay until
        this object goes.

        While work is in flight (a job submitted, waiting, running, or its completion or a call it
        posted not yet handled on the message thread), the thread keeps a 2 ms rhythm: it feeds the
        pool and posts a drain of the rings to the message thread whenever they hold entries. With
        nothing in flight it waits for the next submission and posts nothing: a host's threads are
        never woken for an idle job system (hosts run our message thread's work on their GUI thread).

        The message side (the rings to the message thread and the shutting-down flag) is shared
        with the posted drain, the work handed to the pool and every job. A host may let the last instance go on any thread while the message
        thread has already taken a drain from its queue; that drain then runs after this object is
        gone, finds the flag set and touches nothing else. */
    class JobSystem : public juce::Thread
    {
    public:
        /** Starts nothing: the threads start with the first submission. */
        explicit JobSystem (const juce::String& name);

        /** Waits for running jobs and for a drain under way, and joins every thread, however long
            that takes: a thread killed by force unwinds into an abort. Jobs not yet running are
            deleted without running; jobs that have run but that the message thread has not
            finished yet are deleted without finish() or onComplete, and calls posted but not made
            are dropped unmade, all before this returns. Never waits for the message thread to
            become free.

            May run on a pool thread, when a job lets the last reference to the owner go in its
            run() or afterRun: that thread is not waited for, but ends by itself once the job has
            returned, and the job's completion is dropped. The scheduler thread runs no job's code
            and never holds a job's last reference, so this never runs there. */
        ~JobSystem() override;

        /** Hands a job over; always from the same thread. The first one starts the scheduler thread,
            at the highest priority, and the pool. When the queue is full the job is deleted. */
        void submit (std::unique_ptr<Job>);

        /** The scheduler thread: moves submitted jobs into the waiting queue, feeds the pool and
            posts the drains. */
        void run() override;

        /** On the message thread: makes the posted calls, then finishes the finished jobs. The posted
            drain runs the same step while there is something to handle; tests call it themselves. */
        void drainRings();

        /** A fixed ring for one consumer and producers that take turns; one slot always stays free. */
        template <typename Slot>
        struct alignas (32) Ring
        {
            static constexpr int size = 2048;

            int getNumEntries() const noexcept
            {
                return (write.load (std::memory_order_acquire) - read.load (std::memory_order_acquire)) & (size - 1);
            }

            bool push (Slot value)
            {
                if (getNumEntries() >= size - 1)
                    return false;

                const auto w = write.load (std::memory_order_relaxed);
                slots[(size_t) w] = std::move (value);
                write.exchange ((w + 1) & (size - 1), std::memory_order_release);
                return true;
            }

            bool pop (Slot& value)
            {
                const auto r = read.load (std::memory_order_relaxed);

                if (r == write.load (std::memory_order_acquire))
                    return false;

                value = std::move (slots[(size_t) r]);
                slots[(size_t) r] = Slot {};
                read.exchange ((r + 1) & (size - 1), std::memory_order_release);
                return true;
            }

            /** Empties every slot; only while nobody else uses the ring. */
            void clear()
            {
                slots.fill (Slot {});
                read = 0;
                write = 0;
            }

            std::array<Slot, (size_t) size> slots {};
            std::atomic<int> read { 0 }, write { 0 };
        };

       #if ZELVANO_TEST_HOOKS
        /** Called on the message thread as a posted drain starts, before it touches anything: a
            test holds the drain there, as a host's thread may stall between taking a message from
            its queue and delivering it. */
        static std::atomic<void (*)()> beforeDrain;
       #endif

    private:
        struct Completion
        {
            Job* job = nullptr;
            std::shared_ptr<Job> keepAlive;
        };

        struct MessageSide;
        class Drain;
        class Pool;

        static bool startsLater (const Job* a, const Job* b) noexcept   { return a->sequence > b->sequence; }

        void takeSubmittedJobs();
        void startNextJob();
        void postDrainIfDue();
        static void runOnPool (MessageSide&, const std::shared_ptr<Job>&);

        std::unique_ptr<Pool> pool;                                     // made by the first submission
        std::unique_ptr<Ring<Job*>> submitRing;                         // submitting thread -> scheduler thread
        std::vector<Job*> waiting;                                      // scheduler thread only; heap, lowest sequence on top
        std::shared_ptr<MessageSide> messageSide;                       // pool threads -> message thread; shared with the drain
        juce::ReferenceCountedObjectPtr<Drain> drain;                   // one message, posted again whenever due
        int nextSequence = 0;                                           // scheduler thread only

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JobSystem)
    };
}
