#include "AudioLoop.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    // Positions are kept this far below the end so that they fall inside the last block.
    constexpr double endMargin = 0.000001;

    constexpr double startSampleRate = 44800.0;

    // Truncation toward zero that is defined for every double: out-of-range values saturate, NaN reads as 0.
    int truncToInt (double x) noexcept
    {
        if (std::isnan (x))
            return 0;

        return (int) juce::jlimit ((double) std::numeric_limits<int>::min(),
                                   (double) std::numeric_limits<int>::max(), x);
    }

    juce::int64 truncToInt64 (double x) noexcept
    {
        constexpr double limit = 4.0e18;

        if (std::isnan (x))
            return 0;

        return (juce::int64) juce::jlimit (-limit, limit, x);
    }

    // The whole sample at or before a sample time, forgiving the rounding noise that would put a
    // bar line that falls exactly on a sample one sample early. Below 0 (a host's pre-roll) it
    // keeps counting down, so the samples of successive blocks stay continuous there too.
    juce::int64 wholeSamples (double samples) noexcept
    {
        return truncToInt64 (std::floor (samples + 1.0e-6));
    }

    // Whole samples from the arrangement's start to bar position x.
    juce::int64 samplesAt (double bars, double bpm, double sampleRate) noexcept
    {
        return wholeSamples (((bars * 4.0 / bpm) * 60.0) * sampleRate);
    }

    double barsOfSamples (int numSamples, double sampleRate, double bpm) noexcept
    {
        return ((numSamples / sampleRate) / 60.0) * bpm * 0.25;
    }

    float levelOfPeak (float peak) noexcept
    {
        const auto dB = peak > 0.0f ? std::max (20.0 * std::log10 ((double) peak), -100.0) : -100.0;
        return (float) ((dB + 60.0) / 60.0);
    }

    // Falls slowly, rises fast towards a louder reading.
    void updateMeter (std::atomic<float>& level, float peak, float fall, float rise) noexcept
    {
        const auto reading = levelOfPeak (peak);
        auto held = level.load() * fall;

        if (reading > held)
            held = (1.0f - rise) * reading + rise * held;

        level.store (held);
    }

    void applyRamp (juce::SmoothedValue<float>& gain, float* samples, int numSamples) noexcept
    {
        // A settled gain of 1 would multiply by 1: leave the samples as they are.
        if (numSamples <= 0 || (! gain.isSmoothing() && gain.getTargetValue() == 1.0f))
            return;

        gain.applyGain (samples, numSamples);
    }

    /** Writes the chord events whose sample falls into the block into the MIDI buffer. */
    struct ChordWriter : AudioLoop::ChordSource::Visitor
    {
        ChordWriter (juce::MidiBuffer& m, juce::int64 start, int size, double tempo, double rate) noexcept
            : midi (m), firstSample (start), numSamples (size), bpm (tempo), sampleRate (rate)
        {
        }

        bool visit (const juce::MidiMessage& message, double bars) noexcept override
        {
            const auto offset = samplesAt (bars, bpm, sampleRate) - firstSample;

            if (offset >= numSamples)
                return false;

            if (offset < 0)
                return true;

            const auto size = message.getRawDataSize() + (int) (sizeof (juce::int32) + sizeof (juce::uint16));

            if (bytesWritten + size > AudioLoop::maxChordBytesPerBlock)
                return false;

            bytesWritten += size;
            midi.addEvent (message, (int) offset);
            return true;
        }

        juce::MidiBuffer& midi;
        const juce::int64 firstSample;
        const int numSamples;
        const double bpm, sampleRate;
        int bytesWritten = 0;
    };

    // +1 for a major, -1 for a minor triad among the first three note-ons of the block, 0 otherwise.
    int findTriad (const juce::MidiBuffer& midi) noexcept
    {
        int notes[3] {};
        int found = 0;

        for (const auto meta : midi)
        {
            if (meta.numBytes >= 3 && (meta.data[0] & 0xf0) == 0x90 && meta.data[2] != 0)
            {
                notes[found++] = meta.data[1];

                if (found == 3)
                    break;
            }
        }

        const auto lo = std::min ({ notes[0], notes[1], notes[2] });
        const auto hi = std::max ({ notes[0], notes[1], notes[2] });
        const auto third = notes[0] + notes[1] + notes[2] - lo - hi - lo;

        return third == 4 ? 1 : (third == 3 ? -1 : 0);
    }
}

AudioLoop::AudioLoop()
{
    // Hosts may run a block before prepareToPlay: the meters must not read garbage then.
    setDecayFactors (startSampleRate);
}

void AudioLoop::setDecayFactors (double sampleRate) noexcept
{
    if (! (sampleRate > 0.0 && std::isfinite (sampleRate)))
        return;

    chordDecay = (float) std::exp (-1.0 / (sampleRate * (double) 0.1f));
    levelFall  = (float) std::exp (-1.0 / (sampleRate * 0.5));
    levelRise  = (float) std::exp (-1.0 / (sampleRate * (double) 0.05f));
    factorsBlockSize = -1;
}

void AudioLoop::prepare (double sampleRate, int numOutputChannels)
{
    const auto rampSteps = truncToInt (std::floor (sampleRate * 0.005));

    gains.clear();
    gains.resize ((size_t) std::max (0, numOutputChannels));

    for (auto& gain : gains)
    {
        gain.reset (rampSteps);
        gain.setCurrentAndTargetValue (1.0f);
    }

    setDecayFactors (sampleRate);
}

void AudioLoop::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, const Block& block, DawInfo& info) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    const auto n = buffer.getNumSamples();
    const auto& snapshot = block.arrangement;

    // Without blocks there is nothing to decide: no mute change and no chords.
    const auto hasBlocks = ! snapshot.blocks.empty();
    const auto total = (double) snapshot.getTotalBars();
    const auto wholeMute = block.wholeMute.fittedTo (total);

    const auto sampleRate = block.sampleRate > 0.0 && std::isfinite (block.sampleRate) ? block.sampleRate
                                                                                          : info.sampleRate.load();

    for (int channel = std::max (0, block.numInputChannels); channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, n);

    // Host values; what the host does not report, or reports as no number, keeps the last block's value.
    auto bpm = info.bpm.load();
    auto position = info.position.load();
    auto playing = info.playing.load();

    if (block.host.hasValue())
    {
        if (const auto tempo = block.host->getBpm(); tempo.hasValue() && std::isfinite (*tempo))
            bpm = juce::jlimit (12.0, 360.0, *tempo);

        if (const auto quarters = block.host->getPpqPosition(); quarters.hasValue() && std::isfinite (*quarters))
            position = *quarters * 0.25;

        playing = block.host->getIsPlaying();
    }

    const auto p = ! hasBlocks || position < 0.0 ? 0.0 : std::min (position, total - endMargin);
    const auto mutedNow = hasBlocks && snapshot.isMutedAt (wholeMute, block.partMutes, p);

    info.playing.store (playing);
    info.bpm.store (bpm);
    info.position.store (p);
    info.blockPosition.store (p - snapshot.getBlockStart (snapshot.getBlockIndexAt (p)));

    if (n != factorsBlockSize)
    {
        factorsBlockSize = n;
        chordFactor = (float) std::pow ((double) chordDecay, (double) n);
        fallFactor  = (float) std::pow ((double) levelFall, (double) n);
        riseFactor  = (float) std::pow ((double) levelRise, (double) n);
    }

    info.chordIndicator.store (info.chordIndicator.load() * chordFactor);

    if (playing && block.sendMidi && hasBlocks && block.chords != nullptr)
    {
        // The host's events are dropped: the chords replace them. The room is made in the host's
        // own buffer, which a host reuses from block to block.
        midi.clear();
        midi.ensureSize ((size_t) midiBufferBytes);

        // The window is the host's real position, not the clamped one: during a pre-roll or a
        // count-in the song's first events are sent once, in the block that holds their sample.
        // It starts a little early and ends a little late; the samples decide.
        const auto start = samplesAt (position, bpm, sampleRate);
        ChordWriter writer (midi, start, n, bpm, sampleRate);

        block.chords->visitEvents (snapshot,
                                   position - barsOfSamples (2, sampleRate, bpm),
                                   position + barsOfSamples (n + 2, sampleRate, bpm),
                                   writer);

        if (const auto triad = findTriad (midi); triad != 0)
            info.chordIndicator.store ((float) triad);
    }

    if (info.allNotesOff.exchange (false))
    {
        const juce::uint8 allNotesOff[] { 0xb0, 0x7b, 0x00 };
        midi.ensureSize ((size_t) midi.data.size() + 16);
        midi.addEvent (allNotesOff, 3, 0);
    }

    auto mutedAhead = mutedNow;
    auto switchSample = 0;

    if (hasBlocks)
    {
        const auto grid = block.beatResolution > 0.0 && std::isfinite (block.beatResolution) ? block.beatResolution : 1.0;
        const auto ahead = std::min (total - endMargin, p + barsOfSamples (n + 1, sampleRate, bpm) * grid);

        mutedAhead = snapshot.isMutedAt (wholeMute, block.partMutes, ahead);

        // Only a grid line in another whole bar switches inside the block.
        const auto lineNow = grid * truncToInt (p / grid);
        const auto lineAhead = grid * truncToInt (ahead / grid);

        if (truncToInt (lineAhead) != truncToInt (lineNow))
            switchSample = (int) juce::jlimit ((juce::int64) 0, (juce::int64) n,
                                               wholeSamples (((lineAhead - p) * 4.0 / bpm) * 60.0 * sampleRate));
    }

    updateMeter (info.inputLevel, buffer.getMagnitude (0, n), fallFactor, riseFactor);

    // Channels beyond the gains made by prepare() pass as step 5 left them.
    const auto numRamped = std::min (buffer.getNumChannels(), (int) gains.size());

    for (int channel = 0; channel < numRamped; ++channel)
    {
        auto& gain = gains[(size_t) channel];
        auto* samples = buffer.getWritePointer (channel);

        if (hasBlocks)
            gain.setTargetValue (mutedNow ? 0.0f : 1.0f);

        applyRamp (gain, samples, switchSample);

        if (hasBlocks)
            gain.setTargetValue (mutedAhead ? 0.0f : 1.0f);

        applyRamp (gain, samples + switchSample, n - switchSample);
    }

    updateMeter (info.outputLevel, buffer.getMagnitude (0, n), fallFactor, riseFactor);

    info.global->playing.store (info.playing.load());
    info.global->bpm.store (info.bpm.load());
    info.global->position.store (info.position.load());
}
