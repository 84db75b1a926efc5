// A window with nothing to paint must not keep the process awake at the display's rate: hosts hide
// plug-in windows rather than close them, and keep many open.
#include "NativeWindows.h"
#include "TestSupport.h"

#include <ui/editor/ZelvanoAudioProcessorEditor.h>

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX
#include <algorithm>
#include <chrono>
#include <thread>

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    /** How many times the framework's timer thread has handed due timers to the message thread.
        Each hand-over to an idle message thread writes one byte to the message queue's socket, which
        the system counts for that thread alone. Unlike the thread's sleeps and wake-ups, the count
        does not grow when the machine is busy: a late message thread only merges firings.
        noTimerThread before the first timer starts, noCount where the system keeps no such count. */
    constexpr long noTimerThread = -1, noCount = -2;

    long countTimerFirings()
    {
        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        {
            if (task.getChildFile ("comm").loadFileAsString().trim() != "JUCE Timer")
                continue;

            for (const auto& line : juce::StringArray::fromLines (task.getChildFile ("io").loadFileAsString()))
                if (line.startsWith ("syscw:"))
                    return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

            return noCount;
        }

        return noTimerThread;
    }

    /** How often the timer thread has gone to sleep: it sleeps until its first timer is due, and
        once more while each firing's callback runs. */
    long countTimerThreadSleeps()
    {
        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        {
            if (task.getChildFile ("comm").loadFileAsString().trim() != "JUCE Timer")
                continue;

            for (const auto& line : juce::StringArray::fromLines (task.getChildFile ("status").loadFileAsString()))
                if (line.startsWith ("voluntary_ctxt_switches:"))
                    return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

            return noCount;
        }

        return noTimerThread;
    }

    /** Runs the message loop as a host's does, sleeping until a message comes; one posted at the
        end ends it where no timer of the process runs. */
    void runMessageLoop (double seconds)
    {
        const auto end = std::chrono::steady_clock::now()
                       + std::chrono::duration_cast<std::chrono::steady_clock::duration> (std::chrono::duration<double> (seconds));
        std::thread waker ([end]
        {
            std::this_thread::sleep_until (end);
            juce::MessageManager::callAsync ([] {});
        });

        while (std::chrono::steady_clock::now() < end)
            juce::dispatchNextMessageOnSystemQueue (false);

        waker.join();
    }

    /** Runs the message loop until the condition holds or a generous deadline passes. */
    template <typename Condition>
    bool runMessageLoopUntil (Condition&& condition, double seconds = zelvano::test::generousWaitMs / 1000.0)
    {
        const auto end = std::chrono::steady_clock::now()
                       + std::chrono::duration_cast<std::chrono::steady_clock::duration> (std::chrono::duration<double> (seconds));

        while (! condition() && std::chrono::steady_clock::now() < end)
            runMessageLoop (0.02);

        return condition();
    }

    /** The timer firings a second over a while of the message loop. */
    double timerFiringsPerSecond (double seconds = 1.0)
    {
        const auto before = countTimerFirings();
        const auto start = std::chrono::steady_clock::now();
        runMessageLoop (seconds);
        const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        return (double) (countTimerFirings() - before) / elapsed;
    }

    /** The quietest second of a few: other tests' windows on the same display may expose ours now
        and then. */
    double quietestFiringsPerSecond (double enough)
    {
        double quietest = 1.0e9;

        for (int attempt = 0; attempt < 4 && quietest >= enough; ++attempt)
            quietest = std::min (quietest, timerFiringsPerSecond());

        return quietest;
    }

    /** What one timer of a given period alone fires a second, on this system. */
    double firingsPerSecondOfOneTimer (int periodMs)
    {
        struct Bare : juce::Timer
        {
            void timerCallback() override {}
        };

        Bare timer;
        timer.startTimer (periodMs);
        runMessageLoop (0.2);
        const auto firings = quietestFiringsPerSecond (0.0);
        timer.stopTimer();
        return firings;
    }

    struct Painted : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            ++paints;
            g.fillAll (juce::Colours::darkgrey);
        }

        int paints = 0;
    };
}

TEST (IdleWindow, TicksRarelyUntilSomethingIsRepainted)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "No display: run under xvfb-run";

    Painted window;
    window.setBounds (20, 20, 300, 200);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return window.paints > 0; })) << "the window was never painted";

    ASSERT_NE (countTimerFirings(), noTimerThread);

    if (countTimerFirings() == noCount)
        GTEST_SKIP() << "The system keeps no count of a thread's writes (/proc/self/task/*/io)";

    // Nothing to paint: the window's ticks stop, bar one when it lets its image go three seconds
    // after its last paint (it ticked at the display's rate, 60 to 100 times a second, for ever).
    EXPECT_TRUE (runMessageLoopUntil ([] { return timerFiringsPerSecond (0.5) == 0.0; }))
        << "the timers still fire with nothing to paint";

    // A repaint wakes it.
    const auto paints = window.paints;
    window.repaint();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return window.paints > paints; })) << "the repaint was never painted";

    window.removeFromDesktop();
}

// Once any timer has run, the framework's timer thread lives as long as the process: with no timer
// running it must sleep, not wake ten times a second; and a timer started after a long sleep still
// waits its whole period.
TEST (IdleWindow, TimerThreadSleepsUntilATimerIsDue)
{
    struct Timed : juce::Timer
    {
        void timerCallback() override
        {
            if (firstMs == 0.0)
                firstMs = juce::Time::getMillisecondCounterHiRes();
        }

        double firstMs = 0.0;
    };

    {
        Timed first;
        first.startTimer (10);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return first.firstMs > 0.0; }));
    }

    if (countTimerThreadSleeps() < 0)
        GTEST_SKIP() << "The system keeps no count of a thread's sleeps (/proc/self/task/*/status)";

    // Two seconds without timers, which are what is measured: a few sleeps as the last timer
    // stops, none after (twenty before).
    const auto before = countTimerThreadSleeps();
    runMessageLoop (2.0);
    EXPECT_LT (countTimerThreadSleeps() - before, 6) << "sleeps of the timer thread without timers";

    Timed later;
    const auto startedMs = juce::Time::getMillisecondCounterHiRes();
    later.startTimer (300);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return later.firstMs > 0.0; }));
    EXPECT_GE (later.firstMs - startedMs, 299.0) << "the timer fired early";
}

// The tooltip window, which polls the pointer, goes once the pointer rests where no tip shows; the
// pointer's next move brings it back in time to show a tip.
TEST (IdleWindow, TipShowsAfterThePointerRestedWhereNoneShows)
{
    namespace native = zelvano::test::native;

    if (! native::hasDisplay())
        GTEST_SKIP() << "No display: run under xvfb-run";

    ZelvanoAudioProcessor processor;
    auto* host = native::createHostWindow (1200, 300);
    native::makeFrontWindowOfThisProcess (host);
    {
        ZelvanoAudioProcessorEditor editor (processor);
        editor.setTopLeftPosition (0, 0);
        editor.addToDesktop (0, host);
        editor.setVisible (true);
        auto& tooltips = editor.getTooltips();

        auto* block = editor.getMainWindow().getArrangementView().getBlock (0);
        ASSERT_NE (block, nullptr);
        auto* description = block->getDescription();
        ASSERT_NE (description, nullptr);
        ASSERT_TRUE (description->getTooltip().isNotEmpty());

        // Over the left bar, where no tip shows: the tooltip window comes, then goes.
        native::warpPointer (host, editor.getLeftBar().getBounds().getCentre());
        ASSERT_TRUE (runMessageLoopUntil ([&] { return tooltips.getWindow() != nullptr; }));
        ASSERT_TRUE (runMessageLoopUntil ([&] { return tooltips.getWindow() == nullptr; }));

        // The tip is drawn at the pointer, so on X the pointer enters it and hides it again at once:
        // what counts is that it was shown.
        struct ShownWatch : juce::ComponentListener
        {
            void componentVisibilityChanged (juce::Component& c) override    { shown = shown || c.isVisible(); }
            juce::Component::SafePointer<juce::Component> watched;
            bool shown = false;
        } watch;

        native::warpPointer (host, editor.getLocalArea (description, description->getLocalBounds()).getCentre());
        EXPECT_TRUE (runMessageLoopUntil ([&]
        {
            if (auto* window = tooltips.getWindow(); window != nullptr && watch.watched.getComponent() != window)
            {
                watch.watched = window;
                window->addComponentListener (&watch);
            }

            return watch.shown;
        })) << "no tip over the part's description";

        if (auto* window = watch.watched.getComponent())
            window->removeComponentListener (&watch);
    }

    native::destroyHostWindow (host);
}

// The plug-in's window at rest, with the pointer resting over it (where a hand leaves it, and where
// it stays when the host hides the window under it), costs the timer thread no more than its own
// rhythm: a frame check every 100 ms once nothing has changed for a second, a few a second while
// hidden. Frames checked every 16 ms at rest add about 60 firings a second, and so did pointer gates,
// carets and tooltips that polled on timers of their own; either fails here.
TEST (IdleWindow, PluginWindowWakesTheTimerThreadOnlyForItsOwnFrames)
{
    namespace native = zelvano::test::native;

    if (! native::hasDisplay())
        GTEST_SKIP() << "No display: run under xvfb-run";

    // One timer at the resting rhythm and one at the hidden one, alone in the process.
    const auto restingRhythm = firingsPerSecondOfOneTimer (FrameScheduler::restingTickMs);
    const auto hiddenRhythm = firingsPerSecondOfOneTimer (FrameScheduler::hiddenTickMs);

    if (countTimerFirings() == noCount)
        GTEST_SKIP() << "The system keeps no count of a thread's writes (/proc/self/task/*/io)";

    ZelvanoAudioProcessor processor;
    runMessageLoop (0.3);

    // Whatever the instance fires without a window is not the window's.
    const auto withoutWindow = timerFiringsPerSecond();

    auto* host = native::createHostWindow (1200, 300);
    {
        ZelvanoAudioProcessorEditor editor (processor);
        editor.setTopLeftPosition (0, 0);
        editor.addToDesktop (0, host);
        editor.setVisible (true);

        const auto isResting = [&] { return editor.getFrames().getTickMs() == FrameScheduler::restingTickMs; };
        const auto isActive = [&] { return editor.getFrames().getTickMs() == FrameScheduler::activeTickMs; };

        // Beside the editor in the host's window, then over it: the pointer entering ends the rest.
        native::warpPointer (host, { 600, 250 });
        ASSERT_TRUE (runMessageLoopUntil (isResting)) << "tick: " << editor.getFrames().getTickMs();

        const auto arrangement = editor.getLocalArea (&editor.getMainWindow(), editor.getMainWindow().getLocalBounds());
        native::warpPointer (host, arrangement.getCentre());
        ASSERT_TRUE (runMessageLoopUntil (isActive)) << "tick: " << editor.getFrames().getTickMs();

        // At rest again under the pointer, where no tip shows: only the frames and the peer's
        // resting tick (4 a second, until it lets its image go). A tooltip window that stayed would
        // poll the pointer about 18 times a second more.
        ASSERT_TRUE (runMessageLoopUntil (isResting)) << "tick: " << editor.getFrames().getTickMs();
        ASSERT_FALSE (editor.isOutOfSight());
        EXPECT_TRUE (runMessageLoopUntil ([&] { return editor.getTooltips().getWindow() == nullptr; }))
            << "the tooltip window stays while the pointer rests";

        const auto restingLimit = withoutWindow + restingRhythm + 8.0;
        const auto resting = quietestFiringsPerSecond (restingLimit);
        EXPECT_LT (resting, restingLimit) << "at rest; one 100 ms timer alone: " << restingRhythm;

        // Hidden under the pointer: the window finds out. Its own check runs every second, and its
        // peer ticks once more to let its image go.
        native::showHostWindow (host, false);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return editor.isOutOfSight(); }));

        const auto hiddenLimit = withoutWindow + hiddenRhythm + 3.0;
        const auto hidden = quietestFiringsPerSecond (hiddenLimit);
        EXPECT_LT (hidden, hiddenLimit) << "hidden; one 250 ms timer alone: " << hiddenRhythm;
    }

    native::destroyHostWindow (host);

    // Closed: nothing the window used keeps a timer of the process running (the framework's image
    // cache fires every 2 s for as long as it holds an image).
    runMessageLoop (0.3);
    EXPECT_LT (timerFiringsPerSecond (2.5), withoutWindow + 1.0 / 2.5)
        << "timer firings a second in the 2.5 s after the window closed";
}
#endif
