#include "StateFixture.h"
#include "TestSupport.h"

#include <engine/GlobalState.h>
#include <engine/JobSystem.h>

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

namespace
{
    struct TestJob : public JJS::Job
    {
        std::function<void (TestJob&)> submitted, running, finished;
        std::function<void()> destroyed;

        ~TestJob() override
        {
            if (destroyed != nullptr)
                destroyed();
        }

        void onSubmit() override    { if (submitted != nullptr) submitted (*this); }
        void run() override         { if (running != nullptr) running (*this); }
        void finish() override      { if (finished != nullptr) finished (*this); }
    };

    struct Log
    {
        void add (const std::string& text)
        {
            const std::lock_guard<std::mutex> guard (mutex);
            entries.push_back (text);
        }

        std::vector<std::string> get() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return entries;
        }

        mutable std::mutex mutex;
        std::vector<std::string> entries;
    };

    /** Waits for a condition that other threads bring about; the limit only keeps a fault from hanging the run. */
    template <typename Condition>
    bool waitUntil (Condition condition, std::function<void()> whileWaiting = {})
    {
        for (auto giveUp = juce::Time::getMillisecondCounter() + 20000; juce::Time::getMillisecondCounter() < giveUp;)
        {
            if (whileWaiting != nullptr)
                whileWaiting();

            if (condition())
                return true;

            juce::Thread::sleep (1);
        }

        return condition();
    }

    /** How often the system has put the named thread of this process to sleep and woken it; -1
        where that cannot be read. */
    long countWakeUps (const juce::String& threadName)
    {
       #if JUCE_LINUX
        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        {
            if (task.getChildFile ("comm").loadFileAsString().trim() != threadName)
                continue;

            long switches = 0;

            for (const auto& line : juce::StringArray::fromLines (task.getChildFile ("status").loadFileAsString()))
                if (line.contains ("ctxt_switches:"))
                    switches += (long) line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

            return switches;
        }
       #else
        juce::ignoreUnused (threadName);
       #endif

        return -1;
    }

    /** How many threads of this process carry the name; -1 where that cannot be read. */
    int countThreadsNamed (const juce::String& threadName)
    {
       #if JUCE_LINUX
        int count = 0;

        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
            if (task.getChildFile ("comm").loadFileAsString().trim() == threadName)
                ++count;

        return count;
       #else
        juce::ignoreUnused (threadName);
        return -1;
       #endif
    }

    /** Delivers what is posted to the message thread (the test thread) for a while. */
    void runMessagesFor (int milliseconds)
    {
        for (auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds; juce::Time::getMillisecondCounter() < end;)
        {
            zelvano::test::dispatchPendingMessages();
            juce::Thread::sleep (2);
        }
    }

   #if ZELVANO_TEST_HOOKS
    /** Counts the drains that reach the message thread while it lives. */
    struct DrainCounter
    {
        DrainCounter()      { count = 0; JJS::JobSystem::beforeDrain = [] { ++count; }; }
        ~DrainCounter()     { JJS::JobSystem::beforeDrain = nullptr; }

        static inline std::atomic<int> count { 0 };
    };
   #endif

    const juce::String workerName ("Zelvano Worker");

    std::string currentThreadName()
    {
        auto* thread = juce::Thread::getCurrentThread();
        return thread != nullptr ? thread->getThreadName().toStdString() : std::string ("main");
    }

    /** Occupies every pool thread until its gate opens or the job system shuts down. */
    struct PoolBlockers
    {
        // Shared with the jobs, which may outlive this object until they notice the open gate.
        struct Gates
        {
            std::vector<juce::WaitableEvent> events { (size_t) juce::SystemStats::getNumCpus() };
            std::atomic<int> blocking { 0 };
        };

        explicit PoolBlockers (JJS::JobSystem& jobs)
        {
            for (auto& gate : gates->events)
            {
                auto job = std::make_unique<TestJob>();
                job->running = [shared = gates, g = &gate] (TestJob& self)
                {
                    ++shared->blocking;

                    while (! g->wait (1) && ! self.isShuttingDown())
                    {
                    }
                };
                jobs.submit (std::move (job));
            }

            waitUntil ([this] { return gates->blocking == (int) gates->events.size(); });
        }

        ~PoolBlockers()
        {
            open();
        }

        void open (size_t count = std::numeric_limits<size_t>::max())
        {
            for (size_t i = 0; i < std::min (count, gates->events.size()); ++i)
                gates->events[i].signal();
        }

        std::shared_ptr<Gates> gates = std::make_shared<Gates>();
    };

    class JobSystemTest : public testing::Test
    {
    protected:
        // The job system posts its drains to a message manager; the test thread is its message
        // thread and drains the rings by calling drainRings() itself.
        juce::ScopedJuceInitialiser_GUI juce;
    };
}

TEST (JobSystemRing, HoldsAtMost2047EntriesAndWraps)
{
    auto ring = std::make_unique<JJS::JobSystem::Ring<int>>();

    for (int i = 0; i < 2047; ++i)
        ASSERT_TRUE (ring->push (i));

    EXPECT_FALSE (ring->push (2047));
    EXPECT_EQ (ring->getNumEntries(), 2047);

    int value = -1;
    ASSERT_TRUE (ring->pop (value));
    EXPECT_EQ (value, 0);
    EXPECT_TRUE (ring->push (2047));
    EXPECT_FALSE (ring->push (2048));

    for (int expected = 1; expected <= 2047; ++expected)
    {
        ASSERT_TRUE (ring->pop (value));
        EXPECT_EQ (value, expected);
    }

    EXPECT_FALSE (ring->pop (value));
    EXPECT_EQ (ring->getNumEntries(), 0);
}

TEST_F (JobSystemTest, RunsJobThroughEveryStepOnItsThread)
{
    JJS::JobSystem jobs ("Test Jobs");
    Events::Channel completed;
    Events::IntChannel started;
    Events::Subscriber subscriber;
    Log messageSide, poolSide;
    std::atomic<bool> deleted { false };

    started.addCallback (subscriber, [&] (int value) { messageSide.add ("start " + std::to_string (value) + " on " + currentThreadName()); });
    completed.addCallback (subscriber, [&] { messageSide.add ("completed on " + currentThreadName()); });

    auto job = std::make_unique<TestJob>();
    job->completionChannel = &completed;    // cleared by submit; a job sets its channels in onSubmit
    job->submitted = [&] (TestJob& self)
    {
        messageSide.add (self.completionChannel == nullptr ? "onSubmit" : "onSubmit kept a channel");
        self.completionChannel = &completed;
        self.startChannel = &started;
        EXPECT_FALSE (self.isShuttingDown());
    };
    job->running = [&] (TestJob&)            { poolSide.add ("run on " + currentThreadName()); };
    job->afterRun = [&]                      { poolSide.add ("afterRun on " + currentThreadName()); };
    job->finished = [&] (TestJob&)           { messageSide.add ("finish on " + currentThreadName()); };
    job->onComplete = [&]                    { messageSide.add ("onComplete on " + currentThreadName()); };
    job->destroyed = [&]                     { deleted = true; };

    jobs.submit (std::move (job));

    ASSERT_TRUE (waitUntil ([&] { return messageSide.get().size() == 5; }, [&] { jobs.drainRings(); }));
    EXPECT_EQ (messageSide.get(), (std::vector<std::string> { "onSubmit", "start 0 on main", "finish on main",
                                                               "onComplete on main", "completed on main" }));
    EXPECT_EQ (poolSide.get(), (std::vector<std::string> { "run on Zelvano Worker", "afterRun on Zelvano Worker" }));
    EXPECT_TRUE (waitUntil ([&] { return deleted.load(); }));
}

TEST_F (JobSystemTest, WaitingJobsStartInSubmissionOrderAndNumberingRestartsWhenQueueEmpties)
{
    JJS::JobSystem jobs ("Test Jobs");
    Log started;

    auto submitRecording = [&] (int id)
    {
        auto job = std::make_unique<TestJob>();
        job->running = [&started, id] (TestJob& self)
        {
            started.add (std::to_string (id) + ":" + std::to_string (self.sequence));
        };
        jobs.submit (std::move (job));
    };

    PoolBlockers blockers (jobs);

    // The pool is full: these all wait. Then one pool thread frees up and takes them one at a time.
    std::vector<std::string> expected;

    for (int id = 0; id < 20; ++id)
    {
        submitRecording (id);
        expected.push_back (std::to_string (id) + ":" + std::to_string (id));
    }

    blockers.open (1);
    ASSERT_TRUE (waitUntil ([&] { return started.get().size() == expected.size(); }));
    EXPECT_EQ (started.get(), expected);

    submitRecording (20);
    ASSERT_TRUE (waitUntil ([&] { return started.get().size() == expected.size() + 1; }));
    EXPECT_EQ (started.get().back(), "20:0");
}

TEST_F (JobSystemTest, CallsPostedBeyondTheRingAreDropped)
{
    JJS::JobSystem jobs ("Test Jobs");
    std::atomic<bool> posted { false };
    int calls = 0;

    auto job = std::make_unique<TestJob>();
    job->running = [&] (TestJob& self)
    {
        for (int i = 0; i < 2048; ++i)
            self.postToMessageThread ([&calls] { ++calls; });
    };
    job->afterRun = [&] { posted = true; };
    jobs.submit (std::move (job));

    ASSERT_TRUE (waitUntil ([&] { return posted.load(); }));
    jobs.drainRings();
    EXPECT_EQ (calls, 2047);
}

TEST_F (JobSystemTest, DestructionWaitsForRunningJobsAndDeletesWaitingOnesUnrun)
{
    auto jobs = std::make_unique<JJS::JobSystem> ("Test Jobs");
    const int numThreads = juce::SystemStats::getNumCpus();
    std::atomic<int> running { 0 }, sawShutdown { 0 }, returned { 0 }, waitingRan { 0 }, deleted { 0 }, finished { 0 };

    for (int i = 0; i < numThreads; ++i)
    {
        auto job = std::make_unique<TestJob>();
        job->running = [&] (TestJob& self)
        {
            ++running;

            while (! self.isShuttingDown())
                juce::Thread::sleep (1);

            ++sawShutdown;

            // Longer than any time limit on the wait would have allowed.
            juce::Thread::sleep (1200);
        };
        job->afterRun = [&] { ++returned; };
        job->finished = [&] (TestJob&) { ++finished; };
        job->destroyed = [&]
        {
            // On its pool thread, after the job system began to go: longer than the framework's
            // pool gives its threads before killing them (an abort).
            juce::Thread::sleep (700);
            ++deleted;
        };
        jobs->submit (std::move (job));
    }

    ASSERT_TRUE (waitUntil ([&] { return running == numThreads; }));

    for (int i = 0; i < 3; ++i)
    {
        auto job = std::make_unique<TestJob>();
        job->running = [&] (TestJob&) { ++waitingRan; };
        job->destroyed = [&] { ++deleted; };
        jobs->submit (std::move (job));
    }

    jobs.reset();

    EXPECT_EQ (sawShutdown.load(), numThreads);
    EXPECT_EQ (returned.load(), numThreads);
    EXPECT_EQ (waitingRan.load(), 0);
    EXPECT_EQ (finished.load(), 0);
    EXPECT_EQ (deleted.load(), numThreads + 3);
}

TEST_F (JobSystemTest, JobsRunButNotFinishedGoUnfinishedWithTheSystem)
{
    // The message thread (this one) has handled nothing of the job when the system goes: it is
    // deleted without being finished, and neither its call nor its completion is made later by
    // the drain already posted.
    auto jobs = std::make_unique<JJS::JobSystem> ("Test Jobs");
    Events::Channel completed;
    Events::Subscriber subscriber;
    std::atomic<bool> ran { false }, deleted { false };
    bool called = false, finished = false, onCompleteCalled = false, fired = false;

    completed.addCallback (subscriber, [&] { fired = true; });

    auto job = std::make_unique<TestJob>();
    job->submitted = [&] (TestJob& self) { self.completionChannel = &completed; };
    job->running = [&] (TestJob& self) { self.postToMessageThread ([&called] { called = true; }); };
    job->afterRun = [&] { ran = true; };
    job->finished = [&] (TestJob&) { finished = true; };
    job->onComplete = [&] { onCompleteCalled = true; };
    job->destroyed = [&] { deleted = true; };
    jobs->submit (std::move (job));

    ASSERT_TRUE (waitUntil ([&] { return ran.load(); }));
    jobs.reset();

    EXPECT_TRUE (deleted.load());
    zelvano::test::dispatchPendingMessages();   // every drain was posted before the system went
    EXPECT_FALSE (called);
    EXPECT_FALSE (finished);
    EXPECT_FALSE (onCompleteCalled);
    EXPECT_FALSE (fired);
}

TEST_F (JobSystemTest, StartsNoThreadBeforeTheFirstJobAndJoinsThemAll)
{
    if (countThreadsNamed (workerName) < 0)
        GTEST_SKIP() << "Threads cannot be counted here";

    // A thread takes its name once it runs, so the first count is of every thread of the process;
    // earlier tests' pool threads may still be on their way out.
    const auto countAll = [] { return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories); };
    ASSERT_TRUE (waitUntil ([] { return countThreadsNamed (workerName) == 0; }));

    const auto threadsBefore = countAll();
    auto jobs = std::make_unique<JJS::JobSystem> ("Lazy Jobs");
    EXPECT_EQ (countAll(), threadsBefore);

    std::atomic<bool> ran { false };
    auto job = std::make_unique<TestJob>();
    job->running = [&] (TestJob&) { ran = true; };
    jobs->submit (std::move (job));

    ASSERT_TRUE (waitUntil ([&] { return ran.load(); }));
    EXPECT_TRUE (waitUntil ([] { return countThreadsNamed ("Lazy Jobs") == 1
                                        && countThreadsNamed (workerName) == juce::SystemStats::getNumCpus(); }));

    // A joined thread may linger in the system's list for a moment.
    jobs.reset();
    EXPECT_TRUE (waitUntil ([] { return countThreadsNamed ("Lazy Jobs") == 0 && countThreadsNamed (workerName) == 0; }));
}

#if ZELVANO_TEST_HOOKS
TEST_F (JobSystemTest, WhileIdleItsThreadSleepsAndNothingIsPosted)
{
    // Hosts run our message thread's work on their GUI thread once a window has opened: an idle
    // job system must wake neither that thread nor its own. A job still goes through at once.
    zelvano::test::dispatchPendingMessages();   // drains that job systems of earlier tests posted
    JJS::JobSystem jobs ("Idle Jobs");
    DrainCounter drains;
    juce::Thread::sleep (20);

    const auto expectIdle = [&] (const char* when)
    {
        drains.count = 0;
        const auto wakeUps = countWakeUps ("Idle Jobs");
        runMessagesFor (300);

        EXPECT_EQ (drains.count.load(), 0) << when;

        // A 2 ms rhythm would wake it about 150 times.
        if (wakeUps >= 0)
        {
            EXPECT_LE (countWakeUps ("Idle Jobs") - wakeUps, 3) << when;
        }
    };

    expectIdle ("before any job");

    std::atomic<bool> ran { false };
    bool finished = false;
    auto job = std::make_unique<TestJob>();
    job->running = [&] (TestJob&) { ran = true; };
    job->finished = [&] (TestJob&) { finished = true; };
    jobs.submit (std::move (job));

    // Only the posted drain finishes it here, on the message thread.
    ASSERT_TRUE (waitUntil ([&] { return finished; }, [] { zelvano::test::dispatchPendingMessages(); }));
    EXPECT_TRUE (ran.load());
    EXPECT_GE (drains.count.load(), 1);

    runMessagesFor (20);
    expectIdle ("after the job");
}
#endif

// A job may hold the shared state and let it go on its pool thread (the last instance closed while
// it ran): the state's job system then goes on that thread, which cannot wait for itself. It must
// return, its thread must end by itself, and the next instance must get a new state.
using JobSystemOwnerTest = StateTest;

TEST_F (JobSystemOwnerTest, StateLetGoOnAPoolThreadGoesThereAndTheNextInstanceGetsANewOne)
{
    for (const auto inAfterRun : { false, true })
    {
        SCOPED_TRACE (inAfterRun ? "let go in afterRun" : "let go in run");

        auto state = Global::State::getShared();
        auto& jobs = state->jobs;
        std::atomic<bool> letGo { false };
        std::function<void()> letStateGo = [held = std::move (state), &letGo] () mutable
        {
            held.reset();
            letGo = true;
        };

        auto job = std::make_unique<TestJob>();

        if (inAfterRun)
            job->afterRun = std::move (letStateGo);
        else
            job->running = [letStateGo = std::move (letStateGo)] (TestJob&) mutable { letStateGo(); };

        jobs.submit (std::move (job));

        ASSERT_TRUE (waitUntil ([&] { return letGo.load(); }));

        if (countThreadsNamed (workerName) >= 0)
        {
            EXPECT_TRUE (waitUntil ([] { return countThreadsNamed (workerName) == 0; }));
        }

        auto next = Global::State::getShared();
        std::atomic<bool> ran { false };
        auto check = std::make_unique<TestJob>();
        check->running = [&] (TestJob&) { ran = true; };
        next->jobs.submit (std::move (check));
        EXPECT_TRUE (waitUntil ([&] { return ran.load(); }));
    }
}
