#include "PluginFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace
{
    // The "Default" arrangement starts with an 8-bar Intro and an 8-bar Verse; at 120 bpm and
    // 48 kHz a bar lasts 96000 samples and a 5 ms ramp 240.
    constexpr juce::int64 samplesPerBar = 96000;
    constexpr juce::int64 rampSamples = 240;

    /** Changes the plug-in's saved state and hands it back, as a host restoring a project does. */
    void editState (HostedPlugin& plugin, const std::function<void (juce::XmlElement& global, juce::XmlElement& local)>& edit)
    {
        auto xml = plugin.getStateXml();
        ASSERT_NE (xml, nullptr);

        auto* global = xml->getChildByName ("Global");
        auto* local = xml->getChildByName ("Local");
        ASSERT_NE (global, nullptr);
        ASSERT_NE (local, nullptr);

        edit (*global, *local);
        plugin.setPluginChunk (StateChunk::chunkFromXml (*xml));
    }

    void setRange (juce::XmlElement& local, const char* name, bool muted, double begin, double end, double length)
    {
        auto* range = local.getChildByName (name);
        ASSERT_NE (range, nullptr) << name;
        range->setAttribute ("muted", muted);
        range->setAttribute ("begin", begin);
        range->setAttribute ("end", end);
        range->setAttribute ("length", length);
    }

    struct Note
    {
        juce::int64 sample;
        bool on;
        int number;

        bool operator== (const Note& other) const
        {
            return sample == other.sample && on == other.on && number == other.number;
        }
    };

    std::ostream& operator<< (std::ostream& out, const Note& note)
    {
        return out << (note.on ? "on " : "off ") << note.number << " at " << note.sample;
    }
}

using AudioLoopIntegration = PluginFixture;

TEST_F (AudioLoopIntegration, MutesOnTheBarLineWithAWholeBarGrid)
{
    editState (*plugin, [] (juce::XmlElement&, juce::XmlElement& local)
    {
        local.setAttribute ("BeatResolution", 1.0);
        setRange (local, "MuteMask0", true, 0.0, 8.0, 8.0);   // every Verse muted
    });

    // From bar 7: the Verse starts after one bar, inside a block of 512 samples.
    plugin->setTransport (Transport::playingAt (120.0, 28.0));
    const auto recording = plugin->runSamples (samplesPerBar + 2048);

    EXPECT_EQ (recording.findGainChange (0, 0, recording.getNumSamples()), samplesPerBar);
    EXPECT_EQ (recording.findGainChange (1, 0, recording.getNumSamples()), samplesPerBar);
    EXPECT_GT (recording.getGain (0, samplesPerBar + rampSamples - 2), 0.0f);
    EXPECT_EQ (recording.getGain (0, samplesPerBar + rampSamples - 1), 0.0f) << "the ramp lasts 5 ms";
    EXPECT_EQ (recording.getGainRange (0, samplesPerBar + rampSamples, recording.getNumSamples()), juce::Range<float> (0.0f, 0.0f));
}

TEST_F (AudioLoopIntegration, HalfBarGridRampsFromTheFirstSampleOfTheBlockThatSeesTheEdge)
{
    editState (*plugin, [] (juce::XmlElement&, juce::XmlElement& local)
    {
        local.setAttribute ("BeatResolution", 0.5);
        setRange (local, "BigMuteMask", false, 0.0, 8.5, 104.0);   // silent from bar 8.5 on
    });

    plugin->setTransport (Transport::playingAt (120.0, 28.0));
    const auto recording = plugin->runSamples (2 * samplesPerBar);

    // Bar 8.5 lies 144000 samples in; with the grid at half a bar the look-ahead reaches 256.5
    // samples, first from the block that starts at 143872, and the grid lines 8.0 and 8.5 share
    // their bar: that whole block ramps, from before the edge.
    const juce::int64 blockStart = 281 * blockSize;
    EXPECT_EQ (recording.findGainChange (0, 0, recording.getNumSamples()), blockStart);
    EXPECT_EQ (recording.getGain (0, blockStart + rampSamples - 1), 0.0f);
    EXPECT_EQ (recording.getGainRange (0, blockStart + rampSamples, recording.getNumSamples()), juce::Range<float> (0.0f, 0.0f));
}

TEST_F (AudioLoopIntegration, RampsBackUpOverFiveMilliseconds)
{
    editState (*plugin, [] (juce::XmlElement&, juce::XmlElement& local)
    {
        setRange (local, "MuteMask5", true, 0.0, 8.0, 8.0);   // the Intro muted
    });

    plugin->setTransport (Transport::playingAt (120.0, 28.0));
    const auto recording = plugin->runSamples (2 * samplesPerBar);

    EXPECT_EQ (recording.getGainRange (0, rampSamples, samplesPerBar), juce::Range<float> (0.0f, 0.0f));
    EXPECT_EQ (recording.findGainChange (0, samplesPerBar - 1, recording.getNumSamples()), samplesPerBar);
    EXPECT_LT (recording.getGain (0, samplesPerBar + rampSamples - 2), 1.0f);
    EXPECT_EQ (recording.getGain (0, samplesPerBar + rampSamples - 1), 1.0f);
}

TEST_F (AudioLoopIntegration, SendsTheDefaultChordsOnChannelOneWhilePlayingWithSendMidiOn)
{
    editState (*plugin, [] (juce::XmlElement& global, juce::XmlElement&)
    {
        global.setAttribute ("sendMidi", true);
    });

    plugin->setTransport (Transport::playingAt (120.0, 0.0));
    const auto recording = plugin->runSamples (samplesPerBar + 4096);

    std::vector<Note> notes;

    for (const auto& event : recording.getMidi())
    {
        ASSERT_TRUE (event.message.isNoteOnOrOff()) << event.message.getDescription();
        EXPECT_EQ (event.message.getChannel(), 1);
        EXPECT_EQ (event.message.getVelocity(), 64);
        notes.push_back ({ event.sample, event.message.isNoteOn(), event.message.getNoteNumber() });
    }

    // The Intro's G major for one bar, less 1/1024 bar (93.75 samples), then C major.
    const std::vector<Note> expected {
        { 0, true, 67 }, { 0, true, 71 }, { 0, true, 74 },
        { 95906, false, 67 }, { 95906, false, 71 }, { 95906, false, 74 },
        { 96000, true, 60 }, { 96000, true, 64 }, { 96000, true, 67 },
    };

    EXPECT_EQ (notes, expected);
}

TEST_F (AudioLoopIntegration, SendsNoChordsWhileStoppedOrWithSendMidiOff)
{
    const struct
    {
        bool sendMidi;
        Transport transport;
    } cases[] {
        { true,  Transport::stoppedAt (120.0, 0.0) },
        { false, Transport::playingAt (120.0, 0.0) },
        { false, Transport::stoppedAt (120.0, 0.0) },
    };

    for (const auto& c : cases)
    {
        editState (*plugin, [&] (juce::XmlElement& global, juce::XmlElement&)
        {
            global.setAttribute ("sendMidi", c.sendMidi);
        });

        plugin->setTransport (c.transport);
        EXPECT_TRUE (plugin->runSamples (samplesPerBar).getMidi().empty())
            << "sendMidi " << c.sendMidi << ", playing " << c.transport.playing;
    }
}

TEST_F (AudioLoopIntegration, SendsEveryChordOnceThroughAPreRollWithTheHostsPositionRounded)
{
    editState (*plugin, [] (juce::XmlElement& global, juce::XmlElement&)
    {
        global.setAttribute ("sendMidi", true);
    });

    // As one host plays: cycles of 1024 samples from 1776 samples before the song, the cycle that
    // holds the start cut there, and each block's position rounded to 1/1920 of a quarter (12.5
    // samples here), so that consecutive blocks overlap or leave gaps of a few samples.
    const auto play = [] (HostedPlugin& instance, bool rounded)
    {
        constexpr juce::int64 preRoll = 1776, end = 16 * samplesPerBar + 4096;
        constexpr double samplesPerQuarter = 24000.0;

        instance.prepare (sampleRate, 1024);
        std::vector<Note> notes;

        for (auto start = -preRoll; start < end;)
        {
            const auto nextCycle = start + 1024 - (start + preRoll) % 1024;
            const auto n = (int) (std::min ({ nextCycle, end, start < 0 ? (juce::int64) 0 : end }) - start);
            auto quarters = (double) start / samplesPerQuarter;

            if (rounded)
                quarters = std::round (quarters * 1920.0) / 1920.0;

            instance.setTransport (Transport::playingAt (120.0, quarters));

            // 16 bars, up to the middle of the gap between bar 15's note-offs (94 samples before
            // bar 16) and bar 16's note-ons, which a rounded position may send a sample early.
            const auto recording = instance.runSamples (n);

            for (const auto& event : recording.getMidi())
                if (start + event.offset < 16 * samplesPerBar - 47)
                    notes.push_back ({ start + event.offset, event.message.isNoteOn(), event.message.getNoteNumber() });

            start += n;
        }

        return notes;
    };

    auto roundingHost = createInstance();
    ASSERT_NE (roundingHost, nullptr);

    const auto exact = play (*plugin, false);
    const auto rounded = play (*roundingHost, true);

    const auto noteOnsBefore = [] (const std::vector<Note>& notes, juce::int64 sample)
    {
        return std::count_if (notes.begin(), notes.end(), [&] (const Note& n) { return n.on && n.sample < sample; });
    };

    // Two chords in the first two bars (the third one's note-ons may come a rounding step early).
    EXPECT_EQ (noteOnsBefore (exact, 2 * samplesPerBar - 47), 6);
    EXPECT_EQ (noteOnsBefore (rounded, 2 * samplesPerBar - 47), 6) << "the first chord is sent once";

    // The same events as with exact positions, each within a rounding step of its sample.
    ASSERT_EQ (rounded.size(), exact.size());
    ASSERT_GT (exact.size(), 40u);

    for (size_t i = 0; i < exact.size(); ++i)
    {
        EXPECT_EQ (rounded[i].on, exact[i].on) << i;
        EXPECT_EQ (rounded[i].number, exact[i].number) << i;
        EXPECT_LE (std::abs (rounded[i].sample - exact[i].sample), 13) << exact[i];
    }

    // Every note alternates on and off.
    std::map<int, bool> sounding;

    for (const auto& note : rounded)
    {
        EXPECT_NE (sounding[note.number], note.on) << note;
        sounding[note.number] = note.on;
    }
}
