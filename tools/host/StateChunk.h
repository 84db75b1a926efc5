#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The layers of state between a host and a JUCE plug-in in VST3.

    JUCE's VST3 host saves an XML "VST3PluginState" whose "IComponent" child holds, in base 64, the
    bytes the plug-in's component wrote: the plug-in's own chunk, then a private block that the
    plug-in's framework appends (a zero, a value tree, its size and the text "JUCEPrivateData"). */
namespace StateChunk
{
    /** The plug-in's own chunk inside a host state; empty when there is none. */
    juce::MemoryBlock pluginChunkFromHostState (const juce::MemoryBlock& hostState);

    /** A host state that hands the plug-in exactly these bytes, with no private block. */
    juce::MemoryBlock hostStateForPluginChunk (const juce::MemoryBlock& pluginChunk);

    /** The component's bytes without the framework's private block (unchanged when there is none). */
    juce::MemoryBlock withoutPrivateBlock (const juce::MemoryBlock& componentState);

    /** The XML of a chunk in the framework's binary XML form ("VC2!", length, text, zero);
        nullptr when the bytes are not in that form or the text is not XML. */
    std::unique_ptr<juce::XmlElement> xmlFromChunk (const juce::MemoryBlock& chunk);

    juce::MemoryBlock chunkFromXml (const juce::XmlElement& xml);
}
