#include "JobSystem.h"

#include <algorithm>

namespace JJS
{
    JobSystem::JobSystem (const juce::String& name)
        : juce::Thread (name, 0),
          pool (std::make_unique<juce::ThreadPool> (juce::SystemStats::getNumCpus())),
          submitRing (std::make_unique<Ring<Job*>>()),
          callbackRing (std::make_unique<Ring<std::function<void()>>>()),
          completionRing (std::make_unique<Ring<Completion>>())
    {
        waiting.reserve ((size_t) Ring<Job*>::size);

        startThread (juce::Thread::Priority::highest);
        startTimer (2);
    }

    JobSystem::~JobSystem()
    {
        // The thread only moves jobs between queues, so it always stops soon; with a time limit
        // it could be killed by force halfway through.
        stopThread (-1);
        stopTimer();

        {
            // A timer callback under way when this runs on another thread finishes first; one that
            // starts later sees the flag and leaves.
            const juce::ScopedLock sl (messageSideLock);
            shuttingDown = true;
        }

        // No time limit: a running job reaches the rings and this object until it returns.
        // Jobs that have not started are deleted without running.
        pool->removeAllJobs (true, -1);

        // Joining the pool's threads also waits for them to drop their last references to finished jobs.
        pool.reset();

        for (Job* job = nullptr; submitRing->pop (job);)
            delete job;

        for (auto* job : waiting)
            delete job;

        waiting.clear();
        callbackRing->clear();
        completionRing->clear();
    }

    void JobSystem::submit (std::unique_ptr<Job> job)
    {
        if (job == nullptr)
            return;

        job->isShuttingDown = [this] { return shuttingDown.load(); };
        job->completionChannel = nullptr;
        job->startChannel = nullptr;
        job->postToMessageThread = [this] (std::function<void()> function) { post (std::move (function)); };

        job->onSubmit();

        if (submitRing->push (job.get()))
            job.release();
    }

    void JobSystem::post (std::function<void()> function)
    {
        // The message thread calls what it finds; an empty function would throw there.
        if (function == nullptr)
        {
            jassertfalse;
            return;
        }

        const juce::ScopedLock sl (lock);
        callbackRing->push (std::move (function));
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

    void JobSystem::run()
    {
        while (! threadShouldExit())
        {
            takeSubmittedJobs();

            if (waiting.empty() || pool->getNumJobs() >= pool->getNumThreads())
            {
                wait (2);
                continue;
            }

            std::pop_heap (waiting.begin(), waiting.end(), startsLater);
            auto* job = waiting.back();
            waiting.pop_back();

            std::shared_ptr<Job> shared (job);
            pool->addJob ([this, job, shared] { runOnPool (*job, shared); });

            if (waiting.empty())
                nextSequence = 0;
        }
    }

    void JobSystem::runOnPool (Job& job, const std::shared_ptr<Job>& shared)
    {
        if (job.postToMessageThread != nullptr && job.startChannel != nullptr)
        {
            auto* channel = job.startChannel;
            job.postToMessageThread ([channel] { channel->fire (0); });
        }

        job.run();

        if (job.afterRun != nullptr)
            job.afterRun();

        if (shuttingDown)
            return;

        // When the ring is full the completion is dropped and the job goes with its last reference.
        const juce::ScopedLock sl (lock);
        completionRing->push ({ &job, shared });
    }

    void JobSystem::timerCallback()
    {
        const juce::ScopedLock sl (messageSideLock);

        if (shuttingDown)
            return;

        for (std::function<void()> function; callbackRing->pop (function);)
            function();

        for (Completion completion; completionRing->pop (completion);)
        {
            auto& job = *completion.job;
            job.finish();

            if (job.onComplete != nullptr)
                job.onComplete();

            if (job.completionChannel != nullptr)
                job.completionChannel->fire();

            completion = {};
        }
    }
}
