#include "FrameShare.h"

#include <engine/EventIds.h>
#include <ui/editor/ZelvanoAudioProcessorEditor.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace juce
{
    // The Linux message loop's own step; JUCE keeps its declaration private.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace bench
{
    void ignoreXErrors();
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

    /** CPU time of the whole process (every thread) per second of wall time while the message loop
        runs, with the host stopped: with no window (arg 0) and with one open window on the desktop
        (arg 1). The difference is what an idle open window costs. */
    void BM_IdleCpuPerSecond (benchmark::State& run)
    {
        ZelvanoAudioProcessor processor;
        processor.state.setUiScale (1.0f);
        std::unique_ptr<ZelvanoAudioProcessorEditor> editor;

        if (run.range (0) != 0)
        {
            bench::ignoreXErrors();
            editor = std::make_unique<ZelvanoAudioProcessorEditor> (processor);
            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible (true);
        }

        double cpuSeconds = 0.0, wallSeconds = 0.0;

        for (auto _ : run)
        {
            const auto cpuStart = std::clock();
            const auto start = std::chrono::steady_clock::now();
            const auto end = start + std::chrono::seconds (1);

            while (std::chrono::steady_clock::now() < end)
                juce::dispatchNextMessageOnSystemQueue (false);

            cpuSeconds += (double) (std::clock() - cpuStart) / CLOCKS_PER_SEC;
            wallSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }

        run.counters["cpu_ms_per_s"] = wallSeconds > 0.0 ? cpuSeconds / wallSeconds * 1000.0 : 0.0;
        editor.reset();
    }
}

BENCHMARK (BM_PaintWholeEditorHome32BlocksXL)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_IdleCpuPerSecond)->Arg (0)->Arg (1)->Iterations (3)->Unit (benchmark::kMillisecond);
