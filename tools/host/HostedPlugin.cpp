/*
 * Wraps one plug-in instance and drives it the way a host would. Layout changes are accepted only
 * while the plug-in is unprepared, and prepare and release toggle that prepared flag. A run feeds
 * a constant input value through processOneBlock into a Recording, and the scripted play head
 * advances by each block's length. The host-state, plug-in-chunk and XML accessors are layered on
 * top of one another through StateChunk conversions. The VST3 queries reach the instance's
 * IComponent through JUCE's extensions visitor and give -1 or an empty list when there is none.
 */
#include "HostedPlugin.h"
#include "StateChunk.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor", "-Wshadow", "-Wunused-parameter", "-Wextra-semi",
                                     "-Wzero-as-null-pointer-constant", "-Wconversion", "-Wsign-conversion")
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

HostedPlugin::HostedPlugin (std::unique_ptr<juce::AudioPluginInstance> pluginInstance)
    : instance (std::move (pluginInstance))
{
    // Every method dereferences instance without a check, so a null instance is a precondition
    // violation.
    jassert (instance != nullptr);
    // The play head is a member of this object, so the pointer handed to the instance stays valid
    // until the destructor clears it.
    instance->setPlayHead (&playHead);
}

HostedPlugin::~HostedPlugin()
{
    // Members are destroyed in reverse declaration order, so playHead dies before instance. The
    // pointer is cleared here so the instance never holds a dangling play head.
    release();
    instance->setPlayHead (nullptr);
}

//==============================================================================
static juce::AudioProcessor::BusesLayout makeLayout (const juce::AudioProcessor& processor,
                                                     const juce::AudioChannelSet& input,
                                                     const juce::AudioChannelSet& output)
{
    // Starting from the current layout keeps any extra buses as they are; only bus 0 in each
    // direction is replaced. A plug-in with no input buses simply ignores the input set.
    auto layout = processor.getBusesLayout();

    if (! layout.inputBuses.isEmpty())
        layout.inputBuses.getReference (0) = input;

    if (! layout.outputBuses.isEmpty())
        layout.outputBuses.getReference (0) = output;

    return layout;
}

bool HostedPlugin::setLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    // A running plug-in cannot change its buses.
    if (prepared)
        return false;

    return instance->setBusesLayout (makeLayout (*instance, input, output));
}

bool HostedPlugin::supportsLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output) const
{
    if (prepared)
        return false;

    return instance->checkBusesLayoutSupported (makeLayout (*instance, input, output));
}

void HostedPlugin::prepare (double newSampleRate, int maximumBlockSize)
{
    release();

    sampleRate = newSampleRate;
    // A maximum block size of 0 or less becomes 1, so later runs never process empty blocks.
    blockSize = juce::jmax (1, maximumBlockSize);

    instance->setNonRealtime (false);
    instance->prepareToPlay (sampleRate, blockSize);

    // A single buffer is processed in place, so it must be as wide as the larger side. For
    // example, 2 inputs and 6 outputs give 6 channels.
    const auto numChannels = juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
    buffer.setSize (numChannels, blockSize);
    midi.ensureSize (4096);
    prepared = true;
}

void HostedPlugin::release()
{
    // releaseResources is called only once per prepare, so calling release again, or from the
    // destructor, is harmless.
    if (prepared)
        instance->releaseResources();

    prepared = false;
}

//==============================================================================
Recording HostedPlugin::runBlocks (int numBlocks, float inputValue)
{
    // Until prepare is called, the stored defaults of 48000 Hz and 512 samples are used.
    if (! prepared)
        prepare (sampleRate, blockSize);

    Recording recording (instance->getTotalNumOutputChannels(), inputValue);

    for (int i = 0; i < numBlocks; ++i)
        processOneBlock (recording, blockSize, inputValue);

    return recording;
}

Recording HostedPlugin::runBlocks (int numBlocks, float inputValue, const AfterBlock& afterBlock)
{
    if (! prepared)
        prepare (sampleRate, blockSize);

    Recording recording (instance->getTotalNumOutputChannels(), inputValue);

    for (int i = 0; i < numBlocks; ++i)
    {
        processOneBlock (recording, blockSize, inputValue);

        // A null callback behaves like the first overload. Returning false after block i leaves i
        // + 1 blocks in the recording.
        if (afterBlock != nullptr && ! afterBlock (i, recording))
            break;
    }

    return recording;
}

Recording HostedPlugin::runSamples (juce::int64 numSamples, float inputValue)
{
    if (! prepared)
        prepare (sampleRate, blockSize);

    Recording recording (instance->getTotalNumOutputChannels(), inputValue);

    for (juce::int64 done = 0; done < numSamples;)
    {
        // The last block takes only what remains. For example, 1000 samples at a block size of 512
        // run as 512 then 488. A count of zero or less runs no block.
        const auto n = (int) juce::jmin ((juce::int64) blockSize, numSamples - done);
        processOneBlock (recording, n, inputValue);
        done += n;
    }

    return recording;
}

void HostedPlugin::processOneBlock (Recording& recording, int numSamples, float inputValue)
{
    // Keeps the channel count and avoids reallocating. Blocks never exceed the prepared size, so
    // shrinking only changes the visible length.
    buffer.setSize (buffer.getNumChannels(), numSamples, false, false, true);

    const auto numInputs = instance->getTotalNumInputChannels();

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        // Output-only channels are cleared so the previous block's output is not fed back in as
        // input.
        if (channel < numInputs)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), inputValue, numSamples);
        else
            buffer.clear (channel, 0, numSamples);
    }

    // The plug-in receives no incoming events; whatever it writes into midi during processBlock is
    // what gets recorded.
    midi.clear();
    instance->processBlock (buffer, midi);
    recording.appendBlock (buffer, numSamples, midi);
    // The play head moves only after the block is recorded, so each block sees the position at its
    // own start.
    playHead.advance (numSamples, sampleRate);
}

juce::int64 HostedPlugin::samplesForBars (double bars) const
{
    const auto bpm = playHead.getTransport().bpm.value_or (120.0);
    // Bars times four quarters, divided by the tempo, gives minutes. For example, 2 bars at 120
    // bpm and 48000 Hz is 8 / 120 * 60 * 48000 = 192000 samples. Without a tempo, 120 bpm is
    // assumed, and the result is truncated.
    return (juce::int64) (((bars * 4.0) / bpm) * 60.0 * sampleRate);
}

//==============================================================================
juce::MemoryBlock HostedPlugin::getHostState()
{
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    return state;
}

void HostedPlugin::setHostState (const juce::MemoryBlock& hostState)
{
    instance->setStateInformation (hostState.getData(), (int) hostState.getSize());
}

juce::MemoryBlock HostedPlugin::getPluginChunk()
{
    // Extracts the plug-in's own chunk from the full host state; setPluginChunk does the reverse
    // by wrapping a chunk back into host state.
    return StateChunk::pluginChunkFromHostState (getHostState());
}

void HostedPlugin::setPluginChunk (const juce::MemoryBlock& chunk)
{
    setHostState (StateChunk::hostStateForPluginChunk (chunk));
}

std::unique_ptr<juce::XmlElement> HostedPlugin::getStateXml()
{
    return StateChunk::xmlFromChunk (getPluginChunk());
}

void HostedPlugin::setStateXml (const juce::XmlElement& xml)
{
    setPluginChunk (StateChunk::chunkFromXml (xml));
}

//==============================================================================
static Steinberg::Vst::IComponent* findVst3Component (const juce::AudioPluginInstance& instance)
{
    // visitVST3Client is reached only for an instance that offers a VST3 client; for any other
    // instance, component stays null.
    struct ComponentFinder : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override   { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    };

    ComponentFinder finder;
    instance.getExtensions (finder);
    return finder.component;
}

int HostedPlugin::getVst3EventBusCount (bool isInput) const
{
    auto* component = findVst3Component (*instance);

    if (component == nullptr)
        return -1;

    return (int) component->getBusCount (Steinberg::Vst::kEvent, isInput ? Steinberg::Vst::kInput : Steinberg::Vst::kOutput);
}

juce::StringArray HostedPlugin::getVst3ProgramNames() const
{
    auto* component = findVst3Component (*instance);

    if (component == nullptr)
        return {};

    Steinberg::Vst::IUnitInfo* unitInfo = nullptr;

    // A successful queryInterface hands over a reference, which is released once the names are
    // read.
    if (component->queryInterface (Steinberg::Vst::IUnitInfo_iid, (void**) &unitInfo) != Steinberg::kResultOk
        || unitInfo == nullptr)
        return {};

    juce::StringArray names;

    // Names from all program lists are concatenated in list order. A list whose info cannot be
    // read is skipped rather than ending the loop.
    for (Steinberg::int32 list = 0; list < unitInfo->getProgramListCount(); ++list)
    {
        Steinberg::Vst::ProgramListInfo info {};

        if (unitInfo->getProgramListInfo (list, info) != Steinberg::kResultOk)
            continue;

        for (Steinberg::int32 program = 0; program < info.programCount; ++program)
        {
            Steinberg::Vst::String128 name {};

            if (unitInfo->getProgramName (info.id, program, name) == Steinberg::kResultOk)
                names.add (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))));
        }
    }

    unitInfo->release();
    return names;
}
