#include "JobSystem.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace JJS
{
    /** What the message thread reads, kept alive by the drain that reads it. */
    struct JobSystem::MessageSide
    {
        bool isDrainDue() const noexcept
        {
            return callbackRing->getNumEntries() > 0 || completionRing->getNumEntries() > 0;
        }

        void drainRings()
        {
            const juce::ScopedLock sl (drainLock);

            // A call or a completion may delete the job system (the last instance closed from a
            // window): nothing is taken from the rings after that.
            for (std::function<void()> function; ! shuttingDown && callbackRing->pop (function);)
            {
                function();
                --inFlight;
            }

            for (Completion completion; ! shuttingDown && completionRing->pop (completion);)
            {
                auto& job = *completion.job;
                job.finish();

                if (! shuttingDown && job.onComplete != nullptr)
                    job.onComplete();

                if (! shuttingDown && job.completionChannel != nullptr)
                    job.completionChannel->fire();

                completion = {};
                --inFlight;
            }
        }

        /** Queues a call for the message thread; true when nothing was in flight before it, so the
            sleeping scheduler thread must take up its rhythm. Touches nothing once shut down. */
        bool post (std::function<void()> function)
        {
            // The message thread calls what it finds; an empty function would throw there.
            if (function == nullptr)
            {
                jassertfalse;
                return false;
            }

            const juce::ScopedLock sl (lock);

            if (shuttingDown)
                return false;

            const auto wasIdle = inFlight++ == 0;

            if (! callbackRing->push (std::move (function)))
            {
                --inFlight;
                return false;
            }

            return wasIdle;
        }

        std::unique_ptr<Ring<std::function<void()>>> callbackRing = std::make_unique<Ring<std::function<void()>>>();
        std::unique_ptr<Ring<Completion>> completionRing = std::make_unique<Ring<Completion>>();
        juce::CriticalSection lock;                 // producers of both rings
        juce::CriticalSection drainLock;            // held while the rings are drained
        std::atomic<bool> shuttingDown { false };   // set once, under both locks

        // Jobs submitted and not yet finished (or dropped), calls posted and not yet made: while
        // there are any, the scheduler thread keeps its rhythm.
        std::atomic<int> inFlight { 0 };
        std::atomic<bool> drainPosted { false };    // a drain waits in the message queue
    };

    /** The message that drains the rings on the message thread; the scheduler posts the same one
        again whenever the rings hold entries and it is not already waiting in the queue. */
    class JobSystem::Drain : public juce::MessageManager::MessageBase
    {
    public:
        explicit Drain (std::shared_ptr<MessageSide> s) : side (std::move (s)) {}

        void messageCallback() override
        {
           #if ZELVANO_TEST_HOOKS
            if (auto* hook = beforeDrain.load())
                hook();
           #endif

            // Entries pushed from now on get a drain of their own.
            side->drainPosted = false;
            side->drainRings();
        }

    private:
        const std::shared_ptr<MessageSide> side;
    };

    /** Worker threads fed in order of arrival. Unlike the framework's pool (JUCE 7.0.5), whose
        destructor kills a thread that has not stopped within 500 ms (on a busy machine the forced
        unwind ends in "FATAL: exception not rethrown"), it joins its threads without a time limit;
        and an idle worker sleeps instead of waking twice a second.

        A job may let the last reference to the pool's owner go on a worker, so the pool may be
        stopped from one of its own threads: the workers keep the queue alive themselves. */
    class JobSystem::Pool
    {
    public:
        explicit Pool (int numThreads)
        {
            for (int i = 0; i < juce::jmax (1, numThreads); ++i)
                workers.push_back (std::make_unique<Worker> (queue));

            for (auto& worker : workers)
                worker->startThread();
        }

        ~Pool()
        {
            stop();
        }

        void add (std::function<void()> work)
        {
            {
                const std::lock_guard<std::mutex> guard (queue->mutex);
                queue->items.push_back (std::move (work));
                ++queue->numJobs;
            }

            queue->workArrived.notify_one();
        }

        /** Queued and running. */
        int getNumJobs() const noexcept        { return queue->numJobs.load(); }
        int getNumThreads() const noexcept     { return (int) workers.size(); }

        /** Deletes the work not started, waits for the work running and joins every thread but the
            calling one: a worker that stops its own pool ends by itself once its work returns. */
        void stop()
        {
            std::deque<std::function<void()>> notStarted;

            {
                const std::lock_guard<std::mutex> guard (queue->mutex);
                queue->stopping = true;
                notStarted.swap (queue->items);
                queue->numJobs -= (int) notStarted.size();
            }

            queue->workArrived.notify_all();
            notStarted.clear();

            for (auto& worker : workers)
            {
                if (worker == nullptr)
                    continue;

                if (juce::Thread::getCurrentThread() == worker.get())
                    letEndAlone (std::move (worker));
                else
                    worker->stopThread (-1);
            }
        }

    private:
        struct Queue
        {
            std::mutex mutex;
            std::condition_variable workArrived;
            std::deque<std::function<void()>> items;   // guarded by mutex
            bool stopping = false;                     // guarded by mutex
            std::atomic<int> numJobs { 0 };
        };

        struct Worker : public juce::Thread
        {
            // At most 15 bytes: Linux drops a longer name.
            explicit Worker (std::shared_ptr<Queue> q) : juce::Thread ("Zelvano Worker"), queue (std::move (q)) {}

            void run() override
            {
                // Only the queue from here on: the work may have stopped and deleted the pool.
                auto& q = *queue;

                for (;;)
                {
                    std::function<void()> work;

                    {
                        std::unique_lock<std::mutex> lock (q.mutex);
                        q.workArrived.wait (lock, [&q] { return q.stopping || ! q.items.empty(); });

                        if (q.items.empty())
                            return;

                        work = std::move (q.items.front());
                        q.items.pop_front();
                    }

                    work();
                    work = nullptr;   // the job's last reference may go here, before it counts as done
                    --q.numJobs;
                }
            }

            const std::shared_ptr<Queue> queue;
        };

        /** A thread cannot wait for itself to end: another thread waits for the worker and then
            deletes it. Its object stays in use until its thread has left run(), which happens as
            soon as its work returns, since the queue is stopped. */
        static void letEndAlone (std::unique_ptr<Worker> worker)
        {
            worker->signalThreadShouldExit();
            auto* ending = worker.release();

            // Without a thread to wait on it, the object (a few hundred bytes) is never deleted;
            // the worker still ends.
            juce::Thread::launch ([ending]
            {
                ending->waitForThreadToExit (-1);
                delete ending;
            });
        }

        const std::shared_ptr<Queue> queue = std::make_shared<Queue>();
        std::vector<std::unique_ptr<Worker>> workers;
    };

    //==============================================================================
   #if ZELVANO_TEST_HOOKS
    std::atomic<void (*)()> JobSystem::beforeDrain { nullptr };
   #endif

    //==============================================================================
    JobSystem::JobSystem (const juce::String& name)
        : juce::Thread (name, 0),
          submitRing (std::make_unique<Ring<Job*>>()),
          messageSide (std::make_shared<MessageSide>()),
          drain (new Drain (messageSide))
    {
        waiting.reserve ((size_t) Ring<Job*>::size);
    }

    JobSystem::~JobSystem()
    {
        // The scheduler thread runs no job's code and holds no job once the pool has it, so the last
        // reference to this object's owner never goes there.
        jassert (juce::Thread::getCurrentThread() != this);

        // The thread only moves jobs between queues, so it always stops soon; with a time limit
        // it could be killed by force halfway through.
        stopThread (-1);

        {
            // A drain under way finishes first; one that starts later, even after this object is
            // gone, sees the flag and leaves. A drain the host has not delivered yet is not waited for.
            const juce::ScopedLock drainSl (messageSide->drainLock);
            const juce::ScopedLock sl (messageSide->lock);
            messageSide->shuttingDown = true;
        }

        // No time limit: a running job reaches the rings and this object until it returns.
        // Jobs that have not started are deleted without running. Joining the pool's threads also
        // waits for them to drop their last references to finished jobs. On a pool thread, the
        // job under way there is not waited for: it reaches nothing of this object any more.
        pool.reset();

        for (Job* job = nullptr; submitRing->pop (job);)
            delete job;

        for (auto* job : waiting)
            delete job;

        waiting.clear();

        // What was left for the message thread goes now, unmade and unfinished; a drain still to
        // come finds the flag set.
        const juce::ScopedLock sl (messageSide->lock);
        messageSide->callbackRing->clear();
        messageSide->completionRing->clear();
    }

    void JobSystem::submit (std::unique_ptr<Job> job)
    {
        if (job == nullptr)
            return;

        // The job keeps the message side: it may still ask after this object has gone, from the pool
        // thread that let it go.
        job->isShuttingDown = [side = messageSide] { return side->shuttingDown.load(); };
        job->completionChannel = nullptr;
        job->startChannel = nullptr;
        job->postToMessageThread = [this, side = messageSide.get()] (std::function<void()> function)
        {
            if (side->post (std::move (function)))
                notify();
        };

        job->onSubmit();

        // Only this thread submits, and the destructor comes after the last submission.
        if (pool == nullptr)
        {
            pool = std::make_unique<Pool> (juce::SystemStats::getNumCpus());
            startThread (juce::Thread::Priority::highest);
        }

        ++messageSide->inFlight;

        if (! submitRing->push (job.get()))
        {
            --messageSide->inFlight;
            return;
        }

        job.release();
        notify();
    }

    void JobSystem::takeSubmittedJobs()
    {
        for (Job* job = nullptr; submitRing->pop (job);)
        {
            job->sequence = nextSequence++;
            waiting.push_back (job);
            std::push_heap (waiting.begin(), waiting.end(), startsLater);
        }
    }

    void JobSystem::startNextJob()
    {
        std::pop_heap (waiting.begin(), waiting.end(), startsLater);
        auto* job = waiting.back();
        waiting.pop_back();

        // The pool holds the job's only reference, so it never goes on this thread.
        pool->add ([side = messageSide, shared = std::shared_ptr<Job> (job)] { runOnPool (*side, shared); });

        if (waiting.empty())
            nextSequence = 0;
    }

    void JobSystem::postDrainIfDue()
    {
        auto& side = *messageSide;

        if (! side.isDrainDue() || side.drainPosted.exchange (true))
            return;

        // Without a message manager nothing is delivered: the next round tries again.
        if (! drain->post())
            side.drainPosted = false;
    }

    void JobSystem::run()
    {
        while (! threadShouldExit())
        {
            takeSubmittedJobs();

            if (! waiting.empty() && pool->getNumJobs() < pool->getNumThreads())
            {
                startNextJob();
                continue;
            }

            postDrainIfDue();

            // Nothing in flight: sleep until submit() or post() brings work.
            wait (messageSide->inFlight.load() > 0 ? 2 : -1);
        }
    }

    void JobSystem::runOnPool (MessageSide& side, const std::shared_ptr<Job>& shared)
    {
        auto& job = *shared;

        if (job.postToMessageThread != nullptr && job.startChannel != nullptr)
        {
            auto* channel = job.startChannel;
            job.postToMessageThread ([channel] { channel->fire (0); });
        }

        // Either may let the last reference to this object's owner go: from here on only the
        // message side, which the caller keeps alive, is touched.
        job.run();

        if (job.afterRun != nullptr)
            job.afterRun();

        const juce::ScopedLock sl (side.lock);

        if (side.shuttingDown)
            return;

        // When the ring is full the completion is dropped and the job goes with its last reference.
        if (! side.completionRing->push ({ &job, shared }))
            --side.inFlight;
    }

    void JobSystem::drainRings()
    {
        // Kept alive here too: a completion may delete this object.
        const auto side = messageSide;
        side->drainRings();
    }
}
