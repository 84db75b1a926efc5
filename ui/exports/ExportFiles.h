#pragma once

#include <model/Arrangement.h>
#include <model/MidiTrack.h>

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** The files that the window drags into the host: the chord progression and the guide track (MIDI
    or WAV), written into the product data folder under names that carry the time of the export.

    Plain functions, called on the message thread; none of them touches a window or a live chord
    track. Every file is written to a temporary file beside it and moved into place only once
    complete, so a file under an export's name is always whole and a failed write leaves none. */
namespace Exports
{
    constexpr int ticksPerQuarter = 960;
    constexpr int ticksPerBar = 4 * ticksPerQuarter;
    constexpr int maxNameLength = 64;
    constexpr int maxStemLength = 128;
    constexpr int wavChunkSamples = 65536;

    /** The file an export wrote, or why it wrote none. */
    struct Result
    {
        juce::File file;                                   // juce::File() unless the write succeeded
        juce::Result status { juce::Result::ok() };

        bool wasWritten() const    { return status.wasOk() && file != juce::File(); }
    };

    /** The local time as "5 Dec 2024 3-07-09pm": the framework's 12-hour date and time with seconds,
        every ":" written as "-". */
    juce::String makeTimeText (juce::Time time);

    /** Only characters that are safe in a file name on every system (ASCII letters and digits, space,
        "-", "_", "(", ")" and "$"), trimmed, at most maxLength characters. */
    juce::String makeSafeFileStem (const juce::String& text, int maxLength = maxStemLength);

    /** "<name> Chord Progression - <time>", the name made safe and cut to maxNameLength. */
    juce::String makeChordProgressionName (const juce::String& arrangementName, juce::Time time);

    /** "Zelvano Guide Track - <time>". */
    juce::String makeGuideTrackName (juce::Time time);

    /** The file of that name and extension directly inside the folder; juce::File() when the folder
        is invalid or the name holds nothing safe, so no name can lead out of the folder. */
    juce::File getExportFile (const juce::File& folder, const juce::String& name, const juce::String& extension);

    //==============================================================================
    /** Calls its argument for every event of a track, in time order, with the time in bars. */
    using EventVisitor = std::function<void (const juce::MidiMessage&, double)>;
    using EventSource = std::function<void (const EventVisitor&)>;

    /** Writes the events of the source as a type-1 Standard MIDI File of one track at
        ticksPerQuarter, four quarters to the bar, with the track name as a meta event at tick 0
        after the other events there: the bytes that juce::MidiFile writes for that sequence, written
        as the events come, so that no export holds all of its events at once. */
    juce::Result writeMidiFile (const juce::File& target, const EventSource& eventsInBars,
                                const juce::String& trackName);

    /** Writes the first channel of the buffer as a 16-bit mono WAV file at the sample rate, in chunks
        of wavChunkSamples. An empty buffer or an invalid rate writes nothing and fails. */
    juce::Result writeWavFile (const juce::File& target, const juce::AudioBuffer<float>& samples, double sampleRate);

    /** A private chord track that plays the guide track: every quarter bar of each part a cluster of
        the lowest notes whose size follows the part's level (its top note alone after the first
        cluster when outline is set), the last quarter bar of every part silent. */
    std::unique_ptr<MidiTrack> makeGuideMidiTrack (const Arrangement::Snapshot& snapshot, bool outline);

    //==============================================================================
    /** The track laid along the arrangement; the track's builds wait for its locks, so pass a
        private copy of a chord track that the audio thread reads. */
    Result exportChordProgression (const juce::File& folder, MidiTrack& track, const Arrangement& arrangement,
                                   juce::Time time);

    Result exportGuideTrackMidi (const juce::File& folder, const Arrangement& arrangement, bool outline,
                                 juce::Time time);

    /** The arrangement's guide-track render at the rate and tempo; half selects the half range.
        Fails, writing nothing, when the render is refused as too long. */
    Result exportGuideTrackWav (const juce::File& folder, const Arrangement& arrangement, double sampleRate,
                                double tempo, bool half, juce::Time time);
}
