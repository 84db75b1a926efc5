#include "AudioPlayer.h"
#include "PluginWindow.h"

AudioPlayer::AudioPlayer (HostedPlugin& pluginToPlay, int numBlocks, std::chrono::microseconds pauseAfterBlock)
    : plugin (pluginToPlay)
{
    // VST3 wants the processing set up on the message thread, which is this one.
    if (! plugin.isPrepared())
        plugin.prepare (plugin.getSampleRate(), plugin.getBlockSize());

    thread = std::thread ([this, numBlocks, pauseAfterBlock]
    {
        size_t midiSeen = 0;

        recording = plugin.runBlocks (numBlocks, 1.0f, [&] (int block, const Recording& soFar)
        {
            const auto& midi = soFar.getMidi();
            int noteOns = 0;

            for (; midiSeen < midi.size(); ++midiSeen)
                noteOns += midi[midiSeen].message.isNoteOn() ? 1 : 0;

            noteOnsSent += noteOns;
            blocksDone = block + 1;

            if (pauseAfterBlock.count() > 0)
                std::this_thread::sleep_for (pauseAfterBlock);

            return ! stopRequested.load();
        });

        done = true;
    });
}

AudioPlayer::~AudioPlayer()
{
    stop();

    if (thread.joinable())
        thread.join();
}

Recording AudioPlayer::finish()
{
    // The plug-in's window may wait for the message thread while the audio runs: keep it going.
    PluginWindow::runMessageLoopUntil ([this] { return isDone(); }, 600 * 1000);

    if (thread.joinable())
        thread.join();

    return std::move (recording);
}
