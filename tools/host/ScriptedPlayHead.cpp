/*
 * Holds a scripted transport that tests or demos set, moves it on block by block, and reports it
 * to the plug-in as a JUCE position. setTransport records the new position as an anchor and zeroes
 * the samples counted since then. The host then calls advance after each block and getPosition
 * from processBlock. Every method takes the one spin lock, so a reader always sees a whole
 * transport.
 */
#include "ScriptedPlayHead.h"

Transport Transport::playingAt (double bpm, double ppqPosition)
{
    Transport t;
    t.bpm = bpm;
    t.ppqPosition = ppqPosition;
    t.playing = true;
    return t;
}

Transport Transport::stoppedAt (double bpm, double ppqPosition)
{
    // Built from playingAt so both factories set tempo and position the same way; only the playing
    // flag differs.
    auto t = playingAt (bpm, ppqPosition);
    t.playing = false;
    return t;
}

Transport Transport::reportingNothing()
{
    Transport t;
    // Tempo and position are cleared as well, so a copy that later switches reportsPosition back
    // on still reports neither.
    t.reportsPosition = false;
    t.bpm.reset();
    t.ppqPosition.reset();
    return t;
}

void ScriptedPlayHead::setTransport (const Transport& newTransport)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    transport = newTransport;
    // The timeline in samples is not reset here: it keeps counting across transport changes, while
    // quarters restart from this anchor.
    anchorPpq = newTransport.ppqPosition;
    samplesSinceSet = 0;
}

Transport ScriptedPlayHead::getTransport() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return transport;
}

juce::int64 ScriptedPlayHead::getTimeInSamples() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return timeInSamples;
}

void ScriptedPlayHead::advance (int numSamples, double sampleRate)
{
    const juce::SpinLock::ScopedLockType sl (lock);

    // A stopped transport moves neither the sample timeline nor the position in quarters.
    if (! transport.playing)
        return;

    // Example: at 120 bpm and 48000 Hz, 24000 samples after the anchor give 24000 / 48000 * 120 /
    // 60 = 1 quarter past it.
    timeInSamples += numSamples;
    samplesSinceSet += numSamples;

    // Measured from where the script set it, so long runs do not drift off the sample grid.
    if (anchorPpq.has_value() && transport.bpm.has_value() && sampleRate > 0.0)
        transport.ppqPosition = *anchorPpq + (double) samplesSinceSet / sampleRate * *transport.bpm / 60.0;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> ScriptedPlayHead::getPosition() const
{
    const juce::SpinLock::ScopedLockType sl (lock);

    // An empty Optional tells the plug-in there is no position at all.
    if (! transport.reportsPosition)
        return {};

    PositionInfo info;
    info.setTimeInSamples (timeInSamples);
    info.setIsPlaying (transport.playing);

    if (transport.bpm.has_value())
        info.setBpm (*transport.bpm);

    if (transport.ppqPosition.has_value())
        info.setPpqPosition (*transport.ppqPosition);

    if (transport.timeSignature.has_value())
        info.setTimeSignature (*transport.timeSignature);

    return info;
}
