/*
 * Loads one VST3 bundle's plug-in description and makes HostedPlugin instances from it. The format
 * manager holds only the VST3 format. loadBundle must succeed before createInstance can produce
 * anything.
 */
#include "PluginHost.h"

PluginHost::PluginHost()
{
    formats.addFormat (new juce::VST3PluginFormat());
}

PluginHost::~PluginHost() = default;

juce::Result PluginHost::loadBundle (const juce::File& bundle)
{
    // Cleared first, so a failed load leaves no earlier description usable by createInstance.
    loaded = false;

    // The bundle is the folder; the library inside it is not a plug-in path of its own.
    if (! bundle.isDirectory() || ! bundle.hasFileExtension (".vst3"))
        return juce::Result::fail ("Not a VST3 bundle folder: " + bundle.getFullPathName());

    // VST3 is the only format added in the constructor, so index 0 is always that format.
    auto* format = formats.getFormat (0);
    juce::OwnedArray<juce::PluginDescription> found;

   #if JUCE_WINDOWS
    // JUCE's Windows host loads the library inside the bundle, not the bundle folder.
    const auto library = bundle.getChildFile ("Contents/x86_64-win").getChildFile (bundle.getFileName());
    format->findAllTypesForFile (found, library.getFullPathName());
   #else
    format->findAllTypesForFile (found, bundle.getFullPathName());
   #endif

    if (found.isEmpty())
        return juce::Result::fail ("No VST3 plug-in could be loaded from " + bundle.getFullPathName());

    // If the bundle holds several types, only the first is kept.
    description = *found.getFirst();
    loaded = true;
    return juce::Result::ok();
}

std::unique_ptr<HostedPlugin> PluginHost::createInstance (double sampleRate, int blockSize, juce::String& error)
{
    if (! loaded)
    {
        error = "No bundle is loaded";
        return {};
    }

    auto instance = formats.createPluginInstance (description, sampleRate, blockSize, error);

    if (instance == nullptr)
    {
        // When the format reports no reason, a fixed message is used so that a null result always
        // comes with an error.
        if (error.isEmpty())
            error = "The plug-in could not be instantiated";

        return {};
    }

    return std::make_unique<HostedPlugin> (std::move (instance));
}

juce::File PluginHost::getUserBundleFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3");
}
