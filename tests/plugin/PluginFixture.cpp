/*
 * Loads the plug-in bundle into a host once per test and makes one instance of it, and offers
 * helpers that restore a saved host state into a second instance, either in this process or in a
 * child process started through FreshProcess. SetUp must run before any helper, since every helper
 * uses the fixture's host or the bundle it loaded. The child's task is registered under a name,
 * and restoreInFreshProcess asks for it by that same name.
 */
#include "PluginFixture.h"
#include "FreshProcess.h"

juce::File getPluginBundle()
{
    // An environment variable that is set and not empty wins over the bundle this build made.
    if (const auto* named = std::getenv ("ZELVANO_TEST_BUNDLE"); named != nullptr && *named != 0)
        return juce::File (named);

    // The library lies in <bundle>/Contents/<architecture>-<system>.
    return juce::File (ZELVANO_VST3_BINARY_FOLDER).getParentDirectory().getParentDirectory();
}

std::string bytesOf (const juce::MemoryBlock& block)
{
    // An empty block gives an empty string without reading its data pointer, so two empty blocks
    // compare equal.
    return block.isEmpty() ? std::string() : std::string (static_cast<const char*> (block.getData()), block.getSize());
}

void PluginFixture::SetUp()
{
    const auto loaded = host.loadBundle (getPluginBundle());
    // A fatal failure here ends SetUp, and the test body does not run.
    ASSERT_TRUE (loaded.wasOk()) << loaded.getErrorMessage();

    plugin = createInstance();
    ASSERT_NE (plugin, nullptr);
}

void PluginFixture::setUpWithFactorySettings()
{
    const auto config = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    // Without a configuration folder there is nowhere known to clear, so the test stops rather
    // than read settings left by an earlier test.
    ASSERT_TRUE (config.isNotEmpty());
    juce::File (config).getChildFile ("Zelvano").deleteRecursively();

    // The plug-in's folder is gone before the instance is made, so the instance finds no saved
    // settings.
    PluginFixture::SetUp();
}

void PluginFixture::TearDown()
{
    // The instance goes before the host that loaded it, and it is the last instance, so its
    // settings are written now.
    plugin.reset();
}

std::unique_ptr<HostedPlugin> PluginFixture::createInstance()
{
    juce::String error;
    auto instance = host.createInstance (sampleRate, blockSize, error);

    if (instance == nullptr)
        ADD_FAILURE() << "Cannot create an instance: " << error;

    return instance;
}

juce::MemoryBlock PluginFixture::restoreIntoFreshInstance (const juce::MemoryBlock& hostState)
{
    auto fresh = createInstance();

    // The failure is already recorded by createInstance, and an empty chunk never matches a real
    // saved one.
    if (fresh == nullptr)
        return {};

    fresh->setHostState (hostState);
    return fresh->getPluginChunk();
}

// Runs in the child: a new host, a new instance, the state restored and saved again.
static const FreshProcess::Registration restoreAndSave ("restoreAndSave",
    [] (const juce::MemoryBlock& hostState, juce::MemoryBlock& pluginChunk)
    {
        // The child has a host of its own and shares nothing with the parent's fixture.
        PluginHost freshHost;

        if (const auto loaded = freshHost.loadBundle (getPluginBundle()); loaded.failed())
            return loaded;

        juce::String error;
        // These are the same rate and block size as the fixture's constants.
        auto instance = freshHost.createInstance (48000.0, 512, error);

        if (instance == nullptr)
            return juce::Result::fail (error);

        instance->setHostState (hostState);
        pluginChunk = instance->getPluginChunk();
        return juce::Result::ok();
    });

juce::MemoryBlock PluginFixture::restoreInFreshProcess (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock pluginChunk;
    // The name must match the registration above, or no task runs in the child.
    const auto result = FreshProcess::run ("restoreAndSave", hostState, pluginChunk);

    if (result.failed())
        ADD_FAILURE() << result.getErrorMessage();

    return pluginChunk;
}
