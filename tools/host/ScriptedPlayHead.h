#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** What the host's transport reports to the plug-in for the next blocks. */
struct Transport
{
    /** False: the play head answers with no position at all, as a host without a transport does. */
    bool reportsPosition = true;

    /** Each value is reported only when set. */
    std::optional<double> bpm = 120.0;
    std::optional<double> ppqPosition = 0.0;
    std::optional<juce::AudioPlayHead::TimeSignature> timeSignature;
    bool playing = false;

    static Transport playingAt (double bpm, double ppqPosition);
    static Transport stoppedAt (double bpm, double ppqPosition);
    static Transport reportingNothing();
};

/** A play head driven by a script: the test or the demo sets the transport, the host moves it on
    after every block. The host reads it inside processBlock; the lock keeps a transport set from
    another thread whole, although here the script and the blocks share one thread. */
class ScriptedPlayHead : public juce::AudioPlayHead
{
public:
    void setTransport (const Transport& newTransport);
    Transport getTransport() const;

    /** Samples since the start of the timeline; the host must always report it. */
    juce::int64 getTimeInSamples() const;

    /** Moves the timeline on by a block; a playing transport also moves its position in quarters. */
    void advance (int numSamples, double sampleRate);

    juce::Optional<PositionInfo> getPosition() const override;

private:
    mutable juce::SpinLock lock;
    Transport transport;
    std::optional<double> anchorPpq;
    juce::int64 samplesSinceSet = 0;
    juce::int64 timeInSamples = 0;
};
