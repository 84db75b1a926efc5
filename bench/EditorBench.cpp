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

    /** One whole repaint of the window, as the 16 ms timer asks for it: home view, 32 blocks, scale XL,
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
        or XL (150). The differences are what an open and a hidden window cost. The message
        thread's own share is reported beside it: it is where a window's work happens, and it is
        not blurred by the timing of the framework's timer thread. */
    void BM_IdleCpuPerSecond (benchmark::State& run)
    {
        const auto window = run.range (0);
        const auto playing = run.range (1) != 0;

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
        }

        std::unique_ptr<FakePlayback> playback;

        if (playing)
            playback = std::make_unique<FakePlayback> (processor.dawInfo);

        const auto runFor = [] (double seconds)
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);

            while (std::chrono::steady_clock::now() < end)
                juce::dispatchNextMessageOnSystemQueue (false);
        };

        // The window is shown and painted once before it is hidden, as a host shows it first.
        runFor (0.3);

        if (window == 2)
            bench::showHostWindow (hostWindow, false);

        // Measured once settled: the first second after a window appears fills caches of the
        // framework's and the system's that every case would otherwise pay at different times.
        runFor (1.0);

        double cpuSeconds = 0.0, messageThreadSeconds = 0.0, wallSeconds = 0.0;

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
            const auto start = std::chrono::steady_clock::now();
            runFor (1.0);
            cpuSeconds += (double) (std::clock() - cpuStart) / CLOCKS_PER_SEC;
            messageThreadSeconds += threadSeconds() - threadStart;
            wallSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }

        run.counters["cpu_ms_per_s"] = wallSeconds > 0.0 ? cpuSeconds / wallSeconds * 1000.0 : 0.0;
        run.counters["message_thread_cpu_ms_per_s"] = wallSeconds > 0.0 ? messageThreadSeconds / wallSeconds * 1000.0 : 0.0;
        playback.reset();
        editor.reset();
        bench::destroyHostWindow (hostWindow);
        processor.state.global->sendMidi.store (false);
    }
}

BENCHMARK (BM_PaintWholeEditorHome32BlocksXL)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_IdleCpuPerSecond)->ArgNames ({ "window", "playing", "scale" })
    ->Args ({ 0, 0, 100 })->Args ({ 1, 0, 100 })->Args ({ 2, 0, 100 })
    ->Args ({ 0, 1, 100 })->Args ({ 1, 1, 100 })->Args ({ 1, 1, 150 })->Args ({ 2, 1, 100 })
    ->Iterations (3)->Unit (benchmark::kMillisecond);
