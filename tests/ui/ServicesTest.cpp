#include "NativeWindows.h"
#include "UiFixture.h"

#include <memory>

#if JUCE_LINUX
 #include <ClipboardOwner.h>
 #include <engine/GlobalState.h>
 #include <platform/linux/MessageThreadDeletion.h>

 #include <atomic>
 #include <thread>
 #include <vector>
#endif

TEST (Services, AreTheSystemsUnlessATestPutsItsOwnInPlace)
{
    EXPECT_NE (dynamic_cast<Components::SystemServices*> (&Components::Services::get()), nullptr);

    {
        FakeServices outer;
        EXPECT_EQ (&Components::Services::get(), &outer);

        {
            FakeServices inner;
            EXPECT_EQ (&Components::Services::get(), &inner);
        }

        EXPECT_EQ (&Components::Services::get(), &outer);
    }

    EXPECT_NE (dynamic_cast<Components::SystemServices*> (&Components::Services::get()), nullptr);
}

TEST_F (UiTest, SaveDialogAnswersOnlyAChosenFileToAViewStillThere)
{
    struct Case { const char* name; bool deleteView; bool choose; bool expectCall; };

    const Case cases[] {
        { "chosen",                 false, true,  true },
        { "cancelled",              false, false, false },
        { "chosen after view gone", true,  true,  false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto view = std::make_unique<juce::Component>();
        juce::File answered;

        Components::Services::get().chooseFileToSave (*view, "Save Arrangement Image As...", juce::File ("/tmp/a.jpg"), "*.jpg",
                                                      [&answered] (const juce::File& file) { answered = file; });
        ASSERT_EQ (services.saveDialogs.size(), 1u);
        EXPECT_EQ (services.saveDialogs[0].filePatterns, "*.jpg");

        if (c.deleteView)
            view.reset();

        services.answerSaveDialog (c.choose ? juce::File ("/tmp/b.jpg") : juce::File());
        EXPECT_EQ (answered == juce::File ("/tmp/b.jpg"), c.expectCall);
        services.saveDialogs.clear();
    }
}

TEST (Services, SystemDragNeedsAWindowThatHoldsADragContainer)
{
    // A view outside any window: nothing to start the drag from, and nothing is started.
    juce::Component loose;
    Components::SystemServices system;
    EXPECT_FALSE (system.dragFilesOut (loose, { "/tmp/x.mid" }));
}

#if JUCE_LINUX
namespace
{
    /** A stand-in for the desktop's save dialog program (zenity), first on the PATH: it stays open
        until killed, as a dialog nobody answers, and leaves its process id in a folder. The
        framework then runs its own Linux dialog code: a child process polled by a 100 ms timer. */
    struct StandInDialog
    {
        StandInDialog()
        {
            const auto program = folder.folder.getChildFile ("zenity");
            program.replaceWithText ("#!/bin/sh\necho > \"" + pids.getFullPathName() + "/$$\"\nexec sleep 600\n", false, false, "\n");
            program.setExecutePermission (true);
            pids.createDirectory();

            const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin");
            environment.set ("PATH", (folder.folder.getFullPathName() + ":" + path).toRawUTF8());
        }

        /** Dialogs started and not yet ended (a killed child the framework never reaps counts as ended). */
        int getNumOpen() const
        {
            int open = 0;

            for (const auto& pid : pids.findChildFiles (juce::File::findFiles, false))
            {
                const auto stat = juce::File ("/proc/" + pid.getFileName() + "/stat").loadFileAsString();
                const auto state = stat.fromLastOccurrenceOf (")", false, false).trim().substring (0, 1);
                open += (state.isNotEmpty() && state != "Z") ? 1 : 0;
            }

            return open;
        }

        int getNumStarted() const   { return pids.getNumberOfChildFiles (juce::File::findFiles); }

        zelvano::test::ScopedTemporaryFolder folder;
        juce::File pids = folder.folder.getChildFile ("pids");
        zelvano::test::ScopedEnvironment environment;
    };

    /** Delivers messages until the condition holds; the limit only keeps a fault from hanging the run. */
    template <typename Condition>
    bool dispatchUntil (Condition&& condition)
    {
        for (const auto giveUp = juce::Time::getMillisecondCounter() + 20000; juce::Time::getMillisecondCounter() < giveUp;)
        {
            if (condition())
                return true;

            zelvano::test::dispatchPendingMessages();
            juce::Thread::sleep (2);
        }

        return condition();
    }

    /** Threads that keep every core busy while they live. */
    struct BusyMachine
    {
        BusyMachine()
        {
            for (int i = 0; i < juce::SystemStats::getNumCpus(); ++i)
                threads.emplace_back ([this] { while (! stop) {} });
        }

        ~BusyMachine()
        {
            stop = true;

            for (auto& thread : threads)
                thread.join();
        }

        std::atomic<bool> stop { false };
        std::vector<std::thread> threads;
    };
}

TEST (Services, SystemSaveDialogClosesWithTheViewThatAsked)
{
    if (! zelvano::test::native::hasDisplay())
        GTEST_SKIP() << "No X display (run under xvfb-run)";

    const StandInDialog dialog;
    ASSERT_TRUE (juce::FileChooser::isPlatformDialogAvailable());

    Components::SystemServices system;
    auto view = std::make_unique<juce::Component>();
    bool answered = false;
    system.chooseFileToSave (*view, "Save", juce::File ("/tmp/a.jpg"), "*.jpg", [&answered] (const juce::File&) { answered = true; });
    ASSERT_TRUE (dispatchUntil ([&dialog] { return dialog.getNumOpen() == 1; }));

    // Its answer would go nowhere: the dialog goes with the view, on the message thread.
    view.reset();
    EXPECT_TRUE (dispatchUntil ([&dialog] { return dialog.getNumOpen() == 0; }));
    EXPECT_FALSE (answered);
}

#if ZELVANO_TEST_HOOKS
TEST (MessageThreadDeletion, ObjectIsFreedOnlyWhereNoneOfItsCallbacksCanRun)
{
    // The object goes in a message to the message thread. A framework shut down by the handing
    // thread drops that message undelivered on the handing thread, maybe while the message
    // thread is inside the object's timer callback, past its check: then it must stay.
    static std::atomic<juce::Thread::ThreadID> destroyedOn { nullptr };

    struct Ticker : public juce::Timer
    {
        ~Ticker() override
        {
            stopTimer();
            destroyedOn = juce::Thread::getCurrentThreadId();
        }

        void timerCallback() override
        {
            if (holdNextCall.exchange (false))
            {
                inside.signal();
                mayReturn.wait (20000);
            }

            ++ticks;   // a freed object here is a use after free
        }

        std::atomic<bool> holdNextCall { false };
        juce::WaitableEvent inside, mayReturn;
        int ticks = 0;
    };

    std::function<void()> held;
    Platform::MessageThreadDeletionDetail::postInstead = [&held] (std::function<void()> message) { held = std::move (message); };
    const auto messageThread = juce::Thread::getCurrentThreadId();

    struct Case { const char* name; bool delivered; };

    for (const auto c : { Case { "dropped by the handing thread", false }, Case { "delivered", true } })
    {
        SCOPED_TRACE (c.name);
        destroyedOn = nullptr;
        auto ticker = std::make_unique<Ticker>();
        auto* ticking = ticker.get();
        ticking->holdNextCall = ! c.delivered;
        ticking->startTimer (1);

        std::atomic<bool> handed { false };
        std::thread host ([&]
        {
            if (! c.delivered)
            {
                ASSERT_TRUE (ticking->inside.wait (20000));
            }

            ticking->stopTimer();
            Platform::deleteOnMessageThread (std::move (ticker));

            if (! c.delivered)
            {
                held = nullptr;
                ticking->mayReturn.signal();
            }

            handed = true;
        });

        ASSERT_TRUE (dispatchUntil ([&handed] { return handed.load(); }));
        host.join();

        if (c.delivered)
        {
            EXPECT_EQ (destroyedOn.load(), nullptr);
            held();
            held = nullptr;
            EXPECT_EQ (destroyedOn.load(), messageThread);
        }
        else
        {
            EXPECT_EQ (destroyedOn.load(), nullptr);
            EXPECT_GE (ticking->ticks, 1);
        }
    }

    Platform::MessageThreadDeletionDetail::postInstead = nullptr;
}
#endif

TEST (ClipboardReaderLastInstance, GoesOnAHostThreadWithASaveDialogAPasteAndAJobInFlight)
{
    if (! zelvano::test::native::hasDisplay())
        GTEST_SKIP() << "No X display (run under xvfb-run)";

    // The framework's singletons, the system's services among them, go with the last instance on
    // whichever thread lets it go. On a busy machine nothing of ours may be freed while its timer
    // or thread can still run, and no thread may be killed by force (an abort).
    const StandInDialog dialog;
    const ClipboardOwner owner ("Late", ClipboardOwner::Behaviour::neverAnswers);
    ASSERT_TRUE (owner.ownsClipboard());

    struct SlowToGoJob : public JJS::Job
    {
        SlowToGoJob (std::atomic<bool>& r, std::atomic<bool>& d) : running (r), deleted (d) {}

        ~SlowToGoJob() override
        {
            // On its pool thread, after the job system began to go: longer than the framework's
            // pool gives its threads before killing them.
            juce::Thread::sleep (700);
            deleted = true;
        }

        void run() override
        {
            running = true;

            while (! isShuttingDown())
                juce::Thread::sleep (1);
        }

        std::atomic<bool>& running;
        std::atomic<bool>& deleted;
    };

    struct Case { const char* name; bool windowClosesFirst; };

    for (const auto c : { Case { "window closed first", true }, Case { "window still open", false } })
    {
        SCOPED_TRACE (c.name);
        auto first = std::make_unique<Local::State>();
        auto second = std::make_unique<Local::State>();
        auto system = std::make_unique<Components::SystemServices>();
        auto view = std::make_unique<juce::Component>();
        std::atomic<bool> pasted { false }, jobRunning { false }, jobDeleted { false }, gone { false };

        const auto started = dialog.getNumStarted() + 1;
        system->chooseFileToSave (*view, "Save", juce::File ("/tmp/a.jpg"), "*.jpg", [] (const juce::File&) {});
        system->readTextFromClipboard (*view, [&pasted] (const juce::String&) { pasted = true; });
        ASSERT_TRUE (dispatchUntil ([&] { return dialog.getNumStarted() == started && dialog.getNumOpen() == 1; }))
            << dialog.getNumStarted() << " dialogs started, " << dialog.getNumOpen() << " open";

        if (c.windowClosesFirst)
            view.reset();

        {
            const BusyMachine busy;

            std::thread host ([&]
            {
                first->global->jobs.submit (std::make_unique<SlowToGoJob> (jobRunning, jobDeleted));

                while (! jobRunning)
                    juce::Thread::yield();

                first.reset();
                second.reset();
                system.reset();
                gone = true;
            });

            EXPECT_TRUE (dispatchUntil ([&gone] { return gone.load(); }));
            host.join();
        }

        EXPECT_TRUE (jobDeleted.load());
        EXPECT_TRUE (dispatchUntil ([&dialog] { return dialog.getNumOpen() == 0; }));
        view.reset();
        zelvano::test::dispatchPendingMessages();
        EXPECT_FALSE (pasted.load());
    }
}
#endif
