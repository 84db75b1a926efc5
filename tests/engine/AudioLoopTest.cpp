#include <engine/AudioLoop.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <optional>
#include <random>
#include <set>
#include <tuple>

namespace
{
    using PositionInfo = juce::AudioPlayHead::PositionInfo;

    constexpr double sampleRate = 48000.0;
    constexpr double samplesPerBar = 96000.0;   // at 120 bpm
    constexpr int rampSamples = 240;            // 5 ms at 48 kHz
    constexpr float guard = 7.0f;

    PositionInfo at (double bars, double bpm = 120.0, bool playing = true)
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (bars * 4.0);
        info.setIsPlaying (playing);
        return info;
    }

    /** Audio in memory of its own, with guard samples after each channel to catch writes past the end. */
    struct GuardedBuffer
    {
        GuardedBuffer (int channels, int samples, float value = 1.0f)
            : numSamples (samples), storage ((size_t) channels, std::vector<float> ((size_t) samples + 1024, guard))
        {
            for (auto& channel : storage)
            {
                std::fill (channel.begin(), channel.begin() + samples, value);
                pointers.push_back (channel.data());
            }

            buffer = std::make_unique<juce::AudioBuffer<float>> (pointers.data(), channels, samples);
        }

        bool guardsIntact() const
        {
            for (auto& channel : storage)
                for (auto i = (size_t) numSamples; i < channel.size(); ++i)
                    if (channel[i] != guard)
                        return false;

            return true;
        }

        int numSamples;
        std::vector<std::vector<float>> storage;
        std::vector<float*> pointers;
        std::unique_ptr<juce::AudioBuffer<float>> buffer;
    };

    struct FixedChords : AudioLoop::ChordSource
    {
        void visitEvents (const Arrangement::Snapshot&, double fromBars, double toBars, Visitor& visitor) noexcept override
        {
            ++calls;

            for (auto* event : events)
            {
                const auto time = event->message.getTimeStamp();

                if (time >= fromBars && time < toBars && ! visitor.visit (event->message, time))
                    return;
            }
        }

        void addTriad (double bar, std::initializer_list<int> notes)
        {
            for (auto note : notes)
                events.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 64), bar);

            for (auto note : notes)
                events.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8) 64), bar + 1.0 - 1.0 / 1024.0);
        }

        juce::MidiMessageSequence events;
        int calls = 0;
    };

    /** A verse and a chorus of 8 bars each; every range sounding. */
    struct AudioLoopTest : ::testing::Test
    {
        AudioLoopTest()
        {
            parts.fill (MuteMask::spanning (1.0));
            loop.prepare (sampleRate, 2);
        }

        void run (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, const juce::Optional<PositionInfo>& host)
        {
            const AudioLoop::Block block { arrangement, wholeMute, parts, host, sendMidi, grid,
                                           numInputs, sampleRate, &chords };
            loop.process (buffer, midi, block, info);
        }

        void run (juce::AudioBuffer<float>& buffer, const juce::Optional<PositionInfo>& host)
        {
            juce::MidiBuffer midi;
            run (buffer, midi, host);
        }

        AudioLoop loop;
        DawInfo info;
        Arrangement::Snapshot arrangement { { BlockType::Verse, BlockType::Chorus }, std::vector<int> (8, Length::Eight) };
        MuteMask wholeMute = MuteMask::spanning (16.0);
        std::array<MuteMask, BlockType::count> parts;
        FixedChords chords;
        bool sendMidi = false;
        double grid = 1.0;
        int numInputs = 2;
    };

    int firstRampedSample (const juce::AudioBuffer<float>& buffer)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (buffer.getSample (0, i) != 1.0f)
                return i;

        return -1;
    }
}

//==============================================================================
TEST_F (AudioLoopTest, SwitchesOnTheGridAsTheLookAheadReachesAMuteEdge)
{
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        double grid;
        double edge;            // the track is muted from here on (sounds from here on, if mutedBefore)
        double samplesBefore;   // the block starts this many samples before the edge
        int blockSize;
        int expectedSwitch;     // first ramped sample, -1 when the block stays sounding
        bool mutedBefore = false;
    };

    const Case cases[] {
        { 1.0,   8.0,  375.0, 512,  375 },   // the ramp starts on the bar line
        { 1.0,   8.0,  256.0, 512,  256 },   // rounding noise must not put the switch a sample early
        { 1.0,   8.0,  375.0, 256,  -1 },    // look-ahead short of the bar line
        { 0.5,   8.5,  100.0, 512,  0 },     // grid lines 8.0 and 8.5 share a whole bar: no switch sample
        { 0.5,   8.5,  300.0, 512,  -1 },    // half the look-ahead of a whole-bar grid
        { 0.25,  8.0,  187.5, 1024, 187 },   // grid lines 7.75 and 8.0 lie in different bars
        { 0.25,  8.25, 100.0, 512,  0 },
        { 0.0,   8.0,  375.0, 512,  375 },   // a grid that cannot be one reads as 1 bar
        { -1.0,  8.0,  375.0, 512,  375 },
        { nan,   8.0,  375.0, 512,  375 },
        { inf,   8.0,  375.0, 512,  375 },
        { 4.0,   8.0,  375.0, 256,  0, true },   // switch sample past the block: ramps down to the block's end
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.grid) + " grid, edge " + juce::String (c.edge) + ", block " + juce::String (c.blockSize));

        loop.prepare (sampleRate, 2);
        grid = c.grid;
        wholeMute = c.mutedBefore ? MuteMask { false, c.edge, 16.0, 16.0 } : MuteMask { false, 0.0, c.edge, 16.0 };

        GuardedBuffer audio (2, c.blockSize);
        run (*audio.buffer, at (c.edge - c.samplesBefore / samplesPerBar));

        EXPECT_EQ (firstRampedSample (*audio.buffer), c.expectedSwitch);
        EXPECT_TRUE (audio.guardsIntact());

        if (c.expectedSwitch >= 0)
        {
            EXPECT_FLOAT_EQ (audio.buffer->getSample (1, c.expectedSwitch), 1.0f - 1.0f / rampSamples);

            if (c.expectedSwitch + rampSamples <= c.blockSize)
            {
                EXPECT_EQ (audio.buffer->getSample (1, c.expectedSwitch + rampSamples - 1), 0.0f);
            }
        }
    }
}

TEST_F (AudioLoopTest, RampsBackUpOverFiveMillisecondsWhenThePartSoundsAgain)
{
    parts[BlockType::Chorus].muted = true;

    GuardedBuffer muted (2, 512);
    run (*muted.buffer, at (9.0));
    EXPECT_EQ (muted.buffer->getSample (0, rampSamples - 1), 0.0f);
    EXPECT_EQ (muted.buffer->getSample (0, 511), 0.0f);

    GuardedBuffer sounding (2, 512);
    run (*sounding.buffer, at (1.0));
    EXPECT_FLOAT_EQ (sounding.buffer->getSample (0, 0), 1.0f / rampSamples);
    EXPECT_FLOAT_EQ (sounding.buffer->getSample (0, rampSamples - 1), 1.0f);
}

TEST_F (AudioLoopTest, ChannelsWithoutAGainAreNeverRamped)
{
    parts[BlockType::Verse].muted = true;

    struct Case
    {
        int preparedChannels;   // -1: no prepare at all
        int bufferChannels;
        int inputChannels;
        std::vector<float> expectedLast;   // last sample of each channel
    };

    const Case cases[] {
        { -1, 3, 2, { 1.0f, 1.0f, 0.0f } },   // block before prepareToPlay: no gains yet, extra output cleared
        { 2,  3, 3, { 0.0f, 0.0f, 1.0f } },   // a third channel the gains were not made for passes
        { 2,  3, 2, { 0.0f, 0.0f, 0.0f } },
        { 2,  1, 1, { 0.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.preparedChannels) + " gains, " + juce::String (c.bufferChannels) + " channels");

        AudioLoop fresh;

        if (c.preparedChannels >= 0)
            fresh.prepare (sampleRate, c.preparedChannels);

        numInputs = c.inputChannels;
        GuardedBuffer audio (c.bufferChannels, 512);
        juce::MidiBuffer midi;
        const AudioLoop::Block block { arrangement, wholeMute, parts, at (0.5), sendMidi, grid, numInputs, sampleRate, &chords };
        fresh.process (*audio.buffer, midi, block, info);

        for (int channel = 0; channel < c.bufferChannels; ++channel)
            EXPECT_EQ (audio.buffer->getSample (channel, 511), c.expectedLast[(size_t) channel]) << "channel " << channel;

        EXPECT_TRUE (audio.guardsIntact());
    }
}

TEST_F (AudioLoopTest, HostValuesAreClampedAndUnreportedOrNonFiniteOnesKeepTheLastBlocks)
{
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        const char* name;
        juce::Optional<PositionInfo> host;
        double expectedBpm;
        double expectedPosition;
        bool expectedPlaying;
    };

    auto withoutTempo = at (2.0, 0.0, false);
    withoutTempo.setBpm ({});
    auto withoutPosition = at (0.0, 90.0, false);
    withoutPosition.setPpqPosition ({});
    auto sixEight = at (5.0);
    sixEight.setTimeSignature (juce::AudioPlayHead::TimeSignature { 6, 8 });

    const Case cases[] {
        { "tempo 500",            at (1.0, 500.0),  360.0, 1.0,    true },
        { "tempo 5",              at (1.0, 5.0),    12.0,  1.0,    true },
        { "tempo NaN",            at (1.0, nan),    100.0, 1.0,    true },
        { "tempo infinite",       at (1.0, inf),    100.0, 1.0,    true },
        { "position NaN",         at (nan),         120.0, 3.0,    true },
        { "position -infinite",   at (-inf),        120.0, 3.0,    true },
        { "position negative",    at (-1.0),        120.0, 0.0,    true },
        { "past the end",         at (50.0),        120.0, 16.0 - 0.000001, true },
        { "6/8 still 4 beats",    sixEight,         120.0, 5.0,    true },
        { "no tempo",             withoutTempo,     100.0, 2.0,    false },
        { "no position",          withoutPosition,  90.0,  3.0,    false },
        { "no play head",         {},               100.0, 3.0,    true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        GuardedBuffer first (2, 64), second (2, 64);
        run (*first.buffer, at (3.0, 100.0, true));
        run (*second.buffer, c.host);

        EXPECT_EQ (info.bpm.load(), c.expectedBpm);
        EXPECT_EQ (info.position.load(), c.expectedPosition);
        EXPECT_EQ (info.playing.load(), c.expectedPlaying);

        EXPECT_EQ (info.global->bpm.load(), c.expectedBpm);
        EXPECT_EQ (info.global->position.load(), c.expectedPosition);
        EXPECT_EQ (info.global->playing.load(), c.expectedPlaying);
    }
}

TEST_F (AudioLoopTest, PublishesThePositionInsideTheBlockUnderIt)
{
    arrangement = { { BlockType::Intro, BlockType::Verse, BlockType::Chorus, BlockType::Outro }, std::vector<int> (8, Length::Eight) };
    wholeMute = MuteMask::spanning (32.0);

    const std::pair<double, double> cases[] { { 0.0, 0.0 }, { 9.5, 1.5 }, { 8.0, 0.0 }, { 7.999, 7.999 }, { 40.0, 8.0 - 0.000001 } };

    for (const auto& [position, inBlock] : cases)
    {
        GuardedBuffer audio (2, 64);
        run (*audio.buffer, at (position));
        EXPECT_NEAR (info.blockPosition.load(), inBlock, 1e-9) << "at " << position;
    }
}

TEST_F (AudioLoopTest, AnEmptyArrangementDecidesNothingAndSendsNoChords)
{
    parts[BlockType::Verse].muted = true;
    sendMidi = true;
    chords.addTriad (0.0, { 60, 64, 67 });

    GuardedBuffer muted (2, 512);
    juce::MidiBuffer midi;
    run (*muted.buffer, midi, at (0.5));
    ASSERT_EQ (muted.buffer->getSample (0, 511), 0.0f);
    ASSERT_EQ (chords.calls, 1);

    arrangement = {};

    for (auto position : { 0.0, 3.0, -2.0 })
    {
        GuardedBuffer audio (2, 512);
        juce::MidiBuffer hostMidi;
        hostMidi.addEvent (juce::MidiMessage::controllerEvent (2, 7, 100), 10);
        run (*audio.buffer, hostMidi, at (position));

        EXPECT_EQ (audio.buffer->getMagnitude (0, 512), 0.0f) << "the gains stay as they were";
        EXPECT_EQ (chords.calls, 1);
        EXPECT_EQ (hostMidi.getNumEvents(), 1);
        EXPECT_EQ (info.position.load(), 0.0);
        EXPECT_EQ (info.blockPosition.load(), 0.0);
        EXPECT_TRUE (audio.guardsIntact());
    }
}

//==============================================================================
TEST_F (AudioLoopTest, ChordsReplaceTheHostsMidiOnlyWhilePlayingWithSendMidiOn)
{
    chords.addTriad (6.0, { 48 });        // before the block
    chords.addTriad (8.0, { 60, 64, 67 });
    chords.addTriad (9.0, { 62 });        // after the block

    struct Case
    {
        bool playing;
        bool sendMidi;
        bool expectChords;
    };

    // The case that sends comes last: a later block with SEND off would end the notes it leaves sounding.
    const Case cases[] { { false, true, false }, { true, false, false }, { false, false, false }, { true, true, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("playing ") + (c.playing ? "on" : "off") + ", sendMidi " + (c.sendMidi ? "on" : "off"));

        sendMidi = c.sendMidi;
        chords.calls = 0;

        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (2, 7, 100), 10);

        GuardedBuffer audio (2, 512);
        run (*audio.buffer, midi, at (8.0 - 375.0 / samplesPerBar, 120.0, c.playing));

        EXPECT_EQ (chords.calls, c.expectChords ? 1 : 0);

        if (c.expectChords)
        {
            std::vector<std::pair<int, int>> notesAt;

            for (const auto meta : midi)
            {
                const auto message = meta.getMessage();
                ASSERT_TRUE (message.isNoteOn());
                notesAt.emplace_back (message.getNoteNumber(), meta.samplePosition);
            }

            EXPECT_EQ (notesAt, (std::vector<std::pair<int, int>> { { 60, 375 }, { 64, 375 }, { 67, 375 } }));
        }
        else
        {
            ASSERT_EQ (midi.getNumEvents(), 1);
            EXPECT_TRUE ((*midi.begin()).getMessage().isController());
        }
    }
}

TEST_F (AudioLoopTest, AllNotesOffFollowsTheEventsAtSampleZeroOnceEvenWhileStopped)
{
    sendMidi = true;
    chords.addTriad (8.0, { 60, 64, 67 });

    for (const auto playing : { false, true })
    {
        SCOPED_TRACE (playing ? "playing" : "stopped");

        info.allNotesOff.store (true);

        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 0);

        GuardedBuffer audio (2, 256);
        run (*audio.buffer, midi, at (8.0, 120.0, playing));

        EXPECT_EQ (midi.getNumEvents(), playing ? 4 : 2);
        EXPECT_FALSE (info.allNotesOff.load());

        juce::MidiMessageMetadata last;

        for (const auto meta : midi)
            last = meta;

        EXPECT_EQ (std::vector<juce::uint8> (last.data, last.data + last.numBytes),
                   (std::vector<juce::uint8> { 0xb0, 0x7b, 0x00 }));
        EXPECT_EQ (last.samplePosition, 0);

        juce::MidiBuffer next;
        GuardedBuffer again (2, 256);
        run (*again.buffer, next, at (20.0, 120.0, playing));
        EXPECT_TRUE (next.isEmpty()) << "the request is consumed";
    }
}

TEST_F (AudioLoopTest, ChordIndicatorFollowsTheFirstThreeNoteOnsAndFades)
{
    sendMidi = true;
    const auto decay = std::pow ((double) (float) std::exp (-1.0 / (sampleRate * (double) 0.1f)), 512.0);

    struct Case
    {
        std::initializer_list<int> notes;
        float expected;   // 0.5 decayed when the notes make neither triad
    };

    const Case cases[] {
        { { 60, 64, 67 }, 1.0f },
        { { 57, 60, 64 }, -1.0f },
        { { 67, 60, 63 }, -1.0f },   // order of arrival does not matter
        { { 60, 64, 67, 70 }, 1.0f },
        { { 60, 65, 69 }, (float) (0.5 * decay) },
        { { 60, 64 }, (float) (0.5 * decay) },   // a missing note-on counts as note 0
    };

    for (const auto& c : cases)
    {
        chords.events.clear();
        chords.addTriad (8.0, c.notes);
        info.chordIndicator.store (0.5f);

        GuardedBuffer audio (2, 512);
        juce::MidiBuffer midi;
        run (*audio.buffer, midi, at (8.0 - 100.0 / samplesPerBar));

        EXPECT_NEAR (info.chordIndicator.load(), c.expected, 1e-6);
    }

    chords.events.clear();
    GuardedBuffer audio (2, 512);
    run (*audio.buffer, at (12.0));
    EXPECT_NEAR (info.chordIndicator.load(), (float) (0.5 * decay * decay), 1e-6);
}

//==============================================================================
TEST_F (AudioLoopTest, MetersRiseFastFallSlowlyAndReadTheOutputAfterTheGains)
{
    parts[BlockType::Verse].muted = true;

    const auto rise = (double) (float) std::exp (-1.0 / (sampleRate * (double) 0.05f));
    const auto fall = (double) (float) std::exp (-1.0 / (sampleRate * 0.5));
    constexpr int n = 4800;

    GuardedBuffer loud (2, n);
    run (*loud.buffer, at (0.5));

    const auto risen = (float) (1.0 - std::pow (rise, n));
    EXPECT_NEAR (info.inputLevel.load(), risen, 1e-5);
    EXPECT_LT (info.outputLevel.load(), info.inputLevel.load());

    GuardedBuffer silent (2, n, 0.0f);
    run (*silent.buffer, at (0.5));
    EXPECT_NEAR (info.inputLevel.load(), risen * std::pow (fall, n), 1e-5);
}

TEST (AudioLoop, MetersUseTheStartSampleRateBeforePrepare)
{
    AudioLoop loop;
    DawInfo info;
    const Arrangement::Snapshot arrangement { { BlockType::Verse }, std::vector<int> (8, Length::Four) };
    std::array<MuteMask, BlockType::count> parts;
    parts.fill (MuteMask::spanning (4.0));

    juce::AudioBuffer<float> audio (2, 448);
    audio.clear();
    audio.setSample (0, 10, 1.0f);
    juce::MidiBuffer midi;

    const AudioLoop::Block block { arrangement, MuteMask::spanning (4.0), parts, {}, false, 1.0, 2, 0.0, nullptr };
    loop.process (audio, midi, block, info);

    // Rise factor e^(-1/(44800 x 0.05)) over 448 samples: e^-0.2.
    EXPECT_NEAR (info.inputLevel.load(), 1.0 - std::exp (-0.2), 1e-4);
}

TEST_F (AudioLoopTest, PreRollSendsEveryNoteOnceAtItsOwnSample)
{
    // A host that pre-rolls from -1.5 bars, as some do before the song starts: blocks at negative
    // positions must send nothing early, and the first chord exactly once, at bar 0's sample.
    sendMidi = true;
    chords.addTriad (0.0, { 60, 64, 67 });
    chords.addTriad (1.0, { 57, 60, 64 });

    for (const auto blockSize : { 512, 500, 64, 4096 })
    {
        SCOPED_TRACE (blockSize);

        std::map<std::pair<int, juce::int64>, int> noteOns;   // (note, sample from the song's start) -> times sent
        const auto firstSample = (juce::int64) (-1.5 * samplesPerBar);

        for (auto start = firstSample; start < (juce::int64) (1.5 * samplesPerBar); start += blockSize)
        {
            juce::MidiBuffer midi;
            GuardedBuffer audio (2, blockSize);
            run (*audio.buffer, midi, at ((double) start / samplesPerBar));

            for (const auto meta : midi)
                if (meta.getMessage().isNoteOn())
                    ++noteOns[{ meta.getMessage().getNoteNumber(), start + meta.samplePosition }];
        }

        const std::map<std::pair<int, juce::int64>, int> expected {
            { { 60, 0 }, 1 }, { { 64, 0 }, 1 }, { { 67, 0 }, 1 },
            { { 57, 96000 }, 1 }, { { 60, 96000 }, 1 }, { { 64, 96000 }, 1 },
        };

        EXPECT_EQ (noteOns, expected);
    }
}

TEST_F (AudioLoopTest, AJumpReleasesTheNotesLeftSoundingAndNoneThatAllNotesOffEnded)
{
    sendMidi = true;
    chords.addTriad (8.0, { 60, 64, 67 });

    // The notes sent in a block, as (on, note, sample).
    const auto play = [this] (double bars, bool requestAllNotesOff)
    {
        info.allNotesOff.store (requestAllNotesOff);

        juce::MidiBuffer midi;
        GuardedBuffer audio (2, 512);
        run (*audio.buffer, midi, at (bars));

        std::vector<std::tuple<bool, int, int>> notes;

        for (const auto meta : midi)
            if (meta.getMessage().isNoteOnOrOff())
                notes.emplace_back (meta.getMessage().isNoteOn(), meta.getMessage().getNoteNumber(), meta.samplePosition);

        return notes;
    };

    using Notes = std::vector<std::tuple<bool, int, int>>;

    // All Notes Off goes at sample 0: the chord switched on after it sounds on, and a loop back
    // ends it before anything else.
    EXPECT_EQ (play (8.0 - 100.0 / samplesPerBar, true), (Notes { { true, 60, 100 }, { true, 64, 100 }, { true, 67, 100 } }));
    EXPECT_EQ (play (4.0, false), (Notes { { false, 60, 0 }, { false, 64, 0 }, { false, 67, 0 } }));

    // A chord that All Notes Off ended is not ended again, nor is its own note-off sent.
    EXPECT_EQ (play (8.0, false).size(), 3u);
    EXPECT_TRUE (play (8.0 + 512.0 / samplesPerBar, true).empty());
    EXPECT_TRUE (play (2.0, false).empty());
    EXPECT_TRUE (play (9.0 - 200.0 / samplesPerBar, false).empty()) << "the chord's note-off after a locate into it";
}

TEST_F (AudioLoopTest, SendSwitchedOffEndsTheNotesLeftSoundingAtTheNextBlocksStart)
{
    // SEND is switched off between two blocks, from any instance's window: this loop sees only the
    // switch, no All Notes Off request of its own.
    chords.addTriad (8.0, { 60, 64, 67 });
    const auto block = 512.0 / samplesPerBar;

    using Events = std::vector<std::tuple<int, int, int>>;   // status byte, first data byte, sample

    const auto play = [this] (double bars, bool playing, juce::MidiBuffer midi)
    {
        GuardedBuffer audio (2, 512);
        run (*audio.buffer, midi, at (bars, 120.0, playing));

        Events events;

        for (const auto meta : midi)
            events.emplace_back (meta.data[0], meta.data[1], meta.samplePosition);

        return events;
    };

    juce::MidiBuffer hostsOwn;
    hostsOwn.addEvent (juce::MidiMessage::controllerEvent (2, 7, 100), 10);
    const Events offsAndHostsOwn { { 0x80, 60, 0 }, { 0x80, 64, 0 }, { 0x80, 67, 0 }, { 0xb1, 7, 10 } };

    struct Case
    {
        const char* name;
        std::vector<double> sentFrom;   // blocks played with SEND on
        bool playingWhenOff;
        Events expected;                // in the first block that sees SEND off
    };

    const Case cases[] {
        { "while the chord sounds",           { 8.0 },                         true,  offsAndHostsOwn },
        { "after the host stopped",           { 8.0 },                         false, offsAndHostsOwn },
        { "a chord begun inside the block",   { 8.0 - 100.0 / samplesPerBar }, true,  offsAndHostsOwn },
        { "after the chord's own note-offs",  { 8.0, 9.0 - 200.0 / samplesPerBar }, true, { { 0xb1, 7, 10 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        sendMidi = true;

        for (const auto from : c.sentFrom)
            play (from, true, {});

        sendMidi = false;
        const auto offAt = c.sentFrom.back() + block;
        EXPECT_EQ (play (offAt, c.playingWhenOff, hostsOwn), c.expected);
        EXPECT_EQ (play (offAt + block, c.playingWhenOff, hostsOwn), (Events { { 0xb1, 7, 10 } })) << "released once";
    }
}

TEST_F (AudioLoopTest, ABlockSendsABoundedNumberOfChordEvents)
{
    sendMidi = true;

    for (int i = 0; i < 5000; ++i)
        chords.events.addEvent (juce::MidiMessage::noteOn (1, i % 128, (juce::uint8) 64), 8.0);

    juce::MidiBuffer midi;
    GuardedBuffer audio (2, 512);
    run (*audio.buffer, midi, at (8.0));

    EXPECT_GT (midi.getNumEvents(), 100);
    EXPECT_LE (midi.data.size(), AudioLoop::maxChordBytesPerBlock);
}

//==============================================================================
namespace
{
    /** A dense song of 16 bars: a triad on every bar, sharing notes with the next, and a short
        note every sixty-fourth of a bar, so that events fall on and near many block joins. */
    struct SongChords : AudioLoop::ChordSource
    {
        SongChords()
        {
            const std::initializer_list<int> triads[] { { 60, 64, 67 }, { 57, 60, 64 }, { 53, 57, 60 }, { 55, 59, 62 } };

            for (int bar = 0; bar < 16; ++bar)
            {
                for (auto note : triads[bar % 4])
                {
                    add (juce::MidiMessage::noteOn (1, note, (juce::uint8) 64), bar);
                    add (juce::MidiMessage::noteOff (1, note, (juce::uint8) 64), bar + 1.0 - 1.0 / 1024.0);
                }

                for (int k = 0; k < 64; ++k)
                {
                    // Every other one off the grid that hosts round to.
                    const auto note = 84 + k % 12;
                    add (juce::MidiMessage::noteOn (1, note, (juce::uint8) 64), bar + k / 64.0 + (k % 2) / 1024.0);
                    add (juce::MidiMessage::noteOff (1, note, (juce::uint8) 64), bar + (k + 0.5) / 64.0);
                }
            }

            std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
        }

        void add (const juce::MidiMessage& message, double bars)   { events.emplace_back (bars, message); }

        void visitEvents (const Arrangement::Snapshot&, double fromBars, double toBars, Visitor& visitor) noexcept override
        {
            auto it = std::lower_bound (events.begin(), events.end(), fromBars,
                                        [] (const auto& event, double t) { return event.first < t; });

            for (; it != events.end() && it->first < toBars; ++it)
                if (! visitor.visit (it->second, it->first))
                    return;
        }

        std::vector<std::pair<double, juce::MidiMessage>> events;
    };

    /** A span of the song that the host plays without a jump, in bars. */
    struct Pass
    {
        double from, to;
    };

    /** How a host plays the song: the spans it plays one after another, the sizes of its blocks
        (cut where a span ends, as hosts cut them at a loop's end or a locate) and how it reports
        the position of each block. */
    struct HostBehaviour
    {
        const char* name;
        std::vector<Pass> passes;
        int blockSize;                  // 0: sizes at random between 1 and 4096
        bool rounds;                    // the position reported to 1/1920 of a quarter, to the nearest
        juce::int64 preRoll = 0;        // samples played before the song's start, in blocks cut at it
        bool stopsBetweenPasses = false;
    };

    struct SentNote
    {
        int pass;
        bool on;
        int note;
        juce::int64 sample;   // on the song's timeline, where the host really played it
    };

    using NoteKey = std::tuple<int, bool, int>;   // pass, on, note

    std::map<NoteKey, std::vector<juce::int64>> byKey (const std::vector<SentNote>& notes)
    {
        std::map<NoteKey, std::vector<juce::int64>> result;

        for (const auto& n : notes)
            result[{ n.pass, n.on, n.note }].push_back (n.sample);

        for (auto& entry : result)
            std::sort (entry.second.begin(), entry.second.end());

        return result;
    }

    std::string describe (const NoteKey& key)
    {
        return "pass " + std::to_string (std::get<0> (key)) + (std::get<1> (key) ? ", on " : ", off ")
             + std::to_string (std::get<2> (key));
    }

    /** Every expected event sent exactly once, within the allowed samples of its own; nothing else sent. */
    void expectSentOnce (const std::vector<SentNote>& sent, const std::vector<SentNote>& expected, juce::int64 allowed)
    {
        const auto got = byKey (sent);
        const auto want = byKey (expected);

        for (const auto& [key, samples] : got)
            EXPECT_EQ (want.count (key), 1u) << describe (key) << " sent at " << samples[0];

        for (const auto& [key, samples] : want)
        {
            const auto found = got.find (key);
            ASSERT_NE (found, got.end()) << describe (key) << " never sent";
            ASSERT_EQ (found->second.size(), samples.size()) << describe (key);

            for (size_t i = 0; i < samples.size(); ++i)
                EXPECT_LE (std::abs (found->second[i] - samples[i]), allowed) << describe (key) << " at " << samples[i];
        }
    }

    /** An audio loop as a host drives it, over a verse and a chorus of eight bars, every part sounding. */
    struct HostedLoop
    {
        HostedLoop()
        {
            loop.prepare (sampleRate, 2);
            parts.fill (MuteMask::spanning (1.0));
        }

        AudioLoop loop;
        DawInfo info;
        const Arrangement::Snapshot arrangement { { BlockType::Verse, BlockType::Chorus }, std::vector<int> (8, Length::Eight) };
        std::array<MuteMask, BlockType::count> parts;
        juce::AudioBuffer<float> audio { 2, 4096 };
        juce::MidiBuffer midi;
    };

    /** In the order sent, every note alternates on and off. */
    void expectAlternating (const std::vector<SentNote>& sent)
    {
        std::map<int, bool> on;

        for (const auto& n : sent)
        {
            EXPECT_NE (on[n.note], n.on) << "note " << n.note << " at " << n.sample;
            on[n.note] = n.on;
        }
    }
}

TEST (AudioLoopHosts, EveryChordEventIsSentOnceHoweverTheHostRoundsCutsOrJumps)
{
    const HostBehaviour behaviours[] {
        { "exact positions",                { { 0.0, 16.0 } }, 1024, false },
        { "rounded to 1/1920 quarter",      { { 0.0, 16.0 } }, 1024, true },
        { "random block sizes",             { { 0.0, 16.0 } }, 0,    false },
        { "random sizes, rounded",          { { 0.0, 16.0 } }, 0,    true },
        { "pre-roll of 1776 samples",       { { 0.0, 16.0 } }, 1024, true, 1776 },
        { "two-bar loop played three times", { { 0.0, 8.0 }, { 6.0, 8.0 }, { 6.0, 16.0 } }, 1024, true },
        { "locate forward while playing",   { { 0.0, 5.3 }, { 9.7, 16.0 } }, 0, true },
        { "stop and start",                 { { 0.0, 5.3 }, { 5.3, 16.0 } }, 1000, false, 0, true },
    };

    SongChords song;
    juce::int64 eventsInGaps = 0, eventsInOverlaps = 0;

    for (const auto bpm : { 12.0, 120.0, 360.0 })
    {
        const auto samplesPerBarHere = 4.0 / bpm * 60.0 * sampleRate;
        const auto samplesOf = [&] (double bars) { return (juce::int64) std::floor (bars * samplesPerBarHere + 1.0e-6); };
        const auto tick = samplesPerBarHere / (4.0 * 1920.0);

        for (const auto& host : behaviours)
        {
            SCOPED_TRACE (juce::String (host.name) + " at " + juce::String (bpm) + " bpm");

            HostedLoop hosted;
            std::mt19937 random (18);
            std::uniform_int_distribution<int> sizes (1, 4096);

            std::vector<SentNote> sent;
            std::optional<juce::int64> lastWindowEnd;   // in samples, as reported

            const auto play = [&] (juce::int64 sample, int n, bool playing, int pass)
            {
                auto quarters = (double) sample / samplesPerBarHere * 4.0;

                if (host.rounds)
                    quarters = std::round (quarters * 1920.0) / 1920.0;

                hosted.audio.setSize (2, n, false, false, true);
                hosted.midi.clear();

                const juce::Optional<PositionInfo> position (at (quarters * 0.25, bpm, playing));
                const AudioLoop::Block block { hosted.arrangement, MuteMask::spanning (16.0), hosted.parts, position, true, 1.0,
                                               2, sampleRate, &song };
                hosted.loop.process (hosted.audio, hosted.midi, block, hosted.info);

                for (const auto meta : hosted.midi)
                {
                    const auto message = meta.getMessage();
                    ASSERT_TRUE (message.isNoteOnOrOff());
                    sent.push_back ({ pass, message.isNoteOn(), message.getNoteNumber(), sample + meta.samplePosition });
                }

                // Where the windows of the reported positions would miss or overlap each other.
                const auto reportedStart = (juce::int64) std::floor (quarters * 0.25 * samplesPerBarHere + 1.0e-6);

                if (lastWindowEnd.has_value() && playing && std::abs (*lastWindowEnd - reportedStart) < 2 * tick)
                {
                    for (const auto& event : song.events)
                    {
                        const auto s = samplesOf (event.first);
                        eventsInGaps += s >= *lastWindowEnd && s < reportedStart;
                        eventsInOverlaps += s >= reportedStart && s < *lastWindowEnd;
                    }
                }

                lastWindowEnd = playing ? std::optional<juce::int64> (reportedStart + n) : std::nullopt;
            };

            // The host's blocks, and what a host that played every event once would have sent.
            std::vector<SentNote> expected;
            std::set<int> sounding;
            auto cycleLeft = 0;

            for (int pass = 0; pass < (int) host.passes.size(); ++pass)
            {
                const auto start = samplesOf (host.passes[(size_t) pass].from) - (pass == 0 ? host.preRoll : 0);
                const auto end = samplesOf (host.passes[(size_t) pass].to);

                if (pass > 0 && host.stopsBetweenPasses)
                {
                    for (int i = 0; i < 3; ++i)
                        play (start, 512, false, pass);

                    cycleLeft = 0;
                }

                for (auto note : sounding)
                    expected.push_back ({ pass, false, note, start });

                sounding.clear();

                for (const auto& event : song.events)
                {
                    const auto s = samplesOf (event.first);

                    if (s < start || s >= end)
                        continue;

                    const auto note = event.second.getNoteNumber();

                    if (event.second.isNoteOn())
                        sounding.insert (note);
                    else if (sounding.erase (note) == 0)
                        continue;   // its note-on lay before the pass

                    expected.push_back ({ pass, event.second.isNoteOn(), note, s });
                }

                for (auto s = start; s < end;)
                {
                    if (cycleLeft == 0)
                        cycleLeft = host.blockSize > 0 ? host.blockSize : sizes (random);

                    // Blocks are cut at the song's start and where the pass ends.
                    const auto n = (int) std::min ({ (juce::int64) cycleLeft, end - s, s < 0 ? -s : end - s });
                    play (s, n, true, pass);

                    if (::testing::Test::HasFatalFailure())
                        return;

                    s += n;
                    cycleLeft -= n;
                }
            }

            expectSentOnce (sent, expected, host.rounds ? (juce::int64) std::ceil (tick) + 1 : 0);
            expectAlternating (sent);

            if (::testing::Test::HasFailure())
                return;
        }
    }

    // The rounded positions really put events where the reported windows miss or overlap.
    EXPECT_GT (eventsInGaps, 0);
    EXPECT_GT (eventsInOverlaps, 0);
}

TEST (AudioLoopHosts, FollowsATempoRampWithoutLosingOrRepeatingAnEvent)
{
    // From 60 to 240 bpm over the 16 bars, reported as hosts do: the tempo at each block's start
    // and the exact position. The sum of the blocks' spans at those tempos falls ever further
    // behind the positions, by far more than any rounding: the loop must follow the host without
    // taking that for a jump.
    constexpr double startTempo = 60.0, rate = 180.0 / 25.6;   // bpm per second
    const auto quartersAt = [&] (double seconds) { return (startTempo * seconds + rate * seconds * seconds * 0.5) / 60.0; };
    const auto secondsAt = [&] (double quarters) { return (std::sqrt (startTempo * startTempo + 2.0 * rate * 60.0 * quarters) - startTempo) / rate; };

    SongChords song;
    HostedLoop hosted;
    std::vector<SentNote> sent, expected;
    const auto end = (juce::int64) (secondsAt (64.0) * sampleRate);

    for (juce::int64 sample = 0; sample < end; sample += 4096)
    {
        const auto seconds = (double) sample / sampleRate;
        const auto n = (int) std::min ((juce::int64) 4096, end - sample);
        hosted.audio.setSize (2, n, false, false, true);
        hosted.midi.clear();

        const juce::Optional<PositionInfo> position (at (quartersAt (seconds) * 0.25, startTempo + rate * seconds));
        const AudioLoop::Block block { hosted.arrangement, MuteMask::spanning (16.0), hosted.parts, position, true, 1.0, 2, sampleRate, &song };
        hosted.loop.process (hosted.audio, hosted.midi, block, hosted.info);

        for (const auto meta : hosted.midi)
            sent.push_back ({ 0, meta.getMessage().isNoteOn(), meta.getMessage().getNoteNumber(), sample + meta.samplePosition });
    }

    for (const auto& event : song.events)
        expected.push_back ({ 0, event.second.isNoteOn(), event.second.getNoteNumber(),
                              (juce::int64) (secondsAt (event.first * 4.0) * sampleRate) });

    // The loop's own count stays within 1/960 of a quarter of the host's positions, and within a
    // block the tempo of its start places the events: together under 1/480 of a quarter (100
    // samples at 60 bpm).
    expectSentOnce (sent, expected, 100);
    expectAlternating (sent);
}
