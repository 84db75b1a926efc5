#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** A MIDI message that the plug-in sent, with where it fell. */
struct RecordedMidi
{
    juce::int64 sample = 0;     // from the start of the run
    int block = 0;              // index of the block within the run
    int offset = 0;             // sample offset within that block
    juce::MidiMessage message;
};

/** What a run of blocks gave back: every output sample, and the MIDI with its timing.

    The input of a run is one constant value on every channel, so an output sample divided by it
    is the gain the plug-in applied there. */
class Recording
{
public:
    Recording() = default;
    Recording (int numChannels, float inputValue);

    void appendBlock (const juce::AudioBuffer<float>& output, int numSamples, const juce::MidiBuffer& midi);

    int getNumChannels() const noexcept                 { return (int) output.size(); }
    juce::int64 getNumSamples() const noexcept          { return output.empty() ? 0 : (juce::int64) output[0].size(); }
    int getNumBlocks() const noexcept                   { return (int) blockStarts.size(); }
    float getInputValue() const noexcept                { return inputValue; }

    /** Start of a block within the run, and its length. */
    juce::int64 getBlockStart (int block) const;
    int getBlockLength (int block) const;

    const std::vector<float>& getOutput (int channel) const;
    const std::vector<RecordedMidi>& getMidi() const noexcept { return midi; }

    /** The MIDI that fell into [start, end), samples from the start of the run. */
    std::vector<RecordedMidi> getMidiBetween (juce::int64 start, juce::int64 end) const;

    /** Output over input at one sample; 0 when the input was silent. */
    float getGain (int channel, juce::int64 sample) const;

    /** The smallest and largest gain over [start, end) on one channel; empty when the span is. */
    juce::Range<float> getGainRange (int channel, juce::int64 start, juce::int64 end) const;
    juce::Range<float> getBlockGainRange (int block, int channel = 0) const;

    /** The share of samples in [start, end) of one channel whose gain lies below a half. */
    double getMutedFraction (int channel, juce::int64 start, juce::int64 end) const;

    /** The first sample after start whose gain differs from the gain at start by more than the
        tolerance (where a ramp begins); -1 when there is none before end. */
    juce::int64 findGainChange (int channel, juce::int64 start, juce::int64 end, float tolerance = 1.0e-6f) const;

private:
    float inputValue = 1.0f;
    std::vector<std::vector<float>> output;
    std::vector<juce::int64> blockStarts;
    std::vector<RecordedMidi> midi;
};
