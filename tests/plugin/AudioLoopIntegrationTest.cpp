#include "PluginFixture.h"

#include <functional>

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
