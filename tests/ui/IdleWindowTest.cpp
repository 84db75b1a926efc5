// A window with nothing to paint must not keep the process awake at the display's rate: hosts hide
// plug-in windows rather than close them, and keep many open.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX
#include <algorithm>
#include <chrono>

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

    /** Runs the message loop as a host's does, sleeping until a message comes. */
    void runMessageLoop (double seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);

        while (std::chrono::steady_clock::now() < end)
            juce::dispatchNextMessageOnSystemQueue (false);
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
#endif
