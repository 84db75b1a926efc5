#include <engine/JobSystem.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace juce
{
    // The message loop's own step; JUCE keeps its declaration private.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    using Clock = std::chrono::steady_clock;

    /** One job at a time into a job system that has gone back to sleep: how long until a pool
        thread runs it, and how long after it ran until it is finished on the message thread (the
        bench's thread, which delivers messages as a host's loop does). Both stay within the 2 ms
        rhythm that holds while work is in flight; the thread waits for no clock in between. */
    void BM_JobIntoAnIdleSystem (benchmark::State& run)
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        JJS::JobSystem jobs ("Bench Jobs");

        struct TimedJob : JJS::Job
        {
            void run() override      { ran = Clock::now(); }
            void finish() override   { finished = Clock::now(); }

            Clock::time_point ran, finished;
        };

        double pickUpSum = 0.0, finishSum = 0.0, pickUpMost = 0.0, finishMost = 0.0;
        int rounds = 0;

        for (auto _ : run)
        {
            // Long enough for the thread to have gone back to waiting without a limit.
            run.PauseTiming();
            juce::Thread::sleep (20);
            run.ResumeTiming();

            auto job = std::make_unique<TimedJob>();
            auto* timed = job.get();
            bool finished = false;
            job->onComplete = [timed, &finished, &pickUpSum, &finishSum, &pickUpMost, &finishMost, submitted = Clock::now()]
            {
                const auto pickUp = std::chrono::duration<double, std::milli> (timed->ran - submitted).count();
                const auto finish = std::chrono::duration<double, std::milli> (timed->finished - timed->ran).count();
                pickUpSum += pickUp;
                finishSum += finish;
                pickUpMost = std::max (pickUpMost, pickUp);
                finishMost = std::max (finishMost, finish);
                finished = true;
            };

            jobs.submit (std::move (job));

            while (! finished)
                juce::dispatchNextMessageOnSystemQueue (false);

            ++rounds;
        }

        run.counters["pick_up_ms"] = pickUpSum / rounds;
        run.counters["pick_up_ms_most"] = pickUpMost;
        run.counters["finish_after_run_ms"] = finishSum / rounds;
        run.counters["finish_after_run_ms_most"] = finishMost;
    }
}

BENCHMARK (BM_JobIntoAnIdleSystem)->Iterations (50)->Unit (benchmark::kMillisecond);
