/*
 * Tests the export file writers directly, without a drag: names built from a fixed local time, the
 * filtering of arrangement names into file stems, the note layout and exact bytes of
 * chord-progression and guide-track MIDI files, and the samples of guide-track WAV files. They
 * also test that a same-named export replaces the earlier file and that failed exports leave
 * nothing behind. Each ExportFilesTest writes into a subfolder of its own temporary folder. The
 * helpers read a written MIDI file back into its first track, and the tests compare that track
 * with values traced by hand or with what JUCE writes for the same sequence.
 */
#include "TestSupport.h"
#include "model/ChordTestSupport.h"

#include <model/BuildingLevels.h>
#include <model/DefaultArrangements.h>
#include <model/FactoryPresets.h>
#include <ui/exports/ExportFiles.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>
#include <set>

namespace
{
    const juce::Time teaTime (2024, 11, 5, 15, 7, 9, 0, true);   // 5 Dec 2024, 3:07:09pm local time

    // One length value for every block type, in the form the Arrangement constructor takes.
    std::vector<int> allLengths (int length)
    {
        return std::vector<int> ((size_t) BlockType::count, length);
    }

    // The parts of a read-back MIDI file the tests check; parsed is false if the file could not be
    // opened or parsed.
    struct ReadMidi
    {
        bool parsed = false;
        int fileType = -1;
        int ticksPerQuarter = 0;
        int numTracks = 0;
        juce::MidiMessageSequence track;
    };

    ReadMidi readMidi (const juce::File& file)
    {
        ReadMidi result;
        juce::FileInputStream stream (file);
        juce::MidiFile midi;

        // The true argument is JUCE's create-matching-note-offs flag, and fileType receives the
        // format type stored in the header.
        result.parsed = stream.openedOk() && midi.readFrom (stream, true, &result.fileType);
        // A positive time format is the number of ticks per quarter note.
        result.ticksPerQuarter = midi.getTimeFormat();
        result.numTracks = midi.getNumTracks();

        // Only the first track is copied; the tests expect exports to hold a single track.
        if (result.numTracks > 0)
            result.track = *midi.getTrack (0);

        return result;
    }

    /** Note numbers of the note-ons at each tick. */
    std::map<int, std::vector<int>> noteOnsByTick (const juce::MidiMessageSequence& track)
    {
        // Time stamps are rounded to whole ticks so the notes of one cluster group under one key,
        // in file order.
        std::map<int, std::vector<int>> notes;

        for (const auto* holder : track)
            if (holder->message.isNoteOn())
                notes[juce::roundToInt (holder->message.getTimeStamp())].push_back (holder->message.getNoteNumber());

        return notes;
    }

    /** The note events of a track read from a file, times in ticks. */
    std::vector<zelvano::test::NoteEvent> noteEventsOf (const juce::MidiMessageSequence& track)
    {
        // Keeps note-ons and note-offs in file order, the form that findUnpairedNote checks for
        // notes left open or closed twice.
        std::vector<zelvano::test::NoteEvent> notes;

        for (const auto* holder : track)
            if (holder->message.isNoteOnOrOff())
                notes.push_back ({ holder->message.getTimeStamp(), holder->message.isNoteOn(), holder->message.getNoteNumber() });

        return notes;
    }

    juce::Array<juce::File> exportFilesIn (const juce::File& folder)
    {
        // Lists every file, not only exports and without following links, so a leftover temporary
        // file shows up as an extra count.
        return folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no);
    }

    class ExportFilesTest : public ::testing::Test
    {
    protected:
        // Export target inside the temporary folder, so every file a test writes is removed with
        // it.
        juce::File folder() const    { return temporary.folder.getChildFile ("Zelvano"); }

        zelvano::test::ScopedTemporaryFolder temporary;
    };
}

TEST (ExportNames, TimeTextIsTheTwelveHourClockWithDashes)
{
    struct Case { int hours, minutes, seconds; const char* expected; };

    // Hour 0 reads 12am and hour 12 reads 12pm; hours are not padded but minutes and seconds are,
    // and dashes take the place of colons.
    const Case cases[] {
        { 15, 7, 9, "5 Dec 2024 3-07-09pm" },
        { 13, 0, 0, "5 Dec 2024 1-00-00pm" },
        { 0, 0, 0, "5 Dec 2024 12-00-00am" },
        { 12, 0, 0, "5 Dec 2024 12-00-00pm" },
        { 11, 59, 59, "5 Dec 2024 11-59-59am" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Exports::makeTimeText (juce::Time (2024, 11, 5, c.hours, c.minutes, c.seconds, 0, true)),
                   juce::String (c.expected));

    // Arrangement name, then the fixed words, then the time text.
    EXPECT_EQ (Exports::makeChordProgressionName ("Pop 1", teaTime), "Pop 1 Chord Progression - 5 Dec 2024 3-07-09pm");
    EXPECT_EQ (Exports::makeGuideTrackName (teaTime), "Zelvano Guide Track - 5 Dec 2024 3-07-09pm");
}

TEST (ExportNames, NamesKeepOnlySafeCharactersStayShortAndStayInTheFolder)
{
    const zelvano::test::ScopedTemporaryFolder temporary;
    const auto folder = temporary.folder;

    struct Case { juce::String name; juce::String stem; };

    // Path separators, dots, reserved characters and control characters are dropped, outer spaces
    // are trimmed, non-ASCII letters go, and the length is cut to maxStemLength, while spaces,
    // parentheses, underscores and dollar signs stay.
    const Case cases[] {
        { "Verse (1)", "Verse (1)" },
        { "Song_Name$Zelvano$3kF$", "Song_Name$Zelvano$3kF$" },
        { "../../etc/passwd", "etcpasswd" },
        { "a/b\\c:d*e?f\"g<h>i|j.k", "abcdefghijk" },
        { "  spaced out  ", "spaced out" },
        { "..", "" },
        { "/", "" },
        { juce::String::fromUTF8 ("Caf\xc3\xa9 \xe6\x97\xa5"), "Caf" },
        { juce::String::repeatedString ("x", 500), juce::String::repeatedString ("x", Exports::maxStemLength) },
        { "line\nbreak\ttab", "linebreaktab" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (Exports::makeSafeFileStem (c.name), c.stem) << c.name;

        const auto file = Exports::getExportFile (folder, c.name, ".mid");

        // A name that filters to nothing gives no file rather than a file with only an extension.
        if (c.stem.isEmpty())
        {
            EXPECT_EQ (file, juce::File()) << c.name;
        }
        else
        {
            EXPECT_EQ (file.getParentDirectory(), folder) << c.name;
            EXPECT_EQ (file.getFileName(), c.stem + ".mid") << c.name;
        }
    }

    // No folder, no file; a long arrangement name is cut before the fixed words.
    EXPECT_EQ (Exports::getExportFile ({}, "Song", ".mid"), juce::File());
    // The 300 copies of "n/" lose their slashes, leaving 300 n's, which are cut to maxNameLength
    // before the fixed words are added.
    EXPECT_TRUE (Exports::makeChordProgressionName (juce::String::repeatedString ("n/", 300), teaTime)
                     .startsWith (juce::String::repeatedString ("n", Exports::maxNameLength) + " Chord Progression - "));
}

TEST_F (ExportFilesTest, ChordProgressionReadsBackAsOneTrackOfType1At960TicksPerQuarter)
{
    // Verse: one C major triad of 1 bar looping over 2 bars; Chorus: a minor triad cut short by loop off.
    MidiTrack track;
    // reset presumably clears every row, so only the two rows set below hold chords.
    track.reset();

    MidiBlock::ChordList verse;
    verse.push_back (MidiChord::makeTriad ("C", true, 0.0, 1.0));
    track.rows[(size_t) BlockType::Verse].setChords (verse);

    MidiBlock::ChordList chorus;
    chorus.push_back (MidiChord::makeTriad ("A", false, 0.0, 0.5));
    track.rows[(size_t) BlockType::Chorus].setChords (chorus);
    // Turns looping off for the Chorus row, so its half-bar chord plays once in a one-bar part.
    track.rows[(size_t) BlockType::Chorus].loop.exchange (false);

    auto lengths = allLengths (Length::One);
    lengths[(size_t) BlockType::Verse] = Length::Two;
    // Verse for 2 bars then Chorus for 1; at 960 ticks a quarter a bar is 3840 ticks, so the
    // Chorus starts at 7680.
    const Arrangement arrangement ("My Song", 0, { BlockType::Verse, BlockType::Chorus }, lengths);

    const auto* publishedBefore = track.published.load();
    const auto result = Exports::exportChordProgression (folder(), track, arrangement, teaTime);

    ASSERT_TRUE (result.wasWritten()) << result.status.getErrorMessage();
    EXPECT_EQ (result.file, folder().getChildFile ("My Song Chord Progression - 5 Dec 2024 3-07-09pm.mid"));
    EXPECT_EQ (exportFilesIn (folder()).size(), 1) << "no temporary file is left behind";

    // The audio thread's buffers are not the export's.
    EXPECT_EQ (track.published.load(), publishedBefore);
    // A fresh track starts with empty buffers, and the export leaves them empty.
    EXPECT_EQ (track.buffers[0].getNumEvents() + track.buffers[1].getNumEvents(), 0);

    const auto midi = readMidi (result.file);
    ASSERT_TRUE (midi.parsed);
    EXPECT_EQ (midi.fileType, 1);
    EXPECT_EQ (midi.ticksPerQuarter, 960);
    ASSERT_EQ (midi.numTracks, 1);

    struct Expected { int tick; bool on; int note; };
    const Expected expected[] {
        { 0, true, 60 }, { 0, true, 64 }, { 0, true, 67 },
        { 3836, false, 60 }, { 3836, false, 64 }, { 3836, false, 67 },   // 1/1024 bar = 3.75 ticks early
        { 3840, true, 60 }, { 3840, true, 64 }, { 3840, true, 67 },
        { 7676, false, 60 }, { 7676, false, 64 }, { 7676, false, 67 },   // once, though the row ends there too
        { 7680, true, 69 }, { 7680, true, 72 }, { 7680, true, 76 },
        { 9596, false, 69 }, { 9596, false, 72 }, { 9596, false, 76 },
    };

    int nextNote = 0;
    bool sawName = false;

    // Walks the events in file order, so the position of the name among the notes is checked as
    // well as the notes themselves.
    for (const auto* holder : midi.track)
    {
        const auto& message = holder->message;
        const auto tick = juce::roundToInt (message.getTimeStamp());

        if (message.isTrackNameEvent())
        {
            EXPECT_EQ (message.getTextFromTextMetaEvent(), "My Song Chord Progression - 5 Dec 2024 3-07-09pm");
            EXPECT_EQ (tick, 0);
            EXPECT_EQ (nextNote, 3) << "the name follows the note-ons at tick 0";
            sawName = true;
            continue;
        }

        // End-of-track and other non-note events are not part of the expected list.
        if (message.isEndOfTrackMetaEvent() || ! (message.isNoteOn() || message.isNoteOff()))
            continue;

        ASSERT_LT (nextNote, (int) std::size (expected));
        const auto& e = expected[nextNote++];
        EXPECT_EQ (tick, e.tick);
        EXPECT_EQ (message.isNoteOn(), e.on) << tick;
        EXPECT_EQ (message.getNoteNumber(), e.note) << tick;
        // JUCE numbers channels from 1, so every note is on the first channel.
        EXPECT_EQ (message.getChannel(), 1);

        if (e.on)
        {
            EXPECT_EQ (message.getVelocity(), 64);
        }
    }

    // Every expected note was seen and no extra note came after them.
    EXPECT_EQ (nextNote, (int) std::size (expected));
    EXPECT_TRUE (sawName);
}

TEST_F (ExportFilesTest, MidiFilesHoldTheBytesThatJuceWritesForTheSequence)
{
    const auto& arrangement = getDefaultArrangement();
    const auto snapshot = arrangement.getSnapshot();
    // A reset track with no chords, for the case whose file holds only the name event.
    MidiTrack empty;
    empty.reset();

    struct Case
    {
        const char* what;
        std::function<Exports::Result()> run;
        std::function<std::unique_ptr<MidiTrack>()> makeTrack;
    };

    // The first case exports a default-constructed track and the second a reset copy; makeTrack
    // builds the same track again for the expected bytes.
    const Case cases[] {
        { "chords", [&] { MidiTrack track; return Exports::exportChordProgression (folder(), track, arrangement, teaTime); },
          [] { return std::make_unique<MidiTrack>(); } },
        { "no chords", [&] { MidiTrack track (empty); return Exports::exportChordProgression (folder(), track, arrangement, teaTime); },
          [&] { return std::make_unique<MidiTrack> (empty); } },
        { "guide, filled", [&] { return Exports::exportGuideTrackMidi (folder(), arrangement, false, teaTime); },
          [&] { return Exports::makeGuideMidiTrack (snapshot, false); } },
        { "guide, outline", [&] { return Exports::exportGuideTrackMidi (folder(), arrangement, true, teaTime); },
          [&] { return Exports::makeGuideMidiTrack (snapshot, true); } },
    };

    for (const auto& c : cases)
    {
        const auto result = c.run();
        ASSERT_TRUE (result.wasWritten()) << c.what;

        // The sequence times are in bars, so scaling by ticksPerBar gives the file's ticks.
        auto sequence = c.makeTrack()->buildSequenceCopy (snapshot);

        for (auto* holder : sequence)
            holder->message.setTimeStamp (holder->message.getTimeStamp() * Exports::ticksPerBar);

        // Type 3 is the track-name meta event; adding it at 0 after the notes puts it behind the
        // note-ons at tick 0, as the chord-progression test expects.
        sequence.addEvent (juce::MidiMessage::textMetaEvent (3, result.file.getFileNameWithoutExtension()), 0.0);

        juce::MidiFile file;
        file.setTicksPerQuarterNote (Exports::ticksPerQuarter);
        file.addTrack (sequence);
        juce::MemoryOutputStream expected;
        // Written as format type 1, the type the exports are read back as.
        ASSERT_TRUE (file.writeTo (expected, 1));

        juce::MemoryBlock written;
        ASSERT_TRUE (result.file.loadFileAsData (written));
        EXPECT_TRUE (written == expected.getMemoryBlock()) << c.what << ": " << written.getSize() << " bytes written, "
                                                          << expected.getDataSize() << " expected";
        // Every case writes the same name from teaTime, so the file is removed before the next
        // case runs.
        result.file.deleteFile();
    }
}

TEST_F (ExportFilesTest, GuideTrackMidiPlaysQuarterBarClustersThatFollowEachPartsLevel)
{
    // One bar per part: chords at 0, 1/4 and 1/2 bar, the last quarter silent.
    const Arrangement arrangement ("Guide", 0, { BlockType::Verse, BlockType::Chorus, BlockType::PreChorus, BlockType::Intro },
                                   allLengths (Length::One));

    struct Part { int firstTick; int counts[3]; };
    // Counts are the level times 127, cut down to an integer: for PreChorus the second chord gives
    // (0.75 × 6/7 + 0.25 × 1) × 127 = 113.4, so 113 notes.
    const Part parts[] {
        { 0, { 54, 54, 54 } },                      // Verse 3/7 * 127
        { 3840, { 127, 127, 127 } },                // Chorus
        { 7680, { 108, 113, 117 } },                // PreChorus 6/7 rising towards 1
        { 11520, { 36, 40, 45 } },                  // Intro 2/7 rising towards 3/7
    };

    for (const auto outline : { false, true })
    {
        const auto result = Exports::exportGuideTrackMidi (folder(), arrangement, outline, teaTime);
        ASSERT_TRUE (result.wasWritten()) << result.status.getErrorMessage();
        EXPECT_EQ (result.file.getFileName(), "Zelvano Guide Track - 5 Dec 2024 3-07-09pm.mid");

        const auto midi = readMidi (result.file);
        ASSERT_TRUE (midi.parsed);
        EXPECT_EQ (midi.fileType, 1);
        EXPECT_EQ (midi.ticksPerQuarter, 960);

        const auto notes = noteOnsByTick (midi.track);
        // Four parts with three clusters each, each cluster at its own tick.
        EXPECT_EQ (notes.size(), std::size (parts) * 3) << "outline " << outline;

        for (const auto& part : parts)
        {
            // 2880 is three quarters of a bar, the start of the silent last quarter.
            EXPECT_EQ (notes.count (part.firstTick + 2880), 0u) << "the last quarter bar is silent";

            for (int chord = 0; chord < 3; ++chord)
            {
                const auto tick = part.firstTick + chord * 960;
                const auto count = part.counts[chord];
                std::vector<int> expected;

                // A filled cluster holds notes 0 to count - 1; in outline only the first cluster
                // of a part is full, and later ones hold just their top note, count - 1.
                for (int note = (outline && chord > 0) ? count - 1 : 0; note < count; ++note)
                    expected.push_back (note);

                ASSERT_EQ (notes.count (tick), 1u) << tick;
                EXPECT_EQ (notes.at (tick), expected) << "tick " << tick << ", outline " << outline;
            }
        }

        for (const auto* holder : midi.track)
        {
            if (holder->message.isNoteOn())
            {
                // The reader matched each note-on to its note-off, so a missing pointer means an
                // unpaired note.
                ASSERT_NE (holder->noteOffObject, nullptr);
                EXPECT_EQ (juce::roundToInt (holder->noteOffObject->message.getTimeStamp()),
                           juce::roundToInt (holder->message.getTimeStamp()) + 956);   // a quarter bar less 1/1024 bar
            }
        }

        result.file.deleteFile();
    }
}

TEST_F (ExportFilesTest, GuideTrackMidiIsCompleteForEveryFormAndArrangement)
{
    std::vector<int> everyTypeLongest, manyShort;

    // Block types in turn up to the arrangement's block limit, every part at 32 bars.
    for (int i = 0; i < Arrangement::maxBlocks; ++i)
        everyTypeLongest.push_back (i % BlockType::count);

    // As many one-bar parts as a share key can hold, stepping through the types three at a time.
    for (int i = 0; i < ShareKey::maxBlocks; ++i)
        manyShort.push_back ((i * 3) % BlockType::count);

    const Arrangement longest ("Longest", 0, everyTypeLongest, allLengths (Length::Thirtytwo));
    const Arrangement shortParts ("Short", 0, manyShort, allLengths (Length::One));
    const Arrangement* arrangements[] { &getDefaultArrangement(), &longest, &shortParts };

    for (const auto* arrangement : arrangements)
    {
        // What the building levels give: a cluster every quarter bar but the last of each part.
        const auto snapshot = arrangement->getSnapshot();
        std::set<int> clusters;
        int filledNotes = 0, outlineNotes = 0;

        for (int block = 0, start = 0; block < (int) snapshot.blocks.size(); start += snapshot.getBlockBars (block++))
        {
            const auto type = snapshot.blocks[(size_t) block];
            const auto bars = snapshot.getBlockBars (block);

            // bars * 4 - 1 quarters: each part leaves its last quarter bar silent.
            for (int quarter = 0; quarter < bars * 4 - 1; ++quarter)
            {
                const auto r = (float) (quarter * 0.25 / bars);
                // Same level blend as the MIDI test: the fraction r of the way through the part
                // mixes the start and end heights, and the result is cut down after scaling by
                // 127.
                const auto count = (int) (((1.0f - r) * getBuildingStartHeight (type) + getBuildingEndHeight (type) * r) * 127.0f);
                clusters.insert (start * 3840 + quarter * 960);
                filledNotes += count;
                // Outline keeps the full first cluster of each part and one note for each later
                // cluster.
                outlineNotes += quarter == 0 ? count : 1;
            }
        }

        const auto endTick = snapshot.getTotalBars() * 3840;

        for (const auto outline : { false, true })
        {
            SCOPED_TRACE (arrangement->getName() + (outline ? ", outline" : ", filled"));
            const auto result = Exports::exportGuideTrackMidi (folder(), *arrangement, outline, teaTime);
            ASSERT_TRUE (result.wasWritten()) << result.status.getErrorMessage();

            const auto midi = readMidi (result.file);
            ASSERT_TRUE (midi.parsed);
            const auto notes = noteEventsOf (midi.track);

            std::set<int> onTicks;
            int noteOns = 0;

            for (const auto& e : notes)
            {
                if (e.on)
                {
                    onTicks.insert (juce::roundToInt (e.time));
                    ++noteOns;
                }
            }

            EXPECT_EQ (onTicks, clusters);
            EXPECT_EQ (noteOns, outline ? outlineNotes : filledNotes);
            EXPECT_EQ (zelvano::test::findUnpairedNote (notes), "");
            // No event runs past the end of the last bar.
            EXPECT_LE (midi.track.getEndTime(), (double) endTick);
            result.file.deleteFile();
        }

        if (arrangement == &getDefaultArrangement())
        {
            EXPECT_EQ (clusters.size(), 403u);
        }
    }
}

TEST_F (ExportFilesTest, ChordFilesEndEveryNoteOnce)
{
    // The default chord track along the Default arrangement and every factory preset.
    std::vector<const Arrangement*> arrangements { &getDefaultArrangement() };

    for (const auto& preset : getFactoryPresets())
        arrangements.push_back (&preset);

    // A default-constructed track holding the default chords; each arrangement exports a fresh
    // copy of it.
    const MidiTrack defaults;

    for (const auto* arrangement : arrangements)
    {
        MidiTrack track (defaults);
        const auto result = Exports::exportChordProgression (folder(), track, *arrangement, teaTime);
        ASSERT_TRUE (result.wasWritten()) << arrangement->getName();

        const auto midi = readMidi (result.file);
        ASSERT_TRUE (midi.parsed) << arrangement->getName();
        const auto notes = noteEventsOf (midi.track);
        EXPECT_FALSE (notes.empty()) << arrangement->getName();
        EXPECT_EQ (zelvano::test::findUnpairedNote (notes), "") << arrangement->getName();
        result.file.deleteFile();
    }
}

TEST_F (ExportFilesTest, GuideTrackWavReadsBackAs16BitMonoAtTheGivenRate)
{
    // 96000 samples: more than one chunk.
    const Arrangement arrangement ("Wav", 0, { BlockType::Verse, BlockType::PreChorus }, allLengths (Length::One));

    for (const auto half : { true, false })
    {
        const auto result = Exports::exportGuideTrackWav (folder(), arrangement, 48000.0, 240.0, half, teaTime);
        ASSERT_TRUE (result.wasWritten()) << result.status.getErrorMessage();
        EXPECT_EQ (result.file.getFileName(), "Zelvano Guide Track - 5 Dec 2024 3-07-09pm.wav");
        EXPECT_EQ (exportFilesIn (folder()).size(), 1);

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (result.file), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->numChannels, 1u);
        EXPECT_EQ (reader->bitsPerSample, 16u);
        EXPECT_EQ (reader->sampleRate, 48000.0);

        const auto rendered = arrangement.renderGuideTrack (48000.0, 240.0, half);
        ASSERT_EQ (reader->lengthInSamples, (juce::int64) rendered.getNumSamples());
        ASSERT_EQ (rendered.getNumSamples(), 96000);

        juce::AudioBuffer<float> read (1, rendered.getNumSamples());
        ASSERT_TRUE (reader->read (&read, 0, read.getNumSamples(), 0, true, false));

        // Each sample matches the render within the tolerance allowed for 16-bit rounding.
        for (int i = 0; i < read.getNumSamples(); ++i)
            ASSERT_NEAR (read.getSample (0, i), rendered.getSample (0, i), 1.0f / 8192.0f) << "sample " << i;

        // The PreChorus starts at 6/7 in the second half of the file.
        EXPECT_NEAR (read.getSample (0, 48000), half ? 6.0f / 7.0f : 12.0f / 7.0f - 1.0f, 1.0f / 8192.0f);
    }
}

TEST_F (ExportFilesTest, AnExportOfTheSameNameReplacesTheEarlierFileWhole)
{
    const Arrangement small ("Same", 0, { BlockType::Verse }, allLengths (Length::One));
    const Arrangement large ("Same", 0, { BlockType::Chorus, BlockType::Chorus }, allLengths (Length::Four));

    // The larger arrangement is written first under the same name from teaTime, so the smaller
    // write must leave none of its content behind.
    const auto first = Exports::exportGuideTrackMidi (folder(), large, false, teaTime);
    const auto second = Exports::exportGuideTrackMidi (folder(), small, false, teaTime);
    ASSERT_TRUE (first.wasWritten() && second.wasWritten());
    ASSERT_EQ (first.file, second.file);

    const auto midi = readMidi (second.file);
    ASSERT_TRUE (midi.parsed);
    // One Verse bar gives three clusters; any tick from the larger file would add more.
    EXPECT_EQ (noteOnsByTick (midi.track).size(), 3u) << "only the small arrangement's chords";
    EXPECT_EQ (exportFilesIn (folder()).size(), 1);
}

TEST_F (ExportFilesTest, FailedExportsLeaveNoFile)
{
    const Arrangement verse ("Verse", 0, { BlockType::Verse }, allLengths (Length::One));

    // Thirty-two blocks of 32 bars at 12 beats per minute and 192 kHz: far beyond the render's cap.
    const Arrangement longest ("Longest", 0, std::vector<int> ((size_t) Arrangement::maxBlocks, BlockType::Chorus),
                               allLengths (Length::Thirtytwo));

    // A plain file used as the target folder, to check that a failed export leaves its contents
    // alone.
    const auto notAFolder = temporary.folder.getChildFile ("plain file");
    ASSERT_TRUE (notAFolder.replaceWithText ("user data"));

    struct Case { const char* what; std::function<Exports::Result()> run; };

    MidiTrack track;
    // Each case fails before writing: no folder, a file where the folder should be, a render that
    // refuses its length, or a zero sample rate.
    const Case cases[] {
        { "no folder, chords", [&] { return Exports::exportChordProgression ({}, track, verse, teaTime); } },
        { "no folder, guide MIDI", [&] { return Exports::exportGuideTrackMidi ({}, verse, false, teaTime); } },
        { "no folder, guide WAV", [&] { return Exports::exportGuideTrackWav ({}, verse, 48000.0, 120.0, false, teaTime); } },
        { "folder is a file", [&] { return Exports::exportGuideTrackMidi (notAFolder, verse, true, teaTime); } },
        { "folder is a file, WAV", [&] { return Exports::exportGuideTrackWav (notAFolder, verse, 48000.0, 120.0, true, teaTime); } },
        { "render refused", [&] { return Exports::exportGuideTrackWav (folder(), longest, 192000.0, 12.0, false, teaTime); } },
        { "no sample rate", [&] { return Exports::exportGuideTrackWav (folder(), verse, 0.0, 120.0, false, teaTime); } },
    };

    for (const auto& c : cases)
    {
        const auto result = c.run();
        EXPECT_FALSE (result.wasWritten()) << c.what;
        EXPECT_TRUE (result.status.failed()) << c.what;
        // A failed result also names no file.
        EXPECT_EQ (result.file, juce::File()) << c.what;
    }

    // Nothing was left in the export folder by any case.
    EXPECT_TRUE (exportFilesIn (folder()).isEmpty());
    EXPECT_EQ (notAFolder.loadFileAsString(), "user data");
}
