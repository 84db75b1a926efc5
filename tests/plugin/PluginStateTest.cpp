/*
 * Checks that a saved state comes back byte for byte: in the same instance, in a new instance
 * after the old one has gone, and in a child process. It also checks that a chunk the plug-in
 * cannot read leaves its state as it was. The unreadable chunks are built by hand around the
 * framework's binary XML header, so the magic, the length field and the payload can each be wrong
 * on its own.
 */
#include "PluginFixture.h"

namespace
{
    juce::MemoryBlock bytes (const juce::String& text)
    {
        // These are the text's UTF-8 bytes with no terminating zero.
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }

    /** A chunk in the framework's binary XML form with a length field of one's choosing. */
    juce::MemoryBlock chunkWithLength (juce::uint32 length, const juce::String& text)
    {
        juce::MemoryOutputStream out;
        // This is the four-byte magic, then a 32-bit length taken as given, then the text and a
        // zero byte.
        out.write ("VC2!", 4);
        out.writeInt ((int) length);
        out << text;
        out.writeByte (0);
        return out.getMemoryBlock();
    }
}

using PluginState = PluginFixture;

TEST_F (PluginState, RestoresIntoTheSameInstance)
{
    plugin->setTransport (Transport::playingAt (120.0, 0.0));
    plugin->runBlocks (4);

    const auto saved = plugin->getPluginChunk();
    // The host form of the state is taken and handed straight back to the instance that made it.
    plugin->setHostState (plugin->getHostState());

    EXPECT_EQ (bytesOf (plugin->getPluginChunk()), bytesOf (saved));
}

TEST_F (PluginState, RestoresIntoAFreshInstanceOfThisProcess)
{
    const auto saved = plugin->getHostState();
    const auto savedChunk = plugin->getPluginChunk();

    // Alone in the process, as after a host closed and reopened a project.
    plugin.reset();

    // The fixture's instance is gone, so the fresh instance is alone in the process.
    EXPECT_EQ (bytesOf (restoreIntoFreshInstance (saved)), bytesOf (savedChunk));
}

TEST_F (PluginState, RestoresInAFreshProcess)
{
    const auto savedChunk = plugin->getPluginChunk();

    EXPECT_EQ (bytesOf (restoreInFreshProcess (plugin->getHostState())), bytesOf (savedChunk));
}

TEST_F (PluginState, KeepsItsStateWhenGivenAChunkItCannotRead)
{
    // Every case is compared against this chunk. The cases share one instance, so one rejected
    // case must also leave the state unchanged for the next.
    const auto before = plugin->getPluginChunk();

    const struct
    {
        const char* name;
        juce::MemoryBlock chunk;
    } cases[] = {
        { "empty", {} },
        { "shorter than a header", bytes ("VC2!") },
        { "another program's magic", bytes ("CcnK0000<ZelvanoState/>") },
        { "length zero", chunkWithLength (0, "<ZelvanoState/>") },
        { "length beyond the data", chunkWithLength (1000000, "<ZelvanoState/>") },
        { "not XML", chunkWithLength (11, "not xml at all") },
        { "XML of another tree", StateChunk::chunkFromXml (juce::XmlElement ("OtherState")) },
        { "a tree without its parts", StateChunk::chunkFromXml (juce::XmlElement ("ZelvanoState")) },
    };

    for (const auto& c : cases)
    {
        plugin->setPluginChunk (c.chunk);
        EXPECT_EQ (bytesOf (plugin->getPluginChunk()), bytesOf (before)) << c.name;
    }
}
