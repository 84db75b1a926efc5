/*
 * Stores a run's output block by block: one sample vector per channel, the start offset of each
 * block, and each MIDI event with its absolute sample, block index and position in the block. The
 * gain queries divide the output by the constant input, and the range queries clamp to the
 * recorded samples.
 */
#include "Recording.h"

Recording::Recording (int numChannels, float input)
    : inputValue (input),
      output ((size_t) juce::jmax (0, numChannels))
{
}

void Recording::appendBlock (const juce::AudioBuffer<float>& block, int numSamples, const juce::MidiBuffer& blockMidi)
{
    const auto start = getNumSamples();
    const auto blockIndex = getNumBlocks();
    // The start offset is pushed before any samples are added, so blockStarts[i] equals the total
    // length before block i.
    blockStarts.push_back (start);

    for (size_t channel = 0; channel < output.size(); ++channel)
    {
        auto& samples = output[channel];

        // Channels the buffer lacks are padded with zeros, so every channel vector keeps the same
        // length.
        if ((int) channel < block.getNumChannels())
        {
            const auto* data = block.getReadPointer ((int) channel);
            samples.insert (samples.end(), data, data + numSamples);
        }
        else
        {
            samples.insert (samples.end(), (size_t) numSamples, 0.0f);
        }
    }

    for (const auto metadata : blockMidi)
        midi.push_back ({ start + metadata.samplePosition, blockIndex, metadata.samplePosition, metadata.getMessage() });
}

juce::int64 Recording::getBlockStart (int block) const
{
    // An out-of-range index returns the total length. This is what lets getBlockLength take block
    // + 1 for the last block.
    return juce::isPositiveAndBelow (block, getNumBlocks()) ? blockStarts[(size_t) block] : getNumSamples();
}

int Recording::getBlockLength (int block) const
{
    if (! juce::isPositiveAndBelow (block, getNumBlocks()))
        return 0;

    // For example, blocks of 512 and 488 give block 1 a length of 1000 - 512 = 488.
    return (int) (getBlockStart (block + 1) - blockStarts[(size_t) block]);
}

const std::vector<float>& Recording::getOutput (int channel) const
{
    jassert (juce::isPositiveAndBelow (channel, getNumChannels()));
    return output[(size_t) channel];
}

std::vector<RecordedMidi> Recording::getMidiBetween (juce::int64 start, juce::int64 end) const
{
    std::vector<RecordedMidi> result;

    for (const auto& event : midi)
        if (event.sample >= start && event.sample < end)
            result.push_back (event);

    return result;
}

float Recording::getGain (int channel, juce::int64 sample) const
{
    // A zero input reads as zero gain instead of dividing by zero.
    if (inputValue == 0.0f || ! juce::isPositiveAndBelow (channel, getNumChannels())
        || ! juce::isPositiveAndBelow (sample, getNumSamples()))
        return 0.0f;

    return output[(size_t) channel][(size_t) sample] / inputValue;
}

juce::Range<float> Recording::getGainRange (int channel, juce::int64 start, juce::int64 end) const
{
    start = juce::jmax ((juce::int64) 0, start);
    end = juce::jmin (getNumSamples(), end);

    if (start >= end || ! juce::isPositiveAndBelow (channel, getNumChannels()))
        return {};

    // The range starts empty at the first sample's gain and widens to cover each later sample.
    auto range = juce::Range<float>::emptyRange (getGain (channel, start));

    for (auto i = start + 1; i < end; ++i)
        range = range.getUnionWith (getGain (channel, i));

    return range;
}

juce::Range<float> Recording::getBlockGainRange (int block, int channel) const
{
    const auto start = getBlockStart (block);
    return getGainRange (channel, start, start + getBlockLength (block));
}

double Recording::getMutedFraction (int channel, juce::int64 start, juce::int64 end) const
{
    start = juce::jmax ((juce::int64) 0, start);
    end = juce::jmin (getNumSamples(), end);

    if (start >= end)
        return 0.0;

    juce::int64 muted = 0;

    for (auto i = start; i < end; ++i)
        if (getGain (channel, i) < 0.5f)
            ++muted;

    return (double) muted / (double) (end - start);
}

juce::int64 Recording::findGainChange (int channel, juce::int64 start, juce::int64 end, float tolerance) const
{
    start = juce::jmax ((juce::int64) 0, start);
    end = juce::jmin (getNumSamples(), end);

    if (start >= end)
        return -1;

    // Each sample is compared with the gain at start, not with its neighbour. The result is -1
    // when none differs by more than tolerance.
    const auto reference = getGain (channel, start);

    for (auto i = start + 1; i < end; ++i)
        if (std::abs (getGain (channel, i) - reference) > tolerance)
            return i;

    return -1;
}
