#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace zelvano::test
{
    /** Checks the chunk's layout ("VC2!", the 32-bit length, the XML, a zero byte) and returns the
        XML, or nothing when the layout is wrong (the failures are already recorded). */
    inline std::unique_ptr<juce::XmlElement> parseStateChunk (const juce::MemoryBlock& chunk)
    {
        if (chunk.getSize() <= 9)
        {
            ADD_FAILURE() << "a state chunk of " << chunk.getSize() << " bytes";
            return {};
        }

        const auto* bytes = static_cast<const char*> (chunk.getData());
        EXPECT_EQ (juce::String (bytes, 4), "VC2!");
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) chunk.getSize() - 9);
        EXPECT_EQ (bytes[chunk.getSize() - 1], 0);

        auto xml = juce::parseXML (juce::String::fromUTF8 (bytes + 8, (int) chunk.getSize() - 9));

        if (xml == nullptr || ! xml->hasTagName ("ZelvanoState") || xml->getNumChildElements() != 2
            || ! xml->getChildElement (0)->hasTagName ("Global") || ! xml->getChildElement (1)->hasTagName ("Local"))
        {
            ADD_FAILURE() << "the chunk's XML is not a ZelvanoState with Global and Local";
            return {};
        }

        return xml;
    }
}
