#include "FrameShare.h"

#include <engine/EventIds.h>
#include <ui/editor/ZelvanoAudioProcessorEditor.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

namespace juce
{
    // The Linux message loop's own step; JUCE keeps its declaration private.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace bench
{
    void ignoreXErrors();
    void* createHostWindow (int width, int height);
    void showHostWindow (void* window, bool show);
    void warpPointer (void* window, int x, int y);
    void destroyHostWindow (void* window);
}

namespace
{
    void makeCurrent (Local::State& state, int numBlocks)
    {
        std::vector<int> blocks;

        for (int i = 0; i < numBlocks; ++i)
            blocks.push_back (i % BlockType::count);

        Arrangement arrangement ("Bench", 0, std::move (blocks), std::vector<int> (8, Length::Four));
        state.global->arrangement.applyShareKey (ShareKey (arrangement.encodeShareKey (Arrangement::ownComment)));
        Events::fire (state.global->events, EventIds::arrangement);
    }

    /** One whole repaint of the window, as a frame asks for it: home view, 32 blocks, scale XL,
        levels and the chord indicator showing, a track name. */
    void BM_PaintWholeEditorHome32BlocksXL (benchmark::State& run)
    {
        ZelvanoAudioProcessor processor;
        processor.state.setUiScale (1.5f);
        processor.state.global->sendMidi.store (true);
        processor.dawInfo.inputLevel.store (0.5f);
        processor.dawInfo.outputLevel.store (0.7f);
        processor.dawInfo.chordIndicator.store (1.0f);
        processor.dawInfo.setTrackName ("Rhythm Guitar");

        ZelvanoAudioProcessorEditor editor (processor);
        makeCurrent (processor.state, Arrangement::maxBlocks);
        editor.getMainWindow().showHome();

        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        double seconds = 0.0;

        for (auto _ : run)
        {
            const auto start = std::chrono::steady_clock::now();
            juce::Graphics g (image);
            editor.paintEntireComponent (g, false);
            seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }

        bench::reportFrameShare (run, seconds);
        run.counters["width"] = editor.getWidth();
        run.counters["height"] = editor.getHeight();
        processor.state.global->sendMidi.store (false);
    }

    /** How often the framework's timer thread has gone to sleep and been woken, and the CPU time it
        has taken: it wakes when a timer of the process falls due and when that timer's callback has
        run (twice a firing), and for every timer started anew. */
    struct TimerThreadUse
    {
        long wakeUps = 0;
        double cpuMs = 0.0;
    };

    TimerThreadUse readTimerThreadUse()
    {
        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        {
            if (task.getChildFile ("comm").loadFileAsString().trim() != "JUCE Timer")
                continue;

            TimerThreadUse use;

            for (const auto& line : juce::StringArray::fromLines (task.getChildFile ("status").loadFileAsString()))
                if (line.startsWith ("voluntary_ctxt_switches:"))
                    use.wakeUps = (long) line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

            // Nanoseconds on the CPU, the first field.
            use.cpuMs = (double) task.getChildFile ("schedstat").loadFileAsString().getLargeIntValue() * 1.0e-6;
            return use;
        }

        return {};
    }

    /** Publishes play values as an audio thread does, every 5 ms (256 samples at 48 kHz): the
        position moves on, the levels and the chord indicator swing. */
    struct FakePlayback
    {
        explicit FakePlayback (DawInfo& d) : info (d)
        {
            info.playing = true;
            thread = std::thread ([this]
            {
                for (int block = 0; ! stop.load(); ++block)
                {
                    const auto t = block * 0.005;
                    info.global->position.store (std::fmod (t * 0.5, 100.0));
                    info.position.store (std::fmod (t * 0.5, 100.0));
                    info.inputLevel.store ((float) (0.5 + 0.4 * std::sin (t * 3.0)));
                    info.outputLevel.store ((float) (0.5 + 0.4 * std::sin (t * 2.0)));
                    info.chordIndicator.store ((float) std::sin (t * 0.7));
                    std::this_thread::sleep_for (std::chrono::milliseconds (5));
                }
            });
        }

        ~FakePlayback()
        {
            stop = true;
            thread.join();
            info.playing = false;
        }

        DawInfo& info;
        std::atomic<bool> stop { false };
        std::thread thread;
    };

    /** CPU time of the whole process (every thread) per second of wall time while the message loop
        runs: with no window (window 0), one open window in a host's window (1), and the same window
        with the host's window hidden (2), as hosts hide a plug-in's window rather than close it;
        host stopped (playing 0) or playing (1, play values published every 5 ms), at scale M (100)
        or XL (150); the pointer away from the window (pointer 0) or resting over its arrangement
        (1), where a hand leaves it and where it stays when the host hides the window. The
        differences are what an open and a hidden window cost. The message thread's own share is
        reported beside it: it is where a window's work happens, and it is not blurred by the
        timing of the framework's timer thread. So are the timer thread's wake-ups and CPU time a
        second (no window: no timer thread) and the window's frame checks a second: a check every
        16 ms while anything changes or the host plays, every 100 ms at rest (stopped, nothing
        changed for a second; the case is measured once the window rests), every second while
        hidden; each timer firing wakes the timer thread twice. */
    void BM_IdleCpuPerSecond (benchmark::State& run)
    {
        const auto window = run.range (0);
        const auto playing = run.range (1) != 0;
        const auto pointerOver = run.range (3) != 0;

        ZelvanoAudioProcessor processor;
        processor.state.setUiScale ((float) run.range (2) / 100.0f);
        processor.state.global->sendMidi.store (playing);
        std::unique_ptr<ZelvanoAudioProcessorEditor> editor;
        void* hostWindow = nullptr;

        if (window != 0)
        {
            bench::ignoreXErrors();
            editor = std::make_unique<ZelvanoAudioProcessorEditor> (processor);
            hostWindow = bench::createHostWindow (editor->getWidth(), editor->getHeight());

            if (hostWindow != nullptr)
                editor->addToDesktop (0, hostWindow);
            else
                editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);

            editor->setVisible (true);

            if (pointerOver)
            {
                const auto arrangement = editor->getLocalArea (&editor->getMainWindow(), editor->getMainWindow().getLocalBounds());
                bench::warpPointer (hostWindow, arrangement.getCentreX(), arrangement.getCentreY());
            }
        }

        std::unique_ptr<FakePlayback> playback;

        if (playing)
            playback = std::make_unique<FakePlayback> (processor.dawInfo);

        // The loop sleeps until a message comes; one posted at the end ends it even where no timer
        // of the process runs.
        const auto runFor = [] (double seconds)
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
        };

        // The window is shown and painted once before it is hidden, as a host shows it first.
        runFor (0.3);

        if (window == 2)
            bench::showHostWindow (hostWindow, false);

        // Measured once settled: the first second after a window appears fills caches of the
        // framework's and the system's that every case would otherwise pay at different times.
        runFor (1.0);

        // A shown window of a stopped host is measured at rest.
        for (int i = 0; i < 100 && window == 1 && ! playing && editor->getFrames().getTickMs() == FrameScheduler::activeTickMs; ++i)
            runFor (0.05);

        double cpuSeconds = 0.0, messageThreadSeconds = 0.0, wallSeconds = 0.0;
        TimerThreadUse timerThread;
        const auto checksBefore = editor != nullptr ? editor->getFrames().getNumChecks() : 0;

        const auto threadSeconds = []
        {
            timespec now {};
            clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
            return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
        };

        for (auto _ : run)
        {
            const auto cpuStart = std::clock();
            const auto threadStart = threadSeconds();
            const auto timerThreadBefore = readTimerThreadUse();
            const auto start = std::chrono::steady_clock::now();
            runFor (1.0);
            const auto timerThreadAfter = readTimerThreadUse();
            timerThread.wakeUps += timerThreadAfter.wakeUps - timerThreadBefore.wakeUps;
            timerThread.cpuMs += timerThreadAfter.cpuMs - timerThreadBefore.cpuMs;
            cpuSeconds += (double) (std::clock() - cpuStart) / CLOCKS_PER_SEC;
            messageThreadSeconds += threadSeconds() - threadStart;
            wallSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }

        run.counters["cpu_ms_per_s"] = wallSeconds > 0.0 ? cpuSeconds / wallSeconds * 1000.0 : 0.0;
        run.counters["message_thread_cpu_ms_per_s"] = wallSeconds > 0.0 ? messageThreadSeconds / wallSeconds * 1000.0 : 0.0;
        run.counters["timer_thread_wakeups_per_s"] = wallSeconds > 0.0 ? (double) timerThread.wakeUps / wallSeconds : 0.0;
        run.counters["timer_thread_cpu_ms_per_s"] = wallSeconds > 0.0 ? timerThread.cpuMs / wallSeconds : 0.0;
        const auto checks = editor != nullptr ? editor->getFrames().getNumChecks() - checksBefore : 0;
        run.counters["frame_checks_per_s"] = wallSeconds > 0.0 ? (double) checks / wallSeconds : 0.0;
        playback.reset();
        editor.reset();
        bench::destroyHostWindow (hostWindow);
        processor.state.global->sendMidi.store (false);
    }
}

BENCHMARK (BM_PaintWholeEditorHome32BlocksXL)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_IdleCpuPerSecond)->ArgNames ({ "window", "playing", "scale", "pointer" })
    ->Args ({ 0, 0, 100, 0 })->Args ({ 1, 0, 100, 0 })->Args ({ 2, 0, 100, 0 })
    ->Args ({ 1, 0, 100, 1 })->Args ({ 2, 0, 100, 1 })
    ->Args ({ 0, 1, 100, 0 })->Args ({ 1, 1, 100, 0 })->Args ({ 1, 1, 150, 0 })->Args ({ 2, 1, 100, 0 })
    ->Iterations (3)->Unit (benchmark::kMillisecond);
