#include "Arrangement.h"
#include "BuildingLevels.h"

#include <cmath>

namespace
{
    bool isPositiveAndFinite (double value) noexcept
    {
        return std::isfinite (value) && value > 0.0;
    }
}

juce::AudioBuffer<float> Arrangement::renderGuideTrack (double sampleRate, double tempo, bool halfRange) const
{
    juce::AudioBuffer<float> track (1, 0);

    if (! isPositiveAndFinite (sampleRate) || ! isPositiveAndFinite (tempo))
        return track;

    // In 64 bits and capped, so that a long arrangement at a slow tempo is refused rather than
    // overflowing an int or asking for gigabytes.
    const auto toSamples = [sampleRate, tempo] (double bars) -> juce::int64
    {
        const auto samples = ((bars * 4.0) / tempo) * 60.0 * sampleRate;
        return samples <= (double) maxGuideTrackSamples ? (juce::int64) samples : maxGuideTrackSamples + 1;
    };

    const auto snapshot = getSnapshot();
    const auto totalSamples = toSamples ((double) snapshot.getTotalBars());

    if (totalSamples <= 0 || totalSamples > maxGuideTrackSamples)
        return track;

    const auto numSamples = (int) totalSamples;
    track.setSize (1, numSamples);

    auto* samples = track.getWritePointer (0);
    juce::FloatVectorOperations::fill (samples, -1.0f, numSamples);

    // The gap comes from the whole track, so every block loses the same number of samples.
    const auto gap = (juce::int64) ((double) totalSamples * 0.003);
    int startBar = 0;

    for (int block = 0; block < (int) snapshot.blocks.size(); ++block)
    {
        const auto type = snapshot.blocks[(size_t) block];
        const auto startLevel = getBuildingStartHeight (type);
        const auto endLevel = getBuildingEndHeight (type);
        const auto bars = snapshot.getBlockBars (block);

        const auto n = toSamples ((double) bars) - gap;
        const auto first = toSamples ((double) startBar);
        startBar += bars;

        if (n <= 0 || first >= totalSamples)
            continue;

        // Truncating each block's samples separately may land a sample past the end of the track.
        const auto limit = std::min (n, totalSamples - first);
        auto* blockSamples = samples + first;

        for (juce::int64 i = 0; i < limit; i += 2)
        {
            const auto l = (float) ((double) i / (double) n);
            const auto v = (1.0f - l) * startLevel + endLevel * l;
            blockSamples[i] = halfRange ? v : v + v - 1.0f;
        }
    }

    return track;
}
