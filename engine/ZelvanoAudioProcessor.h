#pragma once

#include "AudioLoop.h"
#include "DawInfo.h"
#include "GlobalDawInfo.h"
#include "LocalState.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in instance the host creates for a track: tells the host what the plug-in is, runs the
    audio loop on the host's audio thread, and saves and restores the instance's state. */
class ZelvanoAudioProcessor : public juce::AudioProcessor
{
public:
    using DawInfo = ::DawInfo;
    using GlobalDawInfo = ::GlobalDawInfo;

    ZelvanoAudioProcessor();
    ~ZelvanoAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override                   { return "Zelvano"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override                               {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override                   { return 0.0; }
    bool acceptsMidi() const override                              { return false; }
    bool producesMidi() const override                             { return true; }
    bool isMidiEffect() const override                             { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override                                { return true; }

    // Hosts' program scans refuse a program without a name.
    int getNumPrograms() override                                  { return 1; }
    int getCurrentProgram() override                               { return 0; }
    void setCurrentProgram (int) override                          {}
    const juce::String getProgramName (int) override               { return "Default"; }
    void changeProgramName (int, const juce::String&) override     {}

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void updateTrackProperties (const TrackProperties& properties) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    /** The XML of a state chunk ("VC2!", 32-bit little-endian length, UTF-8 XML, a zero byte), or null
        when the bytes are not such a chunk or are unsafe to parse: too long, nested too deeply, or not
        of the shape that this program writes. */
    static std::unique_ptr<juce::XmlElement> readStateChunk (const void* data, int sizeInBytes);

    static constexpr juce::uint32 maxStateTextBytes = 16 * 1024 * 1024;
    static constexpr int maxStateDepth = 32;

    //==============================================================================
    /** The instance's state: built first and destroyed last. */
    Local::State state;

    /** Play values published by the audio loop; the editor hands its views a pointer to it. */
    DawInfo dawInfo;

private:
    /** The instance's chord track as last laid out; called only while the audio loop holds the
        instance lock, under which the track is replaced. */
    struct TrackChords : AudioLoop::ChordSource
    {
        explicit TrackChords (Local::State& s) : owner (s) {}

        void visitEvents (const Arrangement::Snapshot& arrangement, double fromBars, double toBars, Visitor& visitor) noexcept override
        {
            owner.getChordTable().forEachEvent (arrangement, fromBars, toBars,
                                                               [&visitor] (const juce::MidiMessage& message, double bars)
                                                               {
                                                                   return visitor.visit (message, bars);
                                                               });
        }

        Local::State& owner;
    };

    /** Takes the window's mutes unless it is writing them at this moment. */
    void copyMutes() noexcept;

    AudioLoop loop;
    TrackChords chords { state };

    // The audio thread's copies, kept between blocks so that they reuse their storage (the snapshot
    // has room for the largest arrangement from the start); the mutes stay as in the last block
    // while the window is writing them.
    Arrangement::Snapshot snapshot;
    MuteMask wholeMute;
    std::array<MuteMask, BlockType::count> partMutes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvanoAudioProcessor)
};
