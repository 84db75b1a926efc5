#pragma once

#include "Recording.h"
#include "ScriptedPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/** One instance of a plug-in, driven like a host drives it: a layout, prepare, blocks of audio
    with a scripted play head, and the state.

    Everything runs on the thread that created the host's JUCE initialiser (JUCE's VST3 hosting
    wants state calls on the message thread), except the runs of blocks, which may run on a thread
    of their own while the message thread shows the plug-in's window (AudioPlayer): then nothing
    else of this object is used until the run ends. */
class HostedPlugin
{
public:
    explicit HostedPlugin (std::unique_ptr<juce::AudioPluginInstance> instance);
    ~HostedPlugin();

    juce::AudioPluginInstance& getInstance() noexcept      { return *instance; }
    ScriptedPlayHead& getPlayHead() noexcept               { return playHead; }

    //==============================================================================
    /** Applies a layout of the main buses; only while not prepared. False when the plug-in refuses it. */
    bool setLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output);

    /** Asks whether the plug-in would take a layout, without changing it. A prepared plug-in is
        not asked (its buses cannot change while it runs): false. */
    bool supportsLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output) const;

    void prepare (double sampleRate, int maximumBlockSize);
    void release();
    bool isPrepared() const noexcept                       { return prepared; }
    double getSampleRate() const noexcept                  { return sampleRate; }
    int getBlockSize() const noexcept                      { return blockSize; }

    //==============================================================================
    void setTransport (const Transport& transport)         { playHead.setTransport (transport); }

    /** Runs whole blocks with a constant input on every channel; the play head moves on after each. */
    Recording runBlocks (int numBlocks, float inputValue = 1.0f);

    /** Called after each block of a run with the block's index and the recording so far; false
        ends the run there. */
    using AfterBlock = std::function<bool (int block, const Recording& soFar)>;

    /** Runs whole blocks like runBlocks, calling afterBlock after each (a host's audio thread that
        keeps time, or a test that watches the run). */
    Recording runBlocks (int numBlocks, float inputValue, const AfterBlock& afterBlock);

    /** Runs this many samples in blocks of at most the prepared size. */
    Recording runSamples (juce::int64 numSamples, float inputValue = 1.0f);

    /** Samples of a span in bars at the transport's tempo (four quarters to the bar). */
    juce::int64 samplesForBars (double bars) const;

    //==============================================================================
    /** The state the host keeps in its project, and restoring from it. */
    juce::MemoryBlock getHostState();
    void setHostState (const juce::MemoryBlock& hostState);

    /** The plug-in's own chunk inside the host state, and handing the plug-in a chunk of one's own. */
    juce::MemoryBlock getPluginChunk();
    void setPluginChunk (const juce::MemoryBlock& chunk);

    /** The XML of the plug-in's chunk; nullptr when the chunk is empty or not XML. */
    std::unique_ptr<juce::XmlElement> getStateXml();

    /** Hands the plug-in a chunk made from XML, as its own saving would write it. */
    void setStateXml (const juce::XmlElement& xml);

    //==============================================================================
    /** The plug-in's program list as VST3 offers it. JUCE's host lists programs only for plug-ins
        that have a program-change parameter, which a plug-in of one program does not. */
    juce::StringArray getVst3ProgramNames() const;

    /** The plug-in's VST3 event (MIDI) buses in one direction; -1 when it cannot be asked. */
    int getVst3EventBusCount (bool isInput) const;

private:
    void processOneBlock (Recording& recording, int numSamples, float inputValue);

    std::unique_ptr<juce::AudioPluginInstance> instance;
    ScriptedPlayHead playHead;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    double sampleRate = 48000.0;
    int blockSize = 512;
    bool prepared = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostedPlugin)
};
