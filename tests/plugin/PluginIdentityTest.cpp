/*
 * Checks what the plug-in tells a host about itself: its description, which MIDI it takes and
 * sends, its parameters and programs, its buses and which channel layouts it accepts. Every test
 * runs on the fixture's single instance, so every test starts from a fresh load. The layout test
 * asks about a layout without setting it. The mono test sets the layout, then prepares and runs
 * the instance, and checks the channel count that reaches the recording.
 */
#include "PluginFixture.h"

using PluginIdentity = PluginFixture;

TEST_F (PluginIdentity, DescribesItselfAsZelvanoByQuennetVersion101Fx)
{
    const auto& description = host.getDescription();

    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (description.name, "Zelvano");
    EXPECT_EQ (description.manufacturerName, "Quennet");
    EXPECT_EQ (description.version, "101");
    // The host's category string may name more than one kind, so only "Fx" is required in it.
    EXPECT_TRUE (description.category.contains ("Fx")) << description.category;
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (plugin->getInstance().getName(), "Zelvano");
}

TEST_F (PluginIdentity, SendsMidiOnOneOutputAndTakesNone)
{
    auto& instance = plugin->getInstance();

    // The framework reports MIDI output, and the VST3 bus counts show it as one event output bus
    // with no event input bus.
    EXPECT_FALSE (instance.acceptsMidi());
    EXPECT_TRUE (instance.producesMidi());
    EXPECT_FALSE (instance.isMidiEffect());
    EXPECT_EQ (plugin->getVst3EventBusCount (true), 0);
    EXPECT_EQ (plugin->getVst3EventBusCount (false), 1);
}

TEST_F (PluginIdentity, OffersTheHostOnlyItsBypassSwitch)
{
    auto& instance = plugin->getInstance();
    const auto& parameters = instance.getParameters();

    // The plug-in declares none; the framework's VST3 wrapper adds the host's bypass.
    ASSERT_EQ (parameters.size(), 1);
    // The one parameter must be the same object the instance reports as its bypass.
    EXPECT_EQ (instance.getBypassParameter(), parameters[0]);
}

TEST_F (PluginIdentity, OffersOneProgramNamedDefault)
{
    EXPECT_EQ (plugin->getVst3ProgramNames(), juce::StringArray { "Default" });
}

//==============================================================================
using PluginBuses = PluginFixture;

TEST_F (PluginBuses, StartsWithStereoInputAndOutput)
{
    auto& instance = plugin->getInstance();

    // These are fatal, because getBus is only called once exactly one bus exists on each side.
    ASSERT_EQ (instance.getBusCount (true), 1);
    ASSERT_EQ (instance.getBusCount (false), 1);
    EXPECT_EQ (instance.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (instance.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (instance.getChannelLayoutOfBus (true, 0), juce::AudioChannelSet::stereo());
    EXPECT_EQ (instance.getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());
}

TEST_F (PluginBuses, AcceptsMonoOrStereoOnlyWhenInputMatchesOutput)
{
    using Set = juce::AudioChannelSet;

    const struct
    {
        Set input, output;
        bool accepted;
    } cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::stereo(), Set::create5point1(), false },
    };

    // Each pair is only asked about, never applied, so one case cannot change the next; the
    // printed descriptions name the failing pair.
    for (const auto& c : cases)
        EXPECT_EQ (plugin->supportsLayout (c.input, c.output), c.accepted)
            << c.input.getDescription() << " in, " << c.output.getDescription() << " out";
}

TEST_F (PluginBuses, ProcessesMonoWhenTheHostSetsMonoBuses)
{
    // The layout has to be set before prepare, so that the instance is prepared for mono buses.
    ASSERT_TRUE (plugin->setLayout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono()));

    plugin->prepare (sampleRate, blockSize);
    const auto recording = plugin->runBlocks (4);

    EXPECT_EQ (plugin->getInstance().getTotalNumInputChannels(), 1);
    EXPECT_EQ (recording.getNumChannels(), 1);
    // Four blocks of 512 samples give 2048 samples.
    EXPECT_EQ (recording.getNumSamples(), 4 * blockSize);
}
