/*
 * Moves state between the layers of a VST3 host save. The binary-packed XML root holds an
 * IComponent child, and that child holds the component's bytes in base 64. On the way in,
 * pluginChunkFromHostState decodes those bytes and drops the framework's trailing private block.
 * On the way out, hostStateForPluginChunk wraps a chunk with no private block. The last two
 * functions use the same binary XML helpers for plug-in chunks.
 */
#include "StateChunk.h"

#include <cstring>

namespace StateChunk
{
    static const juce::Identifier hostStateTag ("VST3PluginState");
    static const char* const componentTag = "IComponent";
    static const char* const privateBlockMagic = "JUCEPrivateData";

    juce::MemoryBlock withoutPrivateBlock (const juce::MemoryBlock& componentState)
    {
        const auto magicSize = std::strlen (privateBlockMagic);
        const auto size = componentState.getSize();
        const auto* bytes = static_cast<const char*> (componentState.getData());

        // The tail must hold at least the magic text and two 64-bit fields, and must end in that
        // text; otherwise the bytes come back unchanged.
        if (size < magicSize + 2 * sizeof (juce::uint64)
            || std::memcmp (bytes + size - magicSize, privateBlockMagic, magicSize) != 0)
            return componentState;

        // The private block's size sits little-endian in the 8 bytes just before the magic text.
        const auto privateSize = juce::ByteOrder::littleEndianInt64 (bytes + size - magicSize - sizeof (juce::uint64));
        const auto overhead = (juce::uint64) magicSize + 2 * sizeof (juce::uint64);

        // A size that does not fit cannot be the framework's block: keep everything.
        if (privateSize > (juce::uint64) size - overhead)
            return componentState;

        // Example: the magic text is 15 bytes, so the overhead is 15 + 16 = 31. A 100-byte state
        // with a private size of 20 keeps its first 100 - 31 - 20 = 49 bytes.
        return juce::MemoryBlock (bytes, (size_t) ((juce::uint64) size - overhead - privateSize));
    }

    juce::MemoryBlock pluginChunkFromHostState (const juce::MemoryBlock& hostState)
    {
        // Bytes that are not in the binary XML form give nullptr and so an empty result.
        const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

        // A wrong root tag, a missing child and bad base 64 each give an empty block, which
        // callers cannot tell from an empty chunk.
        if (xml == nullptr || ! xml->hasTagName (hostStateTag.toString()))
            return {};

        const auto* component = xml->getChildByName (componentTag);

        if (component == nullptr)
            return {};

        juce::MemoryBlock componentState;

        // getAllSubText joins every text node of the child before decoding.
        if (! componentState.fromBase64Encoding (component->getAllSubText()))
            return {};

        return withoutPrivateBlock (componentState);
    }

    juce::MemoryBlock hostStateForPluginChunk (const juce::MemoryBlock& pluginChunk)
    {
        // A single IComponent child with no private block, so pluginChunkFromHostState gives back
        // exactly these bytes.
        juce::XmlElement xml (hostStateTag);
        xml.createNewChildElement (componentTag)->addTextElement (pluginChunk.toBase64Encoding());

        juce::MemoryBlock hostState;
        juce::AudioProcessor::copyXmlToBinary (xml, hostState);
        return hostState;
    }

    std::unique_ptr<juce::XmlElement> xmlFromChunk (const juce::MemoryBlock& chunk)
    {
        return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    }

    juce::MemoryBlock chunkFromXml (const juce::XmlElement& xml)
    {
        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (xml, chunk);
        return chunk;
    }
}
