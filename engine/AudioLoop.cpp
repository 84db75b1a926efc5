#include "AudioLoop.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    // Positions are kept this far below the end so that they fall inside the last block.
    constexpr double endMargin = 0.000001;

    constexpr double startSampleRate = 44800.0;

    // How far, in bars, a block's reported position may lie from where the previous block's chord
    // window ended for the window to carry on from there. Hosts round the position they report
    // (Ardour 7 to 1/1920 of a quarter: 2.6 ms at 12 bpm), so consecutive blocks overlap or leave
    // gaps of a few samples; a sixty-fourth of a quarter is far above that rounding and far below
    // any loop, locate or restart (a beat at least).
    constexpr double windowJoinTolerance = 1.0 / 256.0;

    // Within 1/960 of a quarter (two of those rounding steps) a joining block is placed by the
    // loop's own count of samples, not by the rounded position, so that a block the host cuts at
    // a loop's end ends there exactly. Beyond it the loop follows the host, whose tempo at each
    // block's start need not add up to its positions (a tempo ramp).
    constexpr double windowRoundingTolerance = 1.0 / 3840.0;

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

    // The bar position where whole sample s begins, forgiving the same rounding noise as
    // wholeSamples: an event lies before it exactly when its whole sample lies before s.
    double barsAtSample (juce::int64 s, double bpm, double sampleRate) noexcept
    {
        return ((((double) s - 1.0e-6) / sampleRate) / 60.0) * bpm * 0.25;
    }

    void noteSent (AudioLoop::SoundingNotes& sounding, const juce::uint8* data, int size) noexcept
    {
        if (size < 3)
            return;

        const auto status = data[0] & 0xf0;
        auto& channel = sounding[(size_t) (data[0] & 0x0f)];

        if (status == 0x90 && data[2] != 0)
            channel.set (data[1] & 0x7f);
        else if (status == 0x80 || status == 0x90)
            channel.reset (data[1] & 0x7f);
    }

    /** Writes the chord events of the window [fromBars, toBars) into the MIDI buffer, at their
        samples from the block's first, and keeps the notes it leaves sounding: a note-off of a note
        that is not sounding is left out, and a note-on of a sounding note is preceded by its note-off. */
    struct ChordWriter : AudioLoop::ChordSource::Visitor
    {
        ChordWriter (juce::MidiBuffer& m, AudioLoop::SoundingNotes& notes, juce::int64 origin, int size,
                     double from, double to, double tempo, double rate) noexcept
            : midi (m), sounding (notes), firstSample (origin), numSamples (size),
              fromBars (from), toBars (to), bpm (tempo), sampleRate (rate)
        {
        }

        /** Note-offs at the first sample for every sounding note; false when the block's room ran out. */
        bool releaseSoundingNotes() noexcept
        {
            for (int channel = 0; channel < (int) sounding.size(); ++channel)
                for (int note = 0; note < 128 && sounding[(size_t) channel].any(); ++note)
                    if (sounding[(size_t) channel][(size_t) note] && ! writeNoteOff (channel, note, 0))
                        return false;

            return true;
        }

        bool visit (const juce::MidiMessage& message, double bars) noexcept override
        {
            if (bars >= toBars)
                return false;

            if (bars < fromBars)
                return true;

            // A window that joins the previous one may start a few samples before this block:
            // those events go at its first sample, none is lost.
            const auto offset = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples - 1,
                                                    samplesAt (bars, bpm, sampleRate) - firstSample);
            const auto* data = message.getRawData();
            const auto size = message.getRawDataSize();

            if (size >= 3 && (data[0] & 0xe0) == 0x80)
            {
                const auto channel = data[0] & 0x0f;
                const auto note = data[1] & 0x7f;
                const auto isOn = (data[0] & 0xf0) == 0x90 && data[2] != 0;
                const auto isSounding = sounding[(size_t) channel][(size_t) note];

                if (! isOn && ! isSounding)
                    return true;

                if (isOn && isSounding && ! writeNoteOff (channel, note, offset))
                    return false;
            }

            return write (data, size, offset);
        }

        bool writeNoteOff (int channel, int note, int offset) noexcept
        {
            const juce::uint8 noteOff[] { (juce::uint8) (0x80 | channel), (juce::uint8) note, 64 };
            return write (noteOff, 3, offset);
        }

        bool write (const juce::uint8* data, int size, int offset) noexcept
        {
            const auto bytes = size + (int) (sizeof (juce::int32) + sizeof (juce::uint16));

            if (bytesWritten + bytes > AudioLoop::maxChordBytesPerBlock)
                return false;

            bytesWritten += bytes;
            midi.addEvent (data, size, offset);
            noteSent (sounding, data, size);
            return true;
        }

        juce::MidiBuffer& midi;
        AudioLoop::SoundingNotes& sounding;
        const juce::int64 firstSample;
        const int numSamples;
        const double fromBars, toBars, bpm, sampleRate;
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
    windowOpen = false;
}

void AudioLoop::releaseSoundingNotes (juce::MidiBuffer& midi, int numSamples) noexcept
{
    size_t numSounding = 0;

    for (const auto& channel : soundingNotes)
        numSounding += channel.count();

    if (numSounding == 0)
        return;

    // Room for the note-offs in the host's buffer, which grew while the chords were sent.
    constexpr size_t bytesPerNoteOff = 3 + sizeof (juce::int32) + sizeof (juce::uint16);
    midi.ensureSize ((size_t) midi.data.size() + std::min (numSounding * bytesPerNoteOff, (size_t) maxChordBytesPerBlock));

    ChordWriter writer (midi, soundingNotes, 0, numSamples, 0.0, 0.0, 0.0, 0.0);
    writer.releaseSoundingNotes();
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

        // The window runs from the host's real position, not the clamped one, so that during a
        // pre-roll or a count-in the song's first events are sent once, in the block that holds
        // their sample. While the host keeps playing it carries on where the last block's window
        // ended; after a jump the notes left sounding end first.
        const auto offBy = std::abs (position - windowEnd);
        const auto joins = windowOpen && offBy <= windowJoinTolerance;
        auto origin = samplesAt (position, bpm, sampleRate);

        if (joins && offBy <= windowRoundingTolerance)
            origin = bpm == windowTempo ? windowEndSample : samplesAt (windowEnd, bpm, sampleRate);

        const auto from = joins ? windowEnd : barsAtSample (origin, bpm, sampleRate);
        const auto to = std::max (from, barsAtSample (origin + n, bpm, sampleRate));

        ChordWriter writer (midi, soundingNotes, origin, n, from, to, bpm, sampleRate);

        if (joins || writer.releaseSoundingNotes())
            block.chords->visitEvents (snapshot, from, to, writer);

        windowOpen = true;
        windowEnd = to;
        windowEndSample = origin + n;
        windowTempo = bpm;

        if (const auto triad = findTriad (midi); triad != 0)
            info.chordIndicator.store ((float) triad);
    }
    else
    {
        windowOpen = false;

        // SEND is one switch for every instance, and only the window that turned it off asks its
        // own instance for All Notes Off: each loop ends what it left sounding when it sees it off.
        if (! block.sendMidi)
            releaseSoundingNotes (midi, n);
    }

    if (info.allNotesOff.exchange (false))
    {
        const juce::uint8 allNotesOff[] { 0xb0, 0x7b, 0x00 };
        midi.ensureSize ((size_t) midi.data.size() + 16);
        midi.addEvent (allNotesOff, 3, 0);

        // It ends the notes of channel 1 that sound at sample 0; the chord notes switched on
        // later in the block sound on.
        soundingNotes[0].reset();

        if (windowOpen)
            for (const auto meta : midi)
                if (meta.samplePosition > 0 && (meta.data[0] & 0x0f) == 0)
                    noteSent (soundingNotes, meta.data, meta.numBytes);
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

    // Channels beyond the gains made by prepare() are not ramped: an input passes as it came, an
    // output without an input stays cleared.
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
