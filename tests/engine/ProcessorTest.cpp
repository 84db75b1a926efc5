/*
 * Tests the audio processor: its host-facing basics, how prepareToPlay adopts the host tempo, how
 * instances share one GlobalDawInfo, and how processBlock behaves under lock contention,
 * allocation counting and concurrent edits. A settable TestPlayHead feeds positions built by
 * playingAt. processBlock reads them, updates the transport values in dawInfo, and writes chords
 * into the MIDI buffer when sendMidi is on. The later tests cover the state chunk, which holds a
 * four-byte magic, a length, the XML text and a zero byte; saveState captures it and makeChunk
 * builds it by hand. They check restores, the sharing of one parsed chord table by identical
 * chunks, and that malformed chunks leave the state untouched.
 */
#include "AllocationCounter.h"
#include "StateChunkChecks.h"

#include <engine/ZelvanoAudioProcessor.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <thread>
#include <tuple>

namespace
{
    using PositionInfo = juce::AudioPlayHead::PositionInfo;

    // Stands in for the host's play head: getPosition returns whatever info holds, and an empty
    // Optional stands for a host that reports no position. Tests detach it with setPlayHead
    // (nullptr) before the stack object goes away.
    struct TestPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override   { return info; }

        juce::Optional<PositionInfo> info;
    };

    // A playing position given in quarter notes. At 120 bpm and 48000 Hz a quarter lasts 24000
    // samples, which is why callers turn block numbers into quarters as block * blockSize / 24000.
    PositionInfo playingAt (double quarters, double bpm = 120.0)
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (quarters);
        info.setIsPlaying (true);
        return info;
    }

    juce::MemoryBlock saveState (ZelvanoAudioProcessor& processor)
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        return chunk;
    }

    // Builds a chunk by hand: magic, text length, UTF-8 text and a trailing zero byte.
    // lengthAdjustment skews only the length field. An adjustment of minus the text size writes a
    // length of zero, and +1000 claims bytes past the end of the chunk.
    juce::MemoryBlock makeChunk (const juce::String& xml, int lengthAdjustment = 0)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) xml.getNumBytesAsUTF8() + lengthAdjustment);
        out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
        out.writeByte (0);
        return out.getMemoryBlock();
    }
}

//==============================================================================
TEST (Processor, OffersOneNamedProgramAndAnEditor)
{
    ZelvanoAudioProcessor processor;

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_TRUE (processor.hasEditor());
}

TEST (Processor, PrepareToPlayTakesTheHostsTempoWithinLimits)
{
    struct Case
    {
        juce::Optional<double> reported;
        bool hasPlayHead;
        double expected;
    };

    // Each case gives the tempo the host reports, whether a play head is attached, and the tempo
    // expected afterwards. No tempo or no play head falls back to 120. 500 is cut to 360 and 5 is
    // raised to 12. NaN is treated like no tempo.
    const Case cases[] {
        { {},    false, 120.0 },
        { {},    true,  120.0 },
        { 95.0,  true,  95.0 },
        { 500.0, true,  360.0 },
        { 5.0,   true,  12.0 },
        { std::numeric_limits<double>::quiet_NaN(), true, 120.0 },
    };

    for (const auto& c : cases)
    {
        ZelvanoAudioProcessor processor;
        EXPECT_EQ (processor.dawInfo.sampleRate.load(), 44800.0);
        EXPECT_EQ (processor.dawInfo.bpm.load(), 120.0);

        TestPlayHead playHead;
        PositionInfo info;
        info.setBpm (c.reported);
        playHead.info = info;

        if (c.hasPlayHead)
            processor.setPlayHead (&playHead);

        // Stale transport values are set on purpose: prepareToPlay must reset the position to 0
        // and playing to false, whatever was stored before.
        processor.dawInfo.position.store (3.0);
        processor.dawInfo.playing.store (true);
        processor.prepareToPlay (96000.0, 256);

        EXPECT_EQ (processor.dawInfo.bpm.load(), c.expected);
        EXPECT_EQ (processor.dawInfo.sampleRate.load(), 96000.0);
        EXPECT_EQ (processor.dawInfo.position.load(), 0.0);
        EXPECT_FALSE (processor.dawInfo.playing.load());

        processor.setPlayHead (nullptr);
    }
}

TEST (Processor, InstancesShareOneGlobalDawInfoWhileAnyLives)
{
    // Watches the shared info without owning it, so expired() can later show that the last
    // instance released it.
    std::weak_ptr<GlobalDawInfo> shared;

    {
        ZelvanoAudioProcessor first, second;
        ASSERT_EQ (first.dawInfo.global, second.dawInfo.global);
        shared = first.dawInfo.global;

        TestPlayHead playHead;
        playHead.info = playingAt (8.0, 90.0);
        first.setPlayHead (&playHead);
        first.prepareToPlay (48000.0, 64);

        juce::AudioBuffer<float> audio (2, 64);
        juce::MidiBuffer midi;
        // One block from the first instance writes into the info both instances share. 8 quarters
        // show up as position 2.0, just as 20 quarters become 5.0 in a later test.
        first.processBlock (audio, midi);

        EXPECT_EQ (second.dawInfo.global->bpm.load(), 90.0);
        EXPECT_EQ (second.dawInfo.global->position.load(), 2.0);
        EXPECT_TRUE (second.dawInfo.global->playing.load());
        first.setPlayHead (nullptr);
    }

    // Once every instance is gone the shared info is destroyed. A later instance starts from fresh
    // defaults, not from the 90 bpm left behind.
    EXPECT_TRUE (shared.expired());

    ZelvanoAudioProcessor later;
    EXPECT_EQ (later.dawInfo.global->bpm.load(), 120.0);
    EXPECT_FALSE (later.dawInfo.global->playing.load());
}

TEST (Processor, KeepsTheLastNonEmptyTrackName)
{
    ZelvanoAudioProcessor processor;
    EXPECT_EQ (processor.dawInfo.getTrackName(), nullptr);

    processor.updateTrackProperties ({ "Drums", {} });
    // An update without a name does not clear the name already kept.
    processor.updateTrackProperties ({ {}, {} });

    ASSERT_NE (processor.dawInfo.getTrackName(), nullptr);
    EXPECT_EQ (*processor.dawInfo.getTrackName(), "Drums");
}

//==============================================================================
TEST (Processor, SkipsTheBlockWhileAnotherThreadHoldsTheInstance)
{
    ZelvanoAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);

    TestPlayHead playHead;
    playHead.info = playingAt (20.0);
    processor.setPlayHead (&playHead);

    std::atomic<bool> held { false }, release { false };
    // Holds the instance lock until told to let go. The main thread waits for held, so the block
    // below surely runs while the lock is taken.
    std::thread holder ([&]
    {
        const juce::ScopedLock lock (processor.state.instanceLock);
        held = true;

        while (! release)
            std::this_thread::yield();
    });

    while (! held)
        std::this_thread::yield();

    // Three channels with a marked sample in the third, an incoming controller event and a pending
    // All Notes Off request. All of them must come through the skipped block untouched.
    juce::AudioBuffer<float> audio (3, 64);
    audio.clear();
    audio.setSample (2, 5, 0.5f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 1), 3);
    processor.dawInfo.allNotesOff.store (true);

    processor.processBlock (audio, midi);

    release = true;
    holder.join();

    EXPECT_EQ (audio.getSample (2, 5), 0.5f) << "not even the extra channel is cleared";
    EXPECT_EQ (midi.getNumEvents(), 1);
    EXPECT_TRUE (processor.dawInfo.allNotesOff.load());
    EXPECT_EQ (processor.dawInfo.position.load(), 0.0);

    // With the lock free again, the next block runs in full: the position reaches 5.0 for 20
    // quarters and the pending request is consumed.
    processor.processBlock (audio, midi);
    EXPECT_EQ (processor.dawInfo.position.load(), 5.0);
    EXPECT_FALSE (processor.dawInfo.allNotesOff.load());
    processor.setPlayHead (nullptr);
}

TEST (Processor, AllocatesNothingPerBlockOnceWarmedUp)
{
    if (! zelvano::test::canCountAllocations())
        GTEST_SKIP() << "allocations are not counted in this build";

    // The largest state the plug-in accepts: a key of the most blocks and rows at their bounds.
    juce::MemoryBlock largestState;
    // The largest accepted state is read from the seed folder under ZELVANO_FUZZ_SEEDS, so the
    // test needs that file present.
    ASSERT_TRUE (juce::File (ZELVANO_FUZZ_SEEDS "/state_chunk_fuzzer/largest_state").loadFileAsData (largestState));

    std::vector<int> manyBlocks;

    // (i * 5) % count varies the block type from one block to the next across all
    // ShareKey::maxBlocks blocks.
    for (int i = 0; i < ShareKey::maxBlocks; ++i)
        manyBlocks.push_back ((i * 5) % BlockType::count);

    const auto longestKey = Arrangement ("Longest", 2, manyBlocks, std::vector<int> (8, Length::Thirtytwo))
                                .encodeShareKey (Arrangement::ownComment);

    // What hosts do with the MIDI buffer they hand in: reuse one, take turns with two, or hand one
    // in that still holds their own events.
    enum class Host { reusesOneBuffer, alternatesTwoBuffers, leavesItsEventsIn };

    for (const auto host : { Host::reusesOneBuffer, Host::alternatesTwoBuffers, Host::leavesItsEventsIn })
    {
        SCOPED_TRACE ((int) host);

        ZelvanoAudioProcessor processor;
        processor.state.global->sendMidi.store (true);

        constexpr int blockSize = 512;
        processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
        processor.prepareToPlay (48000.0, blockSize);

        TestPlayHead playHead;
        processor.setPlayHead (&playHead);

        juce::AudioBuffer<float> audio (2, blockSize);
        juce::MidiBuffer midiBuffers[2];

        // At 120 bpm a quarter lasts 24000 samples; blocks start in the pre-roll, before bar 0.
        auto events = 0;
        auto block = -100;

        auto runBlocks = [&] (int count)
        {
            long allocations = 0;

            for (int i = 0; i < count; ++i, ++block)
            {
                // Block -100 lies 100 * 512 / 24000, about 2.13 quarters, before bar 0, so the
                // first blocks play pre-roll.
                playHead.info = playingAt (block * blockSize / 24000.0);
                audio.clear();

                // block & 1 alternates between 0 and 1 for negative block numbers too: -100 & 1 is
                // 0 and -99 & 1 is 1.
                auto& midi = midiBuffers[host == Host::alternatesTwoBuffers ? (block & 1) : 0];
                midi.clear();

                // Twenty host events at samples 0 to 19 sit in the buffer before processBlock adds
                // its own.
                if (host == Host::leavesItsEventsIn)
                    for (int k = 0; k < 20; ++k)
                        midi.addEvent (juce::MidiMessage::controllerEvent (2, 7, k), k);

                // Every seventh block raises All Notes Off, so handling that request is measured
                // as well.
                if (i % 7 == 0)
                    processor.dawInfo.allNotesOff.store (true);

                // Only allocations made inside processBlock count; the buffer preparation above
                // falls outside the window.
                const auto before = zelvano::test::getAllocationCount();
                processor.processBlock (audio, midi);
                allocations += zelvano::test::getAllocationCount() - before;

                events += midi.getNumEvents();
            }

            return allocations;
        };

        runBlocks (4);   // warm-up: the host's buffers grow once
        // Events from the warm-up are dropped, so the final check counts only measured blocks.
        events = 0;

        EXPECT_EQ (runBlocks (4000), 0) << "steady playing";

        processor.state.insertBlock (BlockType::Bridge, 2);
        EXPECT_EQ (runBlocks (50), 0) << "after an edit";

        // The test requires setShareKey to return 0 for the longest key before measuring.
        ASSERT_EQ (processor.state.global->setShareKey (longestKey), 0);
        EXPECT_EQ (runBlocks (50), 0) << "after importing the longest key";

        processor.setStateInformation (largestState.getData(), (int) largestState.getSize());
        ASSERT_EQ (processor.state.global->arrangement.getSnapshot().blocks.size(), (size_t) ShareKey::maxBlocks);
        EXPECT_EQ (runBlocks (50), 0) << "after restoring the largest state";

        processor.state.copyMidiTrackToAllTracks();
        EXPECT_EQ (runBlocks (50), 0) << "after a chord edit reached the instance";

        // Jumping from the current block back to -20 moves the play position backwards.
        block = -20;
        EXPECT_EQ (runBlocks (50), 0) << "after a loop back, which releases the sounding notes";

        processor.state.global->sendMidi.store (false);
        EXPECT_EQ (runBlocks (50), 0) << "after SEND went off, which releases the sounding notes";

        // Without this check, a processor that sent nothing would pass the allocation checks
        // without doing any work.
        EXPECT_GT (events, 20) << "the chords must really have been sent";
        processor.setPlayHead (nullptr);
    }
}

TEST (Processor, SendSwitchedOffEndsTheNotesOfEveryInstanceInItsNextBlock)
{
    // Two tracks playing the chords; SEND goes off in the window of one of them, which asks only
    // its own instance for All Notes Off.
    ZelvanoAudioProcessor acting, other;
    ZelvanoAudioProcessor* const instances[] { &acting, &other };
    constexpr int blockSize = 512;

    TestPlayHead playHead;
    // sendMidi lives in the shared global part, so setting it through acting turns SEND on for
    // both instances.
    acting.state.global->sendMidi.store (true);

    for (auto* instance : instances)
    {
        instance->setPlayConfigDetails (2, 2, 48000.0, blockSize);
        instance->prepareToPlay (48000.0, blockSize);
        instance->setPlayHead (&playHead);
    }

    using Events = std::vector<std::tuple<int, int, int>>;   // status byte, first data byte, sample

    auto play = [&] (ZelvanoAudioProcessor& instance, int block)
    {
        playHead.info = playingAt (block * blockSize / 24000.0);
        juce::AudioBuffer<float> audio (2, blockSize);
        audio.clear();
        juce::MidiBuffer midi;
        instance.processBlock (audio, midi);

        Events events;

        // Only the status byte, first data byte and sample position are kept, so note-off
        // velocities play no part in the comparison.
        for (const auto meta : midi)
            events.emplace_back (meta.data[0], meta.data[1], meta.samplePosition);

        return events;
    };

    std::vector<Events> offsOf;

    for (auto* instance : instances)
    {
        const auto sent = play (*instance, 0);
        ASSERT_FALSE (sent.empty()) << "the first chord starts the song";

        Events offs;

        // The expected release is a note-off at sample 0 for every note the first block turned on.
        for (const auto& [status, note, sample] : sent)
            if (status == 0x90)
                offs.emplace_back (0x80, note, 0);

        offsOf.push_back (offs);
    }

    acting.state.global->sendMidi.store (false);
    // Only the acting instance is asked for All Notes Off.
    acting.dawInfo.allNotesOff.exchange (true);

    auto actingEvents = offsOf[0];
    // After its note-offs, the acting instance adds controller 123 (All Notes Off) on channel 1 at
    // sample 0; the other instance only releases its own notes.
    actingEvents.emplace_back (0xb0, 0x7b, 0);

    EXPECT_EQ (play (acting, 1), actingEvents);
    EXPECT_EQ (play (other, 1), offsOf[1]);

    for (auto* instance : instances)
    {
        // Notes already released are not released again in the following block.
        EXPECT_TRUE (play (*instance, 2).empty()) << "released once";
        instance->setPlayHead (nullptr);
    }
}

TEST (Processor, KeepsPlayingWhileTheWindowAndTheHostChangeTheState)
{
    ZelvanoAudioProcessor processor;
    processor.state.global->sendMidi.store (true);

    constexpr int blockSize = 256;
    processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);

    TestPlayHead playHead;
    processor.setPlayHead (&playHead);

    const auto saved = saveState (processor);
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, outOfRange { 0 };

    // The host's audio thread: blocks of ones, so every output sample is the gain it got.
    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> audio (2, blockSize);
        juce::MidiBuffer midi;
        auto quarters = 0.0;

        while (! stop)
        {
            playHead.info = playingAt (quarters);
            // Advances by one block (256 / 24000 quarters) and wraps at 200 quarters, so playback
            // keeps jumping back to the start.
            quarters = std::fmod (quarters + blockSize / 24000.0, 200.0);

            // The min-max check after processBlock counts any output sample outside 0 to 1.
            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::fill (audio.getWritePointer (channel), 1.0f, blockSize);

            midi.clear();
            processor.processBlock (audio, midi);

            const auto range = audio.findMinMax (0, 0, blockSize);

            if (range.getStart() < 0.0f || range.getEnd() > 1.0f)
                ++outOfRange;

            ++blocks;
        }
    });

    // The window and the host: edits, mutes, grid, chord-track swaps, restores and requests.
    for (int i = 0; i < 300; ++i)
    {
        // Each round inserts and removes a block at the same index, changes a part mute and the
        // grid, swaps in a copy of the chord track and requests All Notes Off, while the audio
        // thread keeps running.
        processor.state.insertBlock (BlockType::Bridge, i % 5);
        processor.state.setPartMute (i % BlockType::count, { i % 3 == 0, 0.5, 3.0, 4.0 });
        processor.state.setBeatResolution (i % 2 == 0 ? 0.25 : 1.0);
        processor.state.setMidiTrack (*processor.state.copyMidiTrack());
        processor.dawInfo.allNotesOff.store (true);
        processor.state.removeBlock (i % 5);

        // Every fiftieth round also restores the state saved before the thread started.
        if (i % 50 == 0)
            processor.setStateInformation (saved.getData(), (int) saved.getSize());

        std::this_thread::yield();
    }

    // Waits for at least 100 processed blocks, so the check covers a thread that really ran.
    while (blocks < 100)
        std::this_thread::yield();

    stop = true;
    audioThread.join();
    processor.setPlayHead (nullptr);

    EXPECT_EQ (outOfRange.load(), 0);
}

//==============================================================================
TEST (Processor, WritesTheChunkAsMagicLengthXmlAndZeroByte)
{
    ZelvanoAudioProcessor processor;
    // parseStateChunk checks the saved bytes against the magic, length, text and zero-byte layout.
    EXPECT_NE (zelvano::test::parseStateChunk (saveState (processor)), nullptr);
}

TEST (Processor, RestoresWhatAnotherProcessWrote)
{
    juce::MemoryBlock chunk;

    {
        ZelvanoAudioProcessor source;
        const auto written = saveState (source);
        // readStateChunk returns the XML root, with Local and Global children, or null.
        auto xml = ZelvanoAudioProcessor::readStateChunk (written.getData(), (int) written.getSize());
        ASSERT_NE (xml, nullptr);

        auto* local = xml->getChildByName ("Local");
        local->setAttribute ("Hue", 0.25);
        local->setAttribute ("BeatResolution", 0.5);
        local->setAttribute ("Collapsed", true);
        xml->getChildByName ("Global")->setAttribute ("sendMidi", true);
        // copyXmlToBinary re-encodes the edited XML into a chunk that the processor then restores.
        juce::AudioProcessor::copyXmlToBinary (*xml, chunk);
    }

    ZelvanoAudioProcessor restored;
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_TRUE (restored.state.global->sendMidi.load());
    EXPECT_EQ (restored.state.getBeatResolution(), 0.5);

    const auto again = saveState (restored);
    const auto xml = ZelvanoAudioProcessor::readStateChunk (again.getData(), (int) again.getSize());
    ASSERT_NE (xml, nullptr);
    // Hue and Collapsed are checked in a second save, which shows that the restored values are
    // written out again.
    EXPECT_EQ (xml->getChildByName ("Local")->getDoubleAttribute ("Hue"), 0.25);
    EXPECT_TRUE (xml->getChildByName ("Local")->getBoolAttribute ("Collapsed"));
}

TEST (Processor, InstancesHandedTheSameStateReadItOnceAndShareItsChordsUntilEdited)
{
    ZelvanoAudioProcessor source;
    source.state.setHue (0.3f);
    const auto chunk = saveState (source);

    // Sums the events of every type and length, as a quick fingerprint of a table's contents.
    auto countEvents = [] (const ChordTable& table)
    {
        size_t events = 0;

        for (int type = 0; type < BlockType::count; ++type)
            for (int length = 0; length < Length::count; ++length)
                events += table.getEvents (type, length).size();

        return events;
    };

    // As a project of many instances opens: the first reads the bytes, the others take what it read.
    ZelvanoAudioProcessor first, second, third;
    first.setStateInformation (chunk.getData(), (int) chunk.getSize());
    second.setStateInformation (chunk.getData(), (int) chunk.getSize());

    // Given identical bytes, the second instance takes the first one's parsed result, so both
    // point at one ChordTable and save identical chunks.
    EXPECT_EQ (&second.state.getChordTable(), &first.state.getChordTable());
    EXPECT_GT (countEvents (first.state.getChordTable()), 0u);
    EXPECT_EQ (saveState (second), saveState (first));
    EXPECT_FLOAT_EQ (second.state.getHue(), 0.3f);

    // One byte more or less is another state, read anew.
    auto otherHue = saveState (first);
    // Skips the 4-byte magic and the 4-byte length and drops the trailing zero, so a chunk of N
    // bytes holds N - 9 bytes of text.
    const auto otherXml = juce::String::fromUTF8 (static_cast<const char*> (otherHue.getData()) + 8, (int) otherHue.getSize() - 9);
    ASSERT_TRUE (otherXml.contains ("Hue=\"0.3"));
    // Changing only the hue makes different bytes, so third parses afresh: its table is a separate
    // object holding the same event count.
    otherHue = makeChunk (otherXml.replace ("Hue=\"0.3", "Hue=\"0.7"));
    third.setStateInformation (otherHue.getData(), (int) otherHue.getSize());

    EXPECT_NEAR (third.state.getHue(), 0.7f, 1.0e-6f);
    EXPECT_NE (&third.state.getChordTable(), &first.state.getChordTable());
    EXPECT_EQ (countEvents (third.state.getChordTable()), countEvents (first.state.getChordTable()));

    // An edit of one instance's chords leaves the others' table as it was.
    const auto before = countEvents (first.state.getChordTable());
    // The edit goes through a copy, so second gets a new table, empty after reset, while first
    // keeps the old one.
    auto emptied = second.state.copyMidiTrack();
    emptied->reset();
    second.state.setMidiTrack (*emptied);

    EXPECT_EQ (countEvents (second.state.getChordTable()), 0u);
    EXPECT_EQ (countEvents (first.state.getChordTable()), before);

    // A damaged chunk is not remembered: the state read before still serves.
    const auto damaged = makeChunk ("not xml");
    // A chunk that fails to parse is ignored and not remembered. The next chunk, equal to third's,
    // is then shared with third.
    second.setStateInformation (damaged.getData(), (int) damaged.getSize());
    second.setStateInformation (otherHue.getData(), (int) otherHue.getSize());
    EXPECT_EQ (&second.state.getChordTable(), &third.state.getChordTable());
    EXPECT_EQ (saveState (second), saveState (third));
}

TEST (Processor, IgnoresChunksThatAreNotItsOwnOrUnsafeToParse)
{
    ZelvanoAudioProcessor processor;
    const auto good = saveState (processor);
    const auto goodXml = juce::String::fromUTF8 (static_cast<const char*> (good.getData()) + 8, (int) good.getSize() - 9);

    auto withMagic = [] (juce::MemoryBlock chunk, const char* magic)
    {
        chunk.copyFrom (magic, 0, 4);
        return chunk;
    };

    auto nested = [] (int depth)
    {
        juce::MemoryOutputStream xml;

        for (int i = 0; i < depth; ++i)
            xml << "<ZelvanoState>";

        for (int i = 0; i < depth; ++i)
            xml << "</ZelvanoState>";

        return xml.toString();
    };

    const auto hugeLength = [&]
    {
        auto chunk = good;
        // Writes maxStateTextBytes + 1 into bytes 4 to 7. swapIfBigEndian keeps the field
        // little-endian, the byte order that writeInt uses.
        const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) ZelvanoAudioProcessor::maxStateTextBytes + 1);
        chunk.copyFrom (&length, 4, 4);
        return chunk;
    }();

    // A DTD declaring an entity that refers to itself twice, used in an attribute value.
    const juce::String selfEntity = "<?xml version=\"1.0\"?><!DOCTYPE ZelvanoState [<!ENTITY a \"&a;&a;\">]>"
                                    "<ZelvanoState><Global key=\"&a;\"/><Local/></ZelvanoState>";

    juce::MemoryBlock badUtf8 = makeChunk ("<ZelvanoState><Global key=\"x\"/><Local/></ZelvanoState>");
    // Byte 30 lies 22 bytes into the text, inside the attribute name key. 0xf0 starts a four-byte
    // UTF-8 sequence that the ASCII bytes after it do not continue.
    static_cast<char*> (badUtf8.getData())[30] = (char) 0xf0;

    struct Case
    {
        const char* name;
        juce::MemoryBlock chunk;
    };

    // Bytes as they stand, past the framework's conversions.
    auto withText = [] (const char* xml)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) std::strlen (xml));
        out.write (xml, std::strlen (xml));
        out.writeByte (0);
        return out.getMemoryBlock();
    };

    // Every case must leave the state as it was. The UTF-8 cases hold an overlong encoding of zero
    // and an encoded surrogate. The reference cases point at U+D800 (55296), zero, a value past
    // U+10FFFF and one too large for any code point.
    const Case cases[] {
        { "empty",                   {} },
        { "eight bytes",             juce::MemoryBlock (good.getData(), 8) },
        { "another magic",           withMagic (good, "VC1!") },
        { "length zero",             makeChunk (goodXml, -(int) goodXml.getNumBytesAsUTF8()) },
        { "length over the limit",   hugeLength },
        { "not XML",                 makeChunk ("this is not xml at all") },
        { "another root",            makeChunk ("<OtherState><Global/><Local/></OtherState>") },
        { "nested too deeply",       makeChunk (nested (100000)) },
        { "a DTD with entities",     makeChunk (selfEntity) },
        { "invalid UTF-8",           badUtf8 },
        { "a binary attribute",      makeChunk (goodXml.replace ("<Local ", "<Local base64:Junk=\"-1.AB\" ")) },
        { "an overlong zero",        withText ("<ZelvanoState><Global key=\"A\xc0\x80\"/><Local/></ZelvanoState>") },
        { "a surrogate",             withText ("<ZelvanoState><Global key=\"A\xed\xa0\x80\"/><Local/></ZelvanoState>") },
        { "a surrogate reference",   makeChunk (goodXml.replace ("<Local ", "<Local x=\"&#55296;\" ")) },
        { "a reference past U+10FFFF", makeChunk (goodXml.replace ("<Local ", "<Local x=\"&#x110000;\" ")) },
        { "a reference to zero",     makeChunk (goodXml.replace ("<Local ", "<Local x=\"&#0;\" ")) },
        { "a huge reference",        makeChunk (goodXml.replace ("<Local ", "<Local x=\"&#99999999999;\" ")) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor.setStateInformation (c.chunk.getData(), (int) c.chunk.getSize());
        // Saved bytes equal to the untouched save show that the chunk changed nothing.
        EXPECT_EQ (saveState (processor), good);
    }

    // A null pointer with a non-zero size is refused.
    EXPECT_EQ (ZelvanoAudioProcessor::readStateChunk (nullptr, 100), nullptr);
}

TEST (Processor, ReadsChunksWhoseLengthRunsPastTheEnd)
{
    // The length field claims 1000 bytes more than the chunk holds, and the reader still parses
    // the text that is there.
    const auto chunk = makeChunk ("<ZelvanoState><Global/><Local/></ZelvanoState>", 1000);
    const auto xml = ZelvanoAudioProcessor::readStateChunk (chunk.getData(), (int) chunk.getSize());

    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("ZelvanoState"));
    EXPECT_EQ (xml->getNumChildElements(), 2);
}
