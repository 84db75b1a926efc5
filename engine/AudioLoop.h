#pragma once

#include "DawInfo.h"
#include "../model/Arrangement.h"
#include "../model/MuteMask.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <bitset>
#include <vector>

/** The work of one audio block on plain inputs: host values, mute decision and gain ramps,
    chord MIDI, All Notes Off, meters and the published play values.

    Audio thread only, apart from prepare(), which the host calls while no block runs.
    After prepare() and the first blocks it allocates nothing and never waits. */
class AudioLoop
{
public:
    /** Where the chord events come from; called on the audio thread, must not wait or allocate. */
    struct ChordSource
    {
        virtual ~ChordSource() = default;

        /** Takes each chord event in time order. */
        struct Visitor
        {
            virtual ~Visitor() = default;

            /** An event at a time in bars from the arrangement's start; false stops the visit. */
            virtual bool visit (const juce::MidiMessage& message, double bars) noexcept = 0;
        };

        /** Visits the events of the chord track laid along the snapshot whose time lies in
            [fromBars, toBars), in time order, until the visitor returns false. */
        virtual void visitEvents (const Arrangement::Snapshot&, double fromBars, double toBars, Visitor&) noexcept = 0;
    };

    /** What one block reads besides the buffers. */
    struct Block
    {
        const Arrangement::Snapshot& arrangement;
        const MuteMask& wholeMute;                                   // as stored, not yet fitted
        const std::array<MuteMask, BlockType::count>& partMutes;     // as stored
        const juce::Optional<juce::AudioPlayHead::PositionInfo>& host;
        bool sendMidi;
        double beatResolution;                                       // grid in bars
        int numInputChannels;
        double sampleRate;                                           // 0 before the host has set one
        ChordSource* chords;
    };

    /** Gains at 1 for nothing yet, decay factors for the start sample rate. */
    AudioLoop();

    /** One 5 ms ramp per output channel, the decay factors and room for the chord events; the
        next chord window starts afresh at the host's position. */
    void prepare (double sampleRate, int numOutputChannels);

    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, const Block& block, DawInfo& info) noexcept;

    int getNumGains() const noexcept                       { return (int) gains.size(); }
    const juce::SmoothedValue<float>& getGain (int channel) const noexcept   { return gains[(size_t) channel]; }

    /** Bytes the loop makes room for in the host's MIDI buffer. A buffer that the host reuses
        grows once, in the first block that writes to it, and never again. */
    static constexpr int midiBufferBytes = 8192;

    /** Bytes of chord events one block sends at most (each event takes 9): several hundred notes,
        far beyond what the chord window can stack at one instant. The rest of a block's events are
        dropped, so a damaged chord track cannot make a block's work grow. */
    static constexpr int maxChordBytesPerBlock = midiBufferBytes - 64;

    /** Notes per MIDI channel that the loop switched on and has not yet switched off. */
    using SoundingNotes = std::array<std::bitset<128>, 16>;

private:
    void setDecayFactors (double sampleRate) noexcept;

    /** Note-offs at the block's first sample for the notes the chords left sounding. */
    void releaseSoundingNotes (juce::MidiBuffer& midi, int numSamples) noexcept;

    float chordDecay = 0.0f, levelFall = 0.0f, levelRise = 0.0f;

    // The factors over a whole block, kept for the block size they were computed for.
    int factorsBlockSize = -1;
    float chordFactor = 1.0f, fallFactor = 1.0f, riseFactor = 1.0f;
    std::vector<juce::SmoothedValue<float>> gains;

    // The chord window of the previous block, while the host plays with sending on: a block that
    // joins it starts where it ended, so every event is sent once however the host rounds.
    bool windowOpen = false;
    double windowEnd = 0.0;               // bars
    juce::int64 windowEndSample = 0;      // the same point in whole samples at windowTempo
    double windowTempo = 0.0;
    SoundingNotes soundingNotes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioLoop)
};
