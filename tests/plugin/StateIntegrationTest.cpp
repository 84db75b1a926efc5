/*
 * Drives a hosted plug-in through its saved state: the chunk it writes has the expected layout, an
 * edited state comes back whole in a fresh process, chunks it cannot parse safely leave its state
 * as it was, and a second instance shares the key and chord track while each keeps its own Local
 * values. makeEditedState builds the edited XML from the instance's own state, and the tests turn
 * it into chunks through StateChunk.
 */
#include "PluginFixture.h"
#include "StateChunkChecks.h"

namespace
{
    // Demo Song: Intro, Verse, Chorus, Outro of 8 bars each, genre 2.
    const juce::String demoSongKey { "Demo_Song$Zelvano$2kaj46PJDREXHdr$" };

    /** The saved state of a plug-in with everything that belongs to it changed from the start values. */
    std::unique_ptr<juce::XmlElement> makeEditedState (HostedPlugin& plugin)
    {
        // Starts from the instance's own state so the layout is the real one; a missing Global or
        // Local gives null, which the tests' ASSERT_NE turns into a failure.
        auto xml = plugin.getStateXml();

        if (xml == nullptr)
            return {};

        auto* global = xml->getChildByName ("Global");
        auto* local = xml->getChildByName ("Local");

        if (global == nullptr || local == nullptr)
            return {};

        global->setAttribute ("key", demoSongKey);
        global->setAttribute ("sendMidi", true);

        // The first theme entry's red is flipped across 0.5, so it changes whatever it started at:
        // 0.7 becomes 0.2 and 0.3 becomes 0.8.
        if (auto* theme = global->getChildByName ("theme"))
            if (auto* entry = theme->getFirstChildElement())
                entry->setAttribute ("r", entry->getDoubleAttribute ("r") > 0.5 ? 0.2 : 0.8);

        local->setAttribute ("Hue", 0.25);
        local->setAttribute ("BeatResolution", 0.001);
        local->setAttribute ("Collapsed", true);

        // Mute masks and the first chord's note are edited only when present; the restore test
        // compares these subtrees whole.
        if (auto* range = local->getChildByName ("MuteMask3"))
        {
            range->setAttribute ("muted", true);
            range->setAttribute ("begin", 1.0);
            range->setAttribute ("end", 3.0);
        }

        if (auto* range = local->getChildByName ("BigMuteMask"))
            range->setAttribute ("end", 50.0);

        if (auto* track = local->getChildByName ("MidiTrack"))
            if (auto* row = track->getChildByName ("MidiBlock0"))
                if (auto* chord = row->getChildByName ("MidiChord0"))
                    chord->setAttribute ("note61", true);

        return xml;
    }

    /** A chunk in the framework's binary XML form around any text. */
    juce::MemoryBlock chunkOfText (const juce::String& text)
    {
        // Four marker bytes, a 32-bit length of the UTF-8 text, the text and a zero byte that the
        // length does not count. Any text fits, parseable or not.
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        out.writeInt ((int) text.getNumBytesAsUTF8());
        out << text;
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    juce::String getKeyName (const juce::XmlElement& state)
    {
        // Takes the key up to its first "$", so demoSongKey gives "Demo_Song"; Global must be
        // present.
        return state.getChildByName ("Global")->getStringAttribute ("key").upToFirstOccurrenceOf ("$", false, false);
    }

    const juce::XmlElement* getChild (const juce::XmlElement& state, const char* part, const char* name)
    {
        return state.getChildByName (part)->getChildByName (name);
    }
}

using StateIntegration = PluginFixture;

TEST_F (StateIntegration, WritesMagicLengthXmlAndAZeroByte)
{
    // Global is taken as the first child and Local as the second, by position.
    const auto xml = zelvano::test::parseStateChunk (plugin->getPluginChunk());
    ASSERT_NE (xml, nullptr);

    const auto& global = *xml->getChildElement (0);
    EXPECT_TRUE (global.getStringAttribute ("key").startsWith ("Default$Zelvano$"));
    EXPECT_TRUE (global.hasAttribute ("sendMidi"));
    EXPECT_NE (global.getChildByName ("theme"), nullptr);

    const auto& local = *xml->getChildElement (1);
    EXPECT_EQ (local.getIntAttribute ("NumBlocks"), 8);

    juce::StringArray children;

    for (auto* child : local.getChildIterator())
        children.add (child->getTagName());

    // The children's order is checked as well as their names.
    EXPECT_EQ (children, juce::StringArray ({ "BigMuteMask", "MuteMask0", "MuteMask1", "MuteMask2", "MuteMask3",
                                              "MuteMask4", "MuteMask5", "MuteMask6", "MuteMask7", "MidiTrack" }));
}

TEST_F (StateIntegration, RestoresEverythingInAFreshProcess)
{
    const auto edited = makeEditedState (*plugin);
    ASSERT_NE (edited, nullptr);

    // The edited XML goes in as a host state and is loaded by a new process, so nothing kept in
    // this process can supply the values checked.
    const auto chunk = restoreInFreshProcess (StateChunk::hostStateForPluginChunk (StateChunk::chunkFromXml (*edited)));
    const auto restored = StateChunk::xmlFromChunk (chunk);
    ASSERT_NE (restored, nullptr);

    EXPECT_EQ (getKeyName (*restored), "Demo_Song");
    EXPECT_TRUE (restored->getChildByName ("Global")->getBoolAttribute ("sendMidi"));
    // Colours are kept in eight bits.
    EXPECT_NEAR (getChild (*restored, "Global", "theme")->getFirstChildElement()->getDoubleAttribute ("r"),
                 getChild (*edited, "Global", "theme")->getFirstChildElement()->getDoubleAttribute ("r"), 1.0 / 255.0);

    const auto& local = *restored->getChildByName ("Local");
    EXPECT_EQ (local.getDoubleAttribute ("Hue"), 0.25);
    EXPECT_NEAR (local.getDoubleAttribute ("BeatResolution"), (double) 0.001f, 1.0e-15) << "kept in single precision";
    EXPECT_TRUE (local.getBoolAttribute ("Collapsed"));

    for (const auto* name : { "BigMuteMask", "MuteMask3", "MidiTrack" })
        EXPECT_TRUE (getChild (*restored, "Local", name)->isEquivalentTo (getChild (*edited, "Local", name), false)) << name;
}

TEST_F (StateIntegration, IgnoresChunksItCouldNotParseSafely)
{
    const auto before = plugin->getPluginChunk();
    const auto edited = makeEditedState (*plugin);
    ASSERT_NE (edited, nullptr);

    juce::MemoryOutputStream deep;

    // Two hundred thousand opening tags and no closing one, nesting that deep.
    for (int i = 0; i < 200000; ++i)
        deep << "<ZelvanoState>";

    auto cutShort = StateChunk::chunkFromXml (*edited);
    // Halving the size cuts off the XML's end and the trailing zero byte.
    cutShort.setSize (cutShort.getSize() / 2);

    const struct
    {
        const char* name;
        juce::MemoryBlock chunk;
    } cases[] = {
        { "nested two hundred thousand deep", chunkOfText (deep.toString()) },
        { "a valid state behind a comment", chunkOfText ("<!-- a note -->" + edited->toString (juce::XmlElement::TextFormat().singleLine())) },
        { "a valid state cut short", cutShort },
    };

    for (const auto& c : cases)
    {
        plugin->setPluginChunk (c.chunk);
        // Each bad chunk must leave the chunk exactly as it was before any edit.
        EXPECT_EQ (plugin->getPluginChunk(), before) << c.name;
    }

    // The instance is still whole: it plays and takes a good chunk.
    plugin->setTransport (Transport::playingAt (120.0, 0.0));
    plugin->runBlocks (4);
    plugin->setPluginChunk (StateChunk::chunkFromXml (*edited));
    EXPECT_EQ (getKeyName (*plugin->getStateXml()), "Demo_Song");
}

TEST_F (StateIntegration, InstancesShareTheArrangementAndTheChordTrack)
{
    const auto edited = makeEditedState (*plugin);
    ASSERT_NE (edited, nullptr);
    // The first instance takes the edited state before the second is created.
    plugin->setPluginChunk (StateChunk::chunkFromXml (*edited));

    auto second = createInstance();
    ASSERT_NE (second, nullptr);

    const auto first = plugin->getStateXml();
    auto other = second->getStateXml();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (other, nullptr);

    // The second instance, never given a chunk, already reports the first's key and chord track.
    EXPECT_EQ (getKeyName (*other), "Demo_Song");
    EXPECT_TRUE (getChild (*other, "Local", "MidiTrack")->isEquivalentTo (getChild (*first, "Local", "MidiTrack"), false));

    // While two are registered, a restore changes only the restoring instance's own part.
    other->getChildByName ("Global")->setAttribute ("key", "Pop_1$Zelvano$p6ovL4JjUf6LL$");
    other->getChildByName ("Local")->setAttribute ("Hue", 0.75);
    // The second restores another key and a Hue of 0.75: both instances still report Demo_Song,
    // and only the second's Hue becomes 0.75, the first keeping 0.25.
    second->setPluginChunk (StateChunk::chunkFromXml (*other));

    EXPECT_EQ (getKeyName (*plugin->getStateXml()), "Demo_Song");
    EXPECT_EQ (getKeyName (*second->getStateXml()), "Demo_Song");
    EXPECT_EQ (second->getStateXml()->getChildByName ("Local")->getDoubleAttribute ("Hue"), 0.75);
    EXPECT_EQ (plugin->getStateXml()->getChildByName ("Local")->getDoubleAttribute ("Hue"), 0.25);
}
