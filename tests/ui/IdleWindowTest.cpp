// A window with nothing to paint must not keep the process awake at the display's rate: hosts hide
// plug-in windows rather than close them, and keep many open.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX
#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    /** How often this thread has gone to sleep and been woken, as the system counts it. */
    long countWakeUps()
    {
        std::ifstream status ("/proc/thread-self/status");
        std::string line;

        while (std::getline (status, line))
            if (line.rfind ("voluntary_ctxt_switches:", 0) == 0)
                return std::stol (line.substr (line.find (':') + 1));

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

    // Nothing to paint: the message thread sleeps, apart from a few ticks a second (the window
    // ticked at the display's rate, 60 to 100 times a second, before). Other tests' windows on the
    // same display may expose this one now and then: the quietest of a few seconds counts.
    double quietest = 1.0e9;

    for (int attempt = 0; attempt < 4 && quietest >= 30.0; ++attempt)
    {
        const auto before = countWakeUps();
        const auto start = std::chrono::steady_clock::now();
        runMessageLoop (1.0);
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        quietest = std::min (quietest, (double) (countWakeUps() - before) / seconds);
    }

    EXPECT_LT (quietest, 30.0) << "wake-ups a second";

    // A repaint wakes it at once.
    const auto paints = window.paints;
    window.repaint();
    runMessageLoop (0.1);
    EXPECT_GT (window.paints, paints);

    window.removeFromDesktop();
}
#endif
