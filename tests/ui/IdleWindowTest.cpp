// A window with nothing to paint must not keep the process awake at the display's rate: hosts hide
// plug-in windows rather than close them, and keep many open.
#include "NativeWindows.h"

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
    /** How often the framework's timer thread has gone to sleep and been woken, as the system
        counts it: it wakes for every timer that falls due, and for nothing else (X events, which
        other programs' windows cause, wake only the message thread). */
    long countTimerThreadWakeUps()
    {
        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        {
            if (task.getChildFile ("comm").loadFileAsString().trim() != "JUCE Timer")
                continue;

            for (const auto& line : juce::StringArray::fromLines (task.getChildFile ("status").loadFileAsString()))
                if (line.startsWith ("voluntary_ctxt_switches:"))
                    return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
        }

        return -1;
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

    /** The timer thread's wake-ups a second over a second of the message loop. */
    double timerThreadWakeUpsPerSecond()
    {
        const auto before = countTimerThreadWakeUps();
        const auto start = std::chrono::steady_clock::now();
        runMessageLoop (1.0);
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        return (double) (countTimerThreadWakeUps() - before) / seconds;
    }

    /** The quietest second of a few: other tests' windows on the same display may expose ours now
        and then. */
    double quietestWakeUpsPerSecond (double enough)
    {
        double quietest = 1.0e9;

        for (int attempt = 0; attempt < 4 && quietest >= enough; ++attempt)
            quietest = std::min (quietest, timerThreadWakeUpsPerSecond());

        return quietest;
    }

    /** What one timer of a given period alone costs the timer thread a second, on this system. */
    double wakeUpsPerSecondOfOneTimer (int periodMs)
    {
        struct Bare : juce::Timer
        {
            void timerCallback() override {}
        };

        Bare timer;
        timer.startTimer (periodMs);
        runMessageLoop (0.2);
        const auto wakeUps = quietestWakeUpsPerSecond (0.0);
        timer.stopTimer();
        return wakeUps;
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
    runMessageLoop (0.5);
    ASSERT_GT (window.paints, 0);

    // Nothing to paint: the timers sleep, apart from a few ticks a second (about 20 wake-ups of
    // the timer thread; the window ticked at the display's rate, 60 to 100 times a second, each
    // waking the timer thread twice, before).
    // Other tests' windows on the same display may expose this one now and then: the quietest of
    // a few seconds counts.
    ASSERT_GE (countTimerThreadWakeUps(), 0) << "no timer thread";
    double quietest = 1.0e9;

    for (int attempt = 0; attempt < 4 && quietest >= 60.0; ++attempt)
    {
        const auto before = countTimerThreadWakeUps();
        const auto start = std::chrono::steady_clock::now();
        runMessageLoop (1.0);
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        quietest = std::min (quietest, (double) (countTimerThreadWakeUps() - before) / seconds);
    }

    EXPECT_LT (quietest, 60.0) << "timer thread wake-ups a second";

    // A repaint wakes it at once.
    const auto paints = window.paints;
    window.repaint();
    runMessageLoop (0.1);
    EXPECT_GT (window.paints, paints);

    window.removeFromDesktop();
}

// The plug-in's window, idle with the pointer resting over it (where a hand leaves it, and where it
// stays when the host hides the window under it), costs the timer thread no more than its own
// rhythm: a frame check every 16 ms while shown, a few checks a second while hidden. Pointer gates,
// carets and tooltips that poll on timers of their own woke it about 670 times a second shown and
// 500 hidden.
TEST (IdleWindow, PluginWindowWakesTheTimerThreadOnlyForItsOwnFrames)
{
    namespace native = zelvano::test::native;

    if (! native::hasDisplay())
        GTEST_SKIP() << "No display: run under xvfb-run";

    // One timer at the shown rhythm and one at the hidden one, alone in the process.
    const auto shownRhythm = wakeUpsPerSecondOfOneTimer (16);
    const auto hiddenRhythm = wakeUpsPerSecondOfOneTimer (250);

    ZelvanoAudioProcessor processor;
    runMessageLoop (0.3);

    if (const auto withoutWindow = timerThreadWakeUpsPerSecond(); withoutWindow > shownRhythm)
        GTEST_SKIP() << "The instance alone wakes the timer thread " << withoutWindow << " times a second (the job system's timer): nothing to tell the window's wake-ups from";

    auto* host = native::createHostWindow (1200, 300);
    {
        ZelvanoAudioProcessorEditor editor (processor);
        editor.setTopLeftPosition (0, 0);
        editor.addToDesktop (0, host);
        editor.setVisible (true);

        const auto arrangement = editor.getLocalArea (&editor.getMainWindow(), editor.getMainWindow().getLocalBounds());
        native::warpPointer (host, arrangement.getCentre());
        runMessageLoop (1.0);
        ASSERT_FALSE (editor.isOutOfSight());

        // The tooltip's timers run on top of the frames while the pointer is over the window (about
        // 18 firings a second, two to four wake-ups each); the polling this guards against added 400.
        // Other tests' load comes and goes: the quietest of a few more seconds counts.
        const auto shownLimit = shownRhythm * 1.3 + 80.0;
        auto shown = quietestWakeUpsPerSecond (shownLimit);

        for (int attempt = 1; attempt < 3 && shown >= shownLimit; ++attempt)
            shown = std::min (shown, quietestWakeUpsPerSecond (shownLimit));

        EXPECT_LT (shown, shownLimit) << "shown; one 16 ms timer alone: " << shownRhythm;

        // Hidden under the pointer: the window finds out within half a second. Its own check and
        // its peer's resting tick run every 250 ms.
        native::showHostWindow (host, false);
        runMessageLoop (1.0);
        ASSERT_TRUE (editor.isOutOfSight());

        const auto hiddenLimit = 2.0 * hiddenRhythm + 30.0;
        const auto hidden = quietestWakeUpsPerSecond (hiddenLimit);
        EXPECT_LT (hidden, hiddenLimit) << "hidden; one 250 ms timer alone: " << hiddenRhythm;
    }

    native::destroyHostWindow (host);
}
#endif
