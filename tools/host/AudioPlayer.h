#pragma once

#include "HostedPlugin.h"

#include <atomic>
#include <chrono>
#include <thread>

/** Plays blocks of an instance on a thread of its own, as a host's audio thread does, while the
    message thread runs the windows.

    While it plays, the instance is left to the audio thread: the message thread may show, use and
    close the instance's window and ask for its state, but runs no blocks of its own. The counters
    are written by the audio thread and read anywhere. */
class AudioPlayer
{
public:
    /** Starts at once: numBlocks blocks with the transport set on the plug-in, with a pause after
        each block (to spread the run over the time a test needs for its windows). Message thread:
        an instance not yet prepared is prepared here first. */
    AudioPlayer (HostedPlugin& plugin, int numBlocks, std::chrono::microseconds pauseAfterBlock);

    /** Stops after the block being played and waits for the thread. */
    ~AudioPlayer();

    int getBlocksDone() const noexcept         { return blocksDone.load(); }
    int getNoteOnsSent() const noexcept        { return noteOnsSent.load(); }
    bool isDone() const noexcept               { return done.load(); }

    /** Runs the message loop until the last block has played (or stop was asked) and hands back
        the recording of the whole run. Call once. */
    Recording finish();

    /** Asks the audio thread to stop after the block it is playing. */
    void stop() noexcept                       { stopRequested = true; }

private:
    HostedPlugin& plugin;
    Recording recording;
    std::atomic<int> blocksDone { 0 };
    std::atomic<int> noteOnsSent { 0 };
    std::atomic<bool> done { false };
    std::atomic<bool> stopRequested { false };
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (AudioPlayer)
};
