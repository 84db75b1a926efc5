#include "ExportFiles.h"

#include <model/BuildingLevels.h>
#include <model/Vocabulary.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>
#include <utility>

namespace Exports
{
    namespace
    {
        bool isSafeFileNameCharacter (juce::juce_wchar c) noexcept
        {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || c == ' ' || c == '-' || c == '_' || c == '(' || c == ')' || c == '$';
        }

        /** Lets the writer fill a temporary file beside the target and moves it over the target only
            when the writer succeeded; on failure the temporary file goes and the target is untouched.
            Not Platform::replaceFileThroughTemporary: its flush forces the file to disk, which stalls the
            window for a file the host reads at once, and the WAV writer must own its stream. A
            temporary file left by a crash has the export's extension, so the next clean-up takes it. */
        template <typename Writer>
        juce::Result writeThroughTemporaryFile (const juce::File& target, Writer&& writer)
        {
            if (target == juce::File())
                return juce::Result::fail ("No file to write");

            if (! target.getParentDirectory().createDirectory())
                return juce::Result::fail ("Cannot create the folder of " + target.getFullPathName());

            const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
            const auto written = writer (temporary.getFile());

            if (written.failed())
                return written;

            if (! temporary.getFile().existsAsFile() || ! temporary.overwriteTargetFileWithTemporary())
                return juce::Result::fail ("Cannot move the written file to " + target.getFullPathName());

            return juce::Result::ok();
        }

        Result exportMidi (const juce::File& folder, const EventSource& eventsInBars, const juce::String& name)
        {
            Result result;
            const auto target = getExportFile (folder, name, ".mid");

            if (target == juce::File())
            {
                result.status = juce::Result::fail ("No folder to export into");
                return result;
            }

            result.status = writeMidiFile (target, eventsInBars, target.getFileNameWithoutExtension());

            if (result.status.wasOk())
                result.file = target;

            return result;
        }

        void writeVariableLengthInt (juce::OutputStream& out, juce::uint32 value)
        {
            auto buffer = value & 0x7f;

            while ((value >>= 7) != 0)
            {
                buffer <<= 8;
                buffer |= (value & 0x7f) | 0x80;
            }

            for (;;)
            {
                out.writeByte ((char) buffer);

                if ((buffer & 0x80) == 0)
                    break;

                buffer >>= 8;
            }
        }

        /** The events of one track as juce::MidiFile::writeTrack writes them: delta times in whole
            ticks, the status byte left out where it repeats a channel message's, and the end of the
            track. The name goes in after the events at tick 0. */
        class TrackWriter
        {
        public:
            TrackWriter (juce::OutputStream& stream, const juce::String& trackName)
                : out (stream), name (juce::MidiMessage::textMetaEvent (3, trackName))
            {
            }

            void add (const juce::MidiMessage& message, double bars)
            {
                const auto ticks = bars * (double) ticksPerBar;

                if (! namedYet && ticks > 0.0)
                    addName();

                write (message, ticks);
            }

            void finish()
            {
                if (! namedYet)
                    addName();

                out.writeByte (0);
                const auto end = juce::MidiMessage::endOfTrack();
                out.write (end.getRawData(), (size_t) end.getRawDataSize());
            }

        private:
            void addName()
            {
                namedYet = true;
                write (name, 0.0);
            }

            void write (const juce::MidiMessage& message, double ticks)
            {
                const auto tick = juce::roundToInt (ticks);
                writeVariableLengthInt (out, (juce::uint32) juce::jmax (0, tick - lastTick));
                lastTick = tick;

                const auto* data = message.getRawData();
                auto size = message.getRawDataSize();
                const auto status = data[0];

                if (status == lastStatus && (status & 0xf0) != 0xf0 && size > 1 && written > 0)
                {
                    ++data;
                    --size;
                }

                out.write (data, (size_t) size);
                lastStatus = status;
                ++written;
            }

            juce::OutputStream& out;
            const juce::MidiMessage name;
            bool namedYet = false;
            int lastTick = 0;
            juce::uint8 lastStatus = 0;
            juce::int64 written = 0;
        };
    }

    //==============================================================================
    juce::String makeTimeText (juce::Time time)
    {
        return time.toString (true, true, true, false).replace (":", "-");
    }

    juce::String makeSafeFileStem (const juce::String& text, int maxLength)
    {
        juce::String stem;
        int length = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty() && length < maxLength;)
        {
            const auto c = p.getAndAdvance();

            // Leading spaces would use up the length only to be trimmed.
            if (isSafeFileNameCharacter (c) && ! (c == ' ' && length == 0))
            {
                stem += c;
                ++length;
            }
        }

        return stem.trimEnd();
    }

    juce::String makeChordProgressionName (const juce::String& arrangementName, juce::Time time)
    {
        return makeSafeFileStem (arrangementName, maxNameLength) + " Chord Progression - " + makeTimeText (time);
    }

    juce::String makeGuideTrackName (juce::Time time)
    {
        return productName + " Guide Track - " + makeTimeText (time);
    }

    juce::File getExportFile (const juce::File& folder, const juce::String& name, const juce::String& extension)
    {
        jassert (extension.startsWithChar ('.') && makeSafeFileStem (extension.substring (1)) == extension.substring (1));

        if (folder == juce::File())
            return {};

        const auto stem = makeSafeFileStem (name);

        if (stem.isEmpty())
            return {};

        const auto file = folder.getChildFile (stem + extension);

        if (file.getParentDirectory() != folder)
            return {};

        return file;
    }

    //==============================================================================
    juce::Result writeMidiFile (const juce::File& target, const EventSource& eventsInBars, const juce::String& trackName)
    {
        return writeThroughTemporaryFile (target, [&eventsInBars, &trackName] (const juce::File& temporary)
        {
            // Not juce::MidiFile: it holds every event twice over, gigabytes for the guide track of
            // the longest keys. The track's length is written once the track is.
            juce::FileOutputStream stream (temporary, 65536);

            if (stream.failedToOpen())
                return juce::Result::fail ("Cannot open " + temporary.getFullPathName());

            constexpr juce::int64 trackLengthAt = 18, trackStart = 22;

            stream.write ("MThd", 4);
            stream.writeIntBigEndian (6);
            stream.writeShortBigEndian (1);                  // format 1
            stream.writeShortBigEndian (1);                  // one track
            stream.writeShortBigEndian ((short) ticksPerQuarter);
            stream.write ("MTrk", 4);
            stream.writeIntBigEndian (0);

            TrackWriter track (stream, trackName);
            eventsInBars ([&track] (const juce::MidiMessage& message, double bars) { track.add (message, bars); });
            track.finish();

            const auto trackBytes = stream.getPosition() - trackStart;

            if (trackBytes > std::numeric_limits<juce::int32>::max()
                || ! stream.setPosition (trackLengthAt)
                || ! stream.writeIntBigEndian ((int) trackBytes))
                return juce::Result::fail ("Cannot write " + temporary.getFullPathName());

            // Moving writes out the buffer, whose failure shows in the status. Not flush: it would
            // also force the file to disk, which costs the window frames for a file the host reads at once.
            stream.setPosition (trackStart + trackBytes);

            if (stream.getStatus().failed())
                return juce::Result::fail ("Cannot write " + temporary.getFullPathName());

            return juce::Result::ok();
        });
    }

    juce::Result writeWavFile (const juce::File& target, const juce::AudioBuffer<float>& samples, double sampleRate)
    {
        const auto numSamples = samples.getNumSamples();

        if (samples.getNumChannels() < 1 || numSamples <= 0)
            return juce::Result::fail ("No samples to write");

        if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
            return juce::Result::fail ("No sample rate");

        return writeThroughTemporaryFile (target, [&samples, numSamples, sampleRate] (const juce::File& temporary)
        {
            auto stream = std::make_unique<juce::FileOutputStream> (temporary, 32768);

            if (stream->failedToOpen())
                return juce::Result::fail ("Cannot open " + temporary.getFullPathName());

            constexpr juce::int64 minWavHeaderBytes = 44, bytesPerSample = 2;

            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                                  juce::AudioChannelSet::canonicalChannelSet (1),
                                                                                  16, {}, 0));
            if (writer == nullptr)
                return juce::Result::fail ("Cannot write WAV files at this rate");

            stream.release();   // the writer owns it now

            // In chunks: the 16-bit form of the whole track would be a second copy of it in memory.
            const auto* const data = samples.getReadPointer (0);

            for (int start = 0; start < numSamples; start += wavChunkSamples)
            {
                const float* chunk[] { data + start, nullptr };

                if (! writer->writeFromFloatArrays (chunk, 1, juce::jmin (wavChunkSamples, numSamples - start)))
                    return juce::Result::fail ("Cannot write " + temporary.getFullPathName());
            }

            // Closing writes the header and the last buffered samples; a short file shows that they failed.
            writer.reset();

            if (temporary.getSize() < minWavHeaderBytes + bytesPerSample * (juce::int64) numSamples)
                return juce::Result::fail ("Cannot finish " + temporary.getFullPathName());

            return juce::Result::ok();
        });
    }

    std::unique_ptr<MidiTrack> makeGuideMidiTrack (const Arrangement::Snapshot& snapshot, bool outline)
    {
        constexpr double step = 0.25;
        constexpr int mostNotes = 127;   // a level of 1

        // The longest part, all at the highest level, fits a rebuilt row whole: no cluster is cut.
        static_assert ((int) (barLengths.back() / step - 1) * mostNotes * 2 <= MidiBlock::maxEvents);

        auto track = std::make_unique<MidiTrack>();
        track->reset();

        for (int type = 0; type < BlockType::count; ++type)
        {
            const auto bars = (double) getBarLength (type < (int) snapshot.lengths.size() ? snapshot.lengths[(size_t) type] : 0);
            const auto startLevel = getBuildingStartHeight (type);
            const auto endLevel = getBuildingEndHeight (type);

            MidiBlock::ChordList chords;

            for (double f = 0.0; f < bars; f += step)
            {
                auto chord = MidiChord::create();
                chord->pos.exchange (f);
                chord->length.exchange (step);

                const auto r = (float) (f / bars);
                const auto count = juce::jmin ((int) (((1.0f - r) * startLevel + endLevel * r) * (float) mostNotes), MidiChord::numNotes);
                const auto full = ! outline || chords.empty();

                for (int note = full ? 0 : count - 1; note < count; ++note)
                    chord->notes[(size_t) note].exchange (true);

                chord->dirty.exchange (true);
                chords.push_back (std::move (chord));
            }

            // The part's last quarter bar stays silent.
            if (! chords.empty())
                chords.pop_back();

            auto& row = track->rows[(size_t) type];
            row.setChords (chords);
            row.loop.exchange (false);
            row.dirty.exchange (true);
        }

        return track;
    }

    //==============================================================================
    Result exportChordProgression (const juce::File& folder, MidiTrack& track, const Arrangement& arrangement,
                                   juce::Time time)
    {
        const auto snapshot = arrangement.getSnapshot();
        return exportMidi (folder, [&] (const EventVisitor& visit) { track.visitSequence (snapshot, visit); },
                           makeChordProgressionName (arrangement.getName(), time));
    }

    Result exportGuideTrackMidi (const juce::File& folder, const Arrangement& arrangement, bool outline, juce::Time time)
    {
        const auto snapshot = arrangement.getSnapshot();
        const auto track = makeGuideMidiTrack (snapshot, outline);
        return exportMidi (folder, [&] (const EventVisitor& visit) { track->visitSequence (snapshot, visit); },
                           makeGuideTrackName (time));
    }

    Result exportGuideTrackWav (const juce::File& folder, const Arrangement& arrangement, double sampleRate,
                                double tempo, bool half, juce::Time time)
    {
        Result result;
        const auto target = getExportFile (folder, makeGuideTrackName (time), ".wav");

        if (target == juce::File())
        {
            result.status = juce::Result::fail ("No folder to export into");
            return result;
        }

        // The render caps its length; a refused render is an empty buffer and writes nothing.
        result.status = writeWavFile (target, arrangement.renderGuideTrack (sampleRate, tempo, half), sampleRate);

        if (result.status.wasOk())
            result.file = target;

        return result;
    }
}
