#pragma once

#include "HostedPlugin.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** A headless VST3 host: finds the plug-in in a bundle and makes instances of it.

    It needs no display and no running message loop, but every call (and every call on its
    instances) must come from the thread that constructed it, which becomes JUCE's message thread. */
class PluginHost
{
public:
    PluginHost();
    ~PluginHost();

    /** Reads the plug-in's description from a bundle, given by its ".vst3" folder. */
    juce::Result loadBundle (const juce::File& bundle);

    bool isLoaded() const noexcept                              { return loaded; }
    const juce::PluginDescription& getDescription() const noexcept { return description; }

    /** A new instance with its default buses, not yet prepared; nullptr and the reason on failure. */
    std::unique_ptr<HostedPlugin> createInstance (double sampleRate, int blockSize, juce::String& error);

    /** Where a user's VST3 plug-ins live on Linux (the demo's default). */
    static juce::File getUserBundleFolder();

private:
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
    bool loaded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginHost)
};
