#include "ZelvanoAudioProcessor.h"

#include <cmath>
#include <cstring>

namespace
{
    constexpr juce::uint32 stateChunkMagic = 0x21324356;   // "VC2!" read as a little-endian word

    /** The deepest element nesting of an XML text, scanned without building anything; -1 for a DTD,
        which this program never writes and whose entities could expand without bound. */
    int getNestingDepth (const char* text, size_t size) noexcept
    {
        auto startsWith = [&] (size_t at, const char* prefix)
        {
            const auto length = std::strlen (prefix);
            return at + length <= size && std::memcmp (text + at, prefix, length) == 0;
        };

        auto skipPast = [&] (size_t from, const char* terminator)
        {
            const auto length = std::strlen (terminator);

            for (auto i = from; i + length <= size; ++i)
                if (std::memcmp (text + i, terminator, length) == 0)
                    return i + length;

            return size;
        };

        int depth = 0, deepest = 0;
        size_t i = 0;

        while (i < size)
        {
            if (text[i] != '<')
            {
                ++i;
                continue;
            }

            if (startsWith (i, "<!--"))         { i = skipPast (i + 4, "-->"); continue; }
            if (startsWith (i, "<![CDATA["))    { i = skipPast (i + 9, "]]>"); continue; }
            if (startsWith (i, "<!"))           return -1;
            if (startsWith (i, "<?"))           { i = skipPast (i + 2, "?>"); continue; }

            if (startsWith (i, "</"))
            {
                --depth;
                i = skipPast (i + 2, ">");
                continue;
            }

            // An opening tag: find its end outside quoted attribute values.
            char quote = 0;
            auto j = i + 1;

            for (; j < size; ++j)
            {
                if (quote != 0)
                {
                    if (text[j] == quote)
                        quote = 0;
                }
                else if (text[j] == '"' || text[j] == '\'')
                {
                    quote = text[j];
                }
                else if (text[j] == '>')
                {
                    break;
                }
            }

            if (j >= size || text[j - 1] != '/')
                deepest = std::max (deepest, ++depth);

            i = j + 1;
        }

        return deepest;
    }
}

ZelvanoAudioProcessor::ZelvanoAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

ZelvanoAudioProcessor::~ZelvanoAudioProcessor() = default;

void ZelvanoAudioProcessor::prepareToPlay (double sampleRate, int)
{
    loop.prepare (sampleRate, getTotalNumOutputChannels());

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

void ZelvanoAudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
}

void ZelvanoAudioProcessor::getStateInformation (juce::MemoryBlock&)
{
}

void ZelvanoAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    readStateChunk (data, sizeInBytes);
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

    const auto textSize = std::min ((size_t) length, (size_t) sizeInBytes - 8);

    const auto* utf8 = bytes + 8;

    if (! juce::CharPointer_UTF8::isValidString (utf8, (int) textSize))
        return {};

    const auto depth = getNestingDepth (utf8, textSize);

    if (depth < 0 || depth > maxStateDepth)
        return {};

    return juce::parseXML (juce::String::fromUTF8 (utf8, (int) textSize));
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZelvanoAudioProcessor();
}
