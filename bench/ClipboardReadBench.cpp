// How long a paste's clipboard read holds the message thread: the figure that the window tests
// leave to a benchmark, as a machine's load decides it. The clipboard's owner lives in this process
// and answers (or never does) from the message loop, as a host that owns the clipboard does.
#include <juce_gui_basics/juce_gui_basics.h>

#include <platform/Clipboard.h>

#include <benchmark/benchmark.h>

#if JUCE_LINUX
#include <ClipboardOwner.h>

namespace juce
{
    // The Linux message loop's own step; JUCE keeps its declaration private.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    void BM_ClipboardReadLongestMessageThreadStop (benchmark::State& run)
    {
        // Never shut down: other benchmarks of this binary keep the framework too.
        static auto* gui = new juce::ScopedJuceInitialiser_GUI();
        juce::ignoreUnused (gui);

        // The framework loads the X library with its window system: the reader calls it through that.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        {
            run.SkipWithError ("no X display (run under xvfb-run -a)");
            return;
        }

        const auto behaviour = run.range (0) != 0 ? ClipboardOwner::Behaviour::neverAnswers : ClipboardOwner::Behaviour::answers;
        const ClipboardOwner owner ("Pop_1$Zelvano$p6ovL4JjUf6LL$", behaviour);

        if (! owner.ownsClipboard())
        {
            run.SkipWithError ("no X display (run under xvfb-run -a)");
            return;
        }

        Platform::ClipboardReader reader;
        double longestStopMs = 0.0, readMs = 0.0;

        for (auto _ : run)
        {
            bool done = false;
            const auto start = juce::Time::getMillisecondCounterHiRes();
            auto last = start;
            reader.read ([&done] (const juce::String&) { done = true; });

            // Every turn of the loop ends a stop: the read's own call is the first.
            while (! done)
            {
                const auto now = juce::Time::getMillisecondCounterHiRes();
                longestStopMs = juce::jmax (longestStopMs, now - last);
                last = now;

                if (! juce::dispatchNextMessageOnSystemQueue (true))
                    juce::Thread::sleep (1);
            }

            readMs += juce::Time::getMillisecondCounterHiRes() - start;
        }

        run.counters["longest_message_thread_stop_ms"] = longestStopMs;
        run.counters["read_ms"] = benchmark::Counter (readMs, benchmark::Counter::kAvgIterations);
        run.counters["owner_asked"] = owner.getRequestsSeen();
    }
}

BENCHMARK (BM_ClipboardReadLongestMessageThreadStop)->ArgNames ({ "owner_never_answers" })->Arg (0)->Arg (1)
    ->Iterations (5)->Unit (benchmark::kMillisecond);
#endif
