/*
 * Checks the StateChunk helpers on hand-built blocks: the framework's private block appended to a
 * component state is cut off only when it is well formed, and a plug-in chunk survives being
 * wrapped into a host state and unwrapped.
 */
#include "PluginFixture.h"

#include <optional>

namespace
{
    /** The block that the plug-in's framework appends to its component state. */
    juce::MemoryBlock withPrivateBlock (const juce::MemoryBlock& chunk, std::optional<juce::uint64> declaredSize = {})
    {
        juce::MemoryOutputStream privateData;
        juce::ValueTree ("JUCEPrivateData").setProperty ("Bypass", false, nullptr).writeToStream (privateData);

        // Laid out as the plug-in's chunk, a zero 64-bit marker, the private tree, its size and
        // the tag name; declaredSize replaces the real size.
        juce::MemoryOutputStream out;
        out << chunk;
        out.writeInt64 (0);
        out << privateData.getMemoryBlock();
        out.writeInt64 ((juce::int64) declaredSize.value_or (privateData.getDataSize()));
        out << "JUCEPrivateData";
        return out.getMemoryBlock();
    }
}

TEST (StateChunk, SeparatesThePluginChunkFromTheFrameworksPrivateBlock)
{
    const auto chunk = StateChunk::chunkFromXml (juce::XmlElement ("ZelvanoState"));

    EXPECT_EQ (bytesOf (StateChunk::withoutPrivateBlock (withPrivateBlock (chunk))), bytesOf (chunk));
    EXPECT_EQ (bytesOf (StateChunk::withoutPrivateBlock (withPrivateBlock ({}))), "");
    EXPECT_EQ (bytesOf (StateChunk::withoutPrivateBlock (chunk)), bytesOf (chunk));

    // A size that runs past the start is not the framework's block.
    const auto bogus = withPrivateBlock (chunk, 1u << 30);
    EXPECT_EQ (bytesOf (StateChunk::withoutPrivateBlock (bogus)), bytesOf (bogus));
}

TEST (StateChunk, CarriesAPluginChunkThroughTheHostState)
{
    const auto chunk = StateChunk::chunkFromXml (juce::XmlElement ("ZelvanoState"));
    const auto hostState = StateChunk::hostStateForPluginChunk (chunk);

    EXPECT_EQ (bytesOf (StateChunk::pluginChunkFromHostState (hostState)), bytesOf (chunk));
    EXPECT_TRUE (StateChunk::xmlFromChunk (chunk)->hasTagName ("ZelvanoState"));
    EXPECT_EQ (bytesOf (StateChunk::pluginChunkFromHostState (chunk)), "") << "not a host state";
}
