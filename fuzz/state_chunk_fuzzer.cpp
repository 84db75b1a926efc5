// Arbitrary bytes as the host's state chunk for one long-lived processor; after each, a block must
// still run on an arrangement with at least one block and eight lengths, and within a fixed time
// whatever the chunk held.
#include <engine/ZelvanoAudioProcessor.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace
{
    /** A 512-sample block lasts 10.7 ms at 48 kHz; a normal one takes microseconds even under the
        sanitizers. The bound is the processor time of the calling thread, so a busy machine does
        not trip it. */
    constexpr double maxBlockSeconds = 0.005;

    double threadSeconds() noexcept
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
    }

    struct PlayingHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (120.0);
            info.setPpqPosition (quarters);
            info.setIsPlaying (true);
            return info;
        }

        double quarters = 0.0;
    };

    struct Fixture
    {
        Fixture()
        {
            processor.setPlayConfigDetails (2, 2, 48000.0, 256);
            processor.prepareToPlay (48000.0, 256);
            processor.setPlayHead (&playHead);

            // The first block of a process pays for what runs once; inputs are timed after it.
            processor.processBlock (audio, midi);
        }

        ZelvanoAudioProcessor processor;
        PlayingHead playHead;
        juce::AudioBuffer<float> audio { 2, 256 };
        juce::MidiBuffer midi;
    };
}

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The state reads and writes its settings and library files: never in the real home folder.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("zelvano-fuzz", {}, false);
    home.getChildFile ("config").createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", home.getChildFile ("config").getFullPathName().toRawUTF8(), 1);

    // Never shut down: the processor lives on to the end of the process, and static destruction
    // would take the framework's shutdown lists away under it.
    static auto* juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juceInitialiser);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static auto* fixture = new Fixture();
    auto& processor = fixture->processor;

    const auto sizeInBytes = (int) std::min (size, (std::size_t) std::numeric_limits<int>::max());

    auto restoreAndTimeBlock = [&]
    {
        processor.setStateInformation (data, sizeInBytes);

        fixture->playHead.quarters += 1.0;
        fixture->audio.clear();
        fixture->midi.clear();

        const auto start = threadSeconds();
        processor.processBlock (fixture->audio, fixture->midi);
        return threadSeconds() - start;
    };

    // A slow block is timed once more after the same restore: a shared machine can stall a thread
    // in the kernel now and then (page reclaim), and only work that the input causes repeats.
    auto seconds = restoreAndTimeBlock();

    if (seconds > maxBlockSeconds)
        seconds = std::min (seconds, restoreAndTimeBlock());

    if (seconds > maxBlockSeconds)
    {
        std::fprintf (stderr, "state chunk fuzzer: the block after this state took %.3f ms\n", seconds * 1000.0);
        std::abort();
    }

    const auto snapshot = processor.state.global->arrangement.getSnapshot();

    if (snapshot.blocks.empty() || snapshot.lengths.size() != 8)
        std::abort();

    return 0;
}
