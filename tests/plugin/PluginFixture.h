#pragma once

#include <PluginHost.h>
#include <StateChunk.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

/** The bundle under test: the one this build made, or the one named by ZELVANO_TEST_BUNDLE. */
juce::File getPluginBundle();

/** The bytes of a block, for comparing and printing (JUCE's own comparison trips over empty blocks). */
std::string bytesOf (const juce::MemoryBlock& block);

/** A test with the plug-in loaded from its bundle and one instance of it, not yet prepared
    (runBlocks prepares it at 48 kHz with blocks of 512 samples). */
class PluginFixture : public testing::Test
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    void SetUp() override;
    void TearDown() override;

    /** SetUp from the factory settings (scale M, "UI Sync" on), whatever a test before it in this
        process chose: the settings are written when the last instance goes. */
    void setUpWithFactorySettings();

    /** Another instance from the same host; nullptr, with a test failure, when it cannot be made. */
    std::unique_ptr<HostedPlugin> createInstance();

    /** The plug-in chunk that a new instance of this process saves after restoring a host state. */
    juce::MemoryBlock restoreIntoFreshInstance (const juce::MemoryBlock& hostState);

    /** The same, with the instance made in a fresh process; empty, with a test failure, when the
        child fails. */
    juce::MemoryBlock restoreInFreshProcess (const juce::MemoryBlock& hostState);

    PluginHost host;
    std::unique_ptr<HostedPlugin> plugin;
};
