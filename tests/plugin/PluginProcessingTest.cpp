/*
 * Runs the hosted instance through transports, sample rates and block sizes, and checks that its
 * output only ever lowers a constant input. Each check goes through onlyAttenuates, which walks
 * every channel and sample of a recording. A single instance is kept across the cases of one test,
 * so a later case meets whatever state the earlier ones left: a transport change without a new
 * prepare, or a second prepare after audio has run. The instance test runs two instances in turn.
 * It then copies one instance's saved chunk into the other, destroys the first, and checks that
 * the second keeps running and saves the same bytes.
 */
#include "PluginFixture.h"

#include <cmath>

namespace
{
    /** The plug-in only ever mutes: every output sample of a constant input lies between silence
        and the input, and none is NaN or infinite. */
    testing::AssertionResult onlyAttenuates (const Recording& recording)
    {
        for (int channel = 0; channel < recording.getNumChannels(); ++channel)
        {
            for (juce::int64 i = 0; i < recording.getNumSamples(); ++i)
            {
                const auto gain = recording.getGain (channel, i);

                // std::isfinite rejects NaN and both infinities, and the range check rejects a
                // negative gain and any gain above 1.
                if (! std::isfinite (gain) || gain < 0.0f || gain > 1.0f)
                    return testing::AssertionFailure() << "gain " << gain << " on channel " << channel << " at sample " << i;
            }
        }

        return testing::AssertionSuccess();
    }
}

using PluginProcessing = PluginFixture;

TEST_F (PluginProcessing, LetsAFreshInstanceSound)
{
    plugin->setTransport (Transport::playingAt (120.0, 0.0));
    const auto recording = plugin->runBlocks (8);

    // Any ramp from the start has ended after 5 ms.
    const auto afterRamp = (juce::int64) (sampleRate * 0.005) + 1;

    ASSERT_EQ (recording.getNumChannels(), 2);

    for (int channel = 0; channel < recording.getNumChannels(); ++channel)
    {
        const auto gains = recording.getGainRange (channel, afterRamp, recording.getNumSamples());
        // A range that both starts and ends at 1 means the sound passes unchanged on this channel
        // after the ramp.
        EXPECT_EQ (gains.getStart(), 1.0f) << "channel " << channel;
        EXPECT_EQ (gains.getEnd(), 1.0f) << "channel " << channel;
    }
}

TEST_F (PluginProcessing, SurvivesAnyTransportTheHostReports)
{
    auto bpmOnly = Transport::reportingNothing();
    // A host that reports a position and a tempo but nothing else, which reportingNothing leaves
    // unset.
    bpmOnly.reportsPosition = true;
    bpmOnly.bpm = 90.0;

    auto sixEight = Transport::playingAt (120.0, 10.0);
    // Ten beats in with six eighths to the bar, so the bar is not four beats.
    sixEight.timeSignature = juce::AudioPlayHead::TimeSignature { 6, 8 };

    const struct
    {
        const char* name;
        Transport transport;
    } cases[] = {
        { "playing from the start", Transport::playingAt (120.0, 0.0) },
        { "stopped", Transport::stoppedAt (120.0, 0.0) },
        { "reporting nothing", Transport::reportingNothing() },
        { "tempo only", bpmOnly },
        { "tempo far above the range", Transport::playingAt (500.0, 0.0) },
        { "tempo far below the range", Transport::playingAt (5.0, 0.0) },
        { "zero tempo", Transport::playingAt (0.0, 0.0) },
        { "before the start", Transport::playingAt (120.0, -16.0) },
        { "far past the end", Transport::playingAt (120.0, 100000.0) },
        { "six-eight", sixEight },
    };

    // The cases share one instance and are not prepared again between them, so a transport change
    // arrives while the instance is running.
    for (const auto& c : cases)
    {
        plugin->setTransport (c.transport);
        EXPECT_TRUE (onlyAttenuates (plugin->runBlocks (16))) << c.name;
    }
}

TEST_F (PluginProcessing, SurvivesOddBlockSizesAndASecondPrepare)
{
    const struct
    {
        double sampleRate;
        int maximumBlockSize;
        juce::int64 samples;
    } cases[] = {
        { 48000.0, 1, 64 },           // one sample at a time
        { 44100.0, 4096, 3 * 4096 + 17 },
        { 96000.0, 480, 10000 },
        { 22050.0, 7, 1000 },
    };

    plugin->setTransport (Transport::playingAt (120.0, 0.0));

    for (const auto& c : cases)
    {
        // Preparing again on an instance that has already run. The sample counts are not whole
        // blocks: 3 × 4096 + 17 = 12305.
        plugin->prepare (c.sampleRate, c.maximumBlockSize);
        const auto recording = plugin->runSamples (c.samples);

        // runSamples must give back exactly the count it was asked for, including a last block
        // shorter than the rest.
        EXPECT_EQ (recording.getNumSamples(), c.samples) << c.sampleRate << " Hz";
        EXPECT_TRUE (onlyAttenuates (recording)) << c.sampleRate << " Hz, blocks of " << c.maximumBlockSize;
    }
}

//==============================================================================
using PluginInstances = PluginFixture;

TEST_F (PluginInstances, TwoInstancesRunAndSaveSideBySide)
{
    // A second instance made by the same host, alive next to the fixture's own.
    auto second = createInstance();
    ASSERT_NE (second, nullptr);

    plugin->setTransport (Transport::playingAt (120.0, 0.0));
    second->setTransport (Transport::playingAt (120.0, 0.0));

    for (int i = 0; i < 8; ++i)
    {
        // The two instances take turns, four blocks each, eight times over.
        EXPECT_TRUE (onlyAttenuates (plugin->runBlocks (4)));
        EXPECT_TRUE (onlyAttenuates (second->runBlocks (4)));
    }

    const auto firstChunk = plugin->getPluginChunk();
    // The second instance takes the first one's state while both are alive.
    second->setPluginChunk (firstChunk);

    // The first instance goes while the second plays on and saves.
    plugin.reset();
    EXPECT_TRUE (onlyAttenuates (second->runBlocks (8)));
    // The second instance still saves the first one's bytes after the first is gone.
    EXPECT_EQ (bytesOf (second->getPluginChunk()), bytesOf (firstChunk));
}
