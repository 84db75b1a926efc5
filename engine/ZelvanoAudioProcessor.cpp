#include "ZelvanoAudioProcessor.h"

#include <model/InputText.h>
#include <ui/editor/ZelvanoAudioProcessorEditor.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace
{
    constexpr juce::uint32 stateChunkMagic = 0x21324356;   // "VC2!" read as a little-endian word

    bool isSpace (char c) noexcept       { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    bool isDigit (char c) noexcept       { return c >= '0' && c <= '9'; }
    bool isHexDigit (char c) noexcept    { return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

    bool isNameChar (char c) noexcept
    {
        return isDigit (c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-' || c == ':' || c == '.';
    }

    /** True when the text has the shape that the framework's XML writer gives a value tree, nesting
        no deeper than maxDepth: an optional declaration, then elements with quoted attributes, child
        elements and plain text, and only the entities the writer uses.

        The framework's parser recurses once per level, so deep nesting overflows the stack, and it
        tolerates much else (comments, processing instructions, stray entities) in ways that can hide
        nesting from any simpler count. Only text of the writer's shape is handed to it. */
    bool isWriterShapedXml (const char* text, size_t size, int maxDepth) noexcept
    {
        size_t i = 0;

        auto atEnd = [&] { return i >= size || text[i] == 0; };
        auto peek = [&] (size_t ahead) { return i + ahead < size ? text[i + ahead] : (char) 0; };
        auto skipSpace = [&] { while (! atEnd() && isSpace (text[i])) ++i; };
        auto skipName = [&]
        {
            const auto start = i;

            while (! atEnd() && isNameChar (text[i]))
                ++i;

            return i > start;
        };

        auto skipPrefix = [&] (const char* prefix)
        {
            const auto length = std::strlen (prefix);

            if (i + length > size || std::memcmp (text + i, prefix, length) != 0)
                return false;

            i += length;
            return true;
        };

        // &amp; &quot; &apos; &lt; &gt; and numeric character references to characters that
        // well-formed text can hold (the parser would put any number into the string).
        auto skipEntity = [&]
        {
            if (! skipPrefix ("&"))
                return false;

            if (skipPrefix ("amp;") || skipPrefix ("quot;") || skipPrefix ("apos;") || skipPrefix ("lt;") || skipPrefix ("gt;"))
                return true;

            if (! skipPrefix ("#"))
                return false;

            const auto hex = skipPrefix ("x");
            int digits = 0;
            juce::uint32 value = 0;

            while (! atEnd() && (hex ? isHexDigit (text[i]) : isDigit (text[i])) && digits < 7)
            {
                value = value * (hex ? 16u : 10u) + (juce::uint32) juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (juce::uint8) text[i]);
                ++i;
                ++digits;
            }

            const auto isCharacter = value > 0 && value <= 0x10ffff && (value < 0xd800 || value > 0xdfff);
            return digits > 0 && isCharacter && skipPrefix (";");
        };

        skipSpace();

        if (skipPrefix ("<?xml"))
        {
            while (! atEnd() && ! skipPrefix ("?>"))
                ++i;

            skipSpace();
        }

        int depth = 0;

        for (;;)
        {
            // An opening tag.
            if (! skipPrefix ("<") || ! skipName())
                return false;

            for (;;)
            {
                const auto spaced = ! atEnd() && isSpace (text[i]);
                skipSpace();

                if (skipPrefix ("/>"))
                    break;

                if (skipPrefix (">"))
                {
                    if (++depth > maxDepth)
                        return false;

                    break;
                }

                if (! spaced || ! skipName())
                    return false;

                skipSpace();

                if (! skipPrefix ("="))
                    return false;

                skipSpace();

                const auto quote = peek (0);

                if (quote != '"' && quote != '\'')
                    return false;

                ++i;

                while (! atEnd() && text[i] != quote)
                {
                    if (text[i] == '<')
                        return false;

                    if (text[i] == '&')
                    {
                        if (! skipEntity())
                            return false;
                    }
                    else
                    {
                        ++i;
                    }
                }

                if (! skipPrefix (quote == '"' ? "\"" : "'"))
                    return false;
            }

            // Text and closing tags up to the next opening tag; the root's end ends the document.
            for (;;)
            {
                if (depth == 0)
                    return true;

                while (! atEnd() && text[i] != '<')
                {
                    if (text[i] == '&')
                    {
                        if (! skipEntity())
                            return false;
                    }
                    else
                    {
                        ++i;
                    }
                }

                if (atEnd())
                    return false;

                if (peek (1) != '/')
                    break;

                i += 2;

                if (! skipName())
                    return false;

                skipSpace();

                if (! skipPrefix (">"))
                    return false;

                --depth;
            }
        }
    }
}

namespace
{
    /** The framework decodes the value of an attribute whose name starts with "base64:" into a
        binary block, trusting the byte count written in it: a damaged project could make it write
        through a failed allocation or ask for gigabytes. This program never writes such attributes. */
    bool holdsBinaryAttributes (const juce::XmlElement& element)
    {
        for (int i = 0; i < element.getNumAttributes(); ++i)
            if (element.getAttributeName (i).startsWith ("base64:"))
                return true;

        for (auto* child : element.getChildIterator())
            if (holdsBinaryAttributes (*child))
                return true;

        return false;
    }
}

ZelvanoAudioProcessor::ZelvanoAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    snapshot.reserve();
    wholeMute = MuteMask::spanning (1.0);
    partMutes.fill (MuteMask::spanning (1.0));
    copyMutes();
}

ZelvanoAudioProcessor::~ZelvanoAudioProcessor() = default;

void ZelvanoAudioProcessor::copyMutes() noexcept
{
    MuteMask whole;
    std::array<MuteMask, BlockType::count> parts;

    if (state.copyMutesForAudio (whole, parts))
    {
        wholeMute = whole;
        partMutes = parts;
    }
}

juce::AudioProcessorEditor* ZelvanoAudioProcessor::createEditor()
{
    return new ZelvanoAudioProcessorEditor (*this);
}

void ZelvanoAudioProcessor::prepareToPlay (double sampleRate, int)
{
    {
        // A host may still be running a block on its audio thread.
        const juce::ScopedLock lock (state.instanceLock);
        loop.prepare (sampleRate, getTotalNumOutputChannels());
    }

    auto tempo = 120.0;

    if (auto* hostPlayHead = getPlayHead())
        if (const auto position = hostPlayHead->getPosition())
            if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm))
                tempo = juce::jlimit (12.0, 360.0, *bpm);

    dawInfo.playing.store (false);
    dawInfo.position.store (0.0);
    dawInfo.bpm.store (tempo);
    dawInfo.sampleRate.store (sampleRate);
}

void ZelvanoAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Never wait on the audio thread: a busy instance passes the block through untouched.
    const juce::ScopedTryLock lock (state.instanceLock);

    if (! lock.isLocked())
        return;

    auto& global = *state.global;
    global.arrangement.getSnapshot (snapshot);
    copyMutes();

    juce::Optional<juce::AudioPlayHead::PositionInfo> host;

    if (auto* hostPlayHead = getPlayHead())
        host = hostPlayHead->getPosition();

    const AudioLoop::Block block { snapshot, wholeMute, partMutes, host,
                                   global.sendMidi.load(), state.getBeatResolution(),
                                   getTotalNumInputChannels(), getSampleRate(), &chords };

    loop.process (buffer, midi, block, dawInfo);
}

void ZelvanoAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    if (const auto xml = state.getStateTree().createXml())
        copyXmlToBinary (*xml, destination);
}

void ZelvanoAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    auto& restored = state.global->restoredStates;

    if (const auto known = restored.find (data, (size_t) sizeInBytes))
    {
        state.setStateTree (known->tree, &known->track);
        return;
    }

    if (const auto xml = readStateChunk (data, sizeInBytes))
    {
        auto chunk = std::make_shared<RestoredStates::Chunk>();
        chunk->tree = juce::ValueTree::fromXml (*xml);

        if (state.setStateTree (chunk->tree, nullptr, &chunk->track))
        {
            chunk->bytes.append (data, (size_t) sizeInBytes);
            restored.remember (std::move (chunk));
        }
    }
}

void ZelvanoAudioProcessor::updateTrackProperties (const TrackProperties& properties)
{
    dawInfo.setTrackName (properties.name);
}

bool ZelvanoAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

std::unique_ptr<juce::XmlElement> ZelvanoAudioProcessor::readStateChunk (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 9)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != stateChunkMagic)
        return {};

    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);

    if (length == 0 || length > maxStateTextBytes)
        return {};

    const auto* utf8 = bytes + 8;

    // The text ends at its length, at the chunk's end or at a zero byte, whichever comes first,
    // and must be strictly well-formed UTF-8.
    auto textSize = std::min ((size_t) length, (size_t) sizeInBytes - 8);
    textSize = (size_t) (std::find (utf8, utf8 + textSize, 0) - utf8);

    const auto text = InputText::fromUtf8 (utf8, textSize);

    if (! text.has_value() || ! isWriterShapedXml (utf8, textSize, maxStateDepth))
        return {};

    auto xml = juce::parseXML (*text);

    // An attribute name holds no escapes, so without the prefix in the text there is nothing to
    // look for; the walk over the tree is quadratic in a chord's 131 attributes.
    constexpr std::string_view binaryPrefix { "base64:" };
    const auto mayHoldBinary = std::search (utf8, utf8 + textSize, binaryPrefix.begin(), binaryPrefix.end()) != utf8 + textSize;

    if (xml == nullptr || (mayHoldBinary && holdsBinaryAttributes (*xml)))
        return {};

    return xml;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZelvanoAudioProcessor();
}
