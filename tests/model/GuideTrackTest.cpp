/*
 * Checks Arrangement::renderGuideTrack, which turns an arrangement into a one-channel buffer whose
 * length comes from barsToSamples over the snapshot's total bars. Each block gets a level shape
 * from getBuildingStartHeight and getBuildingEndHeight, in sevenths, written on even samples with
 * odd samples at -1. The half flag keeps levels in 0..1; otherwise they map through 2x - 1. A
 * silent gap is sized at int(0.3%) of the whole track, and rates, tempos or sizes the renderer
 * refuses give an empty buffer.
 */
#include <model/Arrangement.h>
#include <model/BuildingLevels.h>

#include <gtest/gtest.h>

#include <limits>

namespace
{
    // Default lengths table, indexed by block type, so a type's own length is lengths[type], as
    // lengths[BlockType::Chorus] in the long test shows.
    const std::vector<int> allEight (8, Length::Eight);

    // Copies the default table and changes one type, so only the block under test gets a different
    // length.
    std::vector<int> lengthsWith (int blockType, int length)
    {
        auto lengths = allEight;
        lengths[(size_t) blockType] = length;
        return lengths;
    }

    /** Even samples below n hold the level, every other sample stays at -1. */
    void expectBlockRun (const float* samples, int first, int n, int runEnd, float level)
    {
        // Covers runEnd samples from first, and everything from n on must read -1. With n = 95712
        // and runEnd = 96000, samples 95712 to 95999 are all -1.
        for (int i = 0; i < runEnd; ++i)
        {
            const auto expected = (i % 2 == 0 && i < n) ? level : -1.0f;
            ASSERT_NEAR (samples[first + i], expected, 1e-6f) << "sample " << first + i;
        }
    }
}

// Out-of-range types (-1, BlockType::count, INT_MAX) get the Verse shape, 3/7 at both ends.
TEST (GuideTrack, GivesEachBlockTypeItsLevelShapeInSevenths)
{
    struct Case { int type; int start; int end; };

    const Case cases[] {
        { BlockType::Verse, 3, 3 }, { BlockType::Chorus, 7, 7 }, { BlockType::Break, 5, 5 },
        { BlockType::Bridge, 4, 4 }, { BlockType::PreChorus, 6, 7 }, { BlockType::Intro, 2, 3 },
        { BlockType::Outro, 3, 2 }, { BlockType::Air, 2, 2 },
        { -1, 3, 3 }, { BlockType::count, 3, 3 }, { std::numeric_limits<int>::max(), 3, 3 }
    };

    for (const auto& c : cases)
    {
        // Exact float equality, so the height must come out as start / 7.0f in float.
        EXPECT_EQ (getBuildingStartHeight (c.type), (float) c.start / 7.0f) << c.type;
        EXPECT_EQ (getBuildingEndHeight (c.type), (float) c.end / 7.0f) << c.type;
    }
}

// At 48 kHz and 120 bpm one bar is 96000 samples: two seconds, four beats of half a second.
TEST (GuideTrack, RendersOneVerseBarInHalfAndFullRange)
{
    const Arrangement verse ("One Verse", 0, { BlockType::Verse }, lengthsWith (BlockType::Verse, Length::One));

    // Half range shows the Verse at 3/7, and full range maps it to 2 × 3/7 - 1 = -1/7.
    for (const auto half : { true, false })
    {
        const auto track = verse.renderGuideTrack (48000.0, 120.0, half);

        ASSERT_EQ (track.getNumChannels(), 1);
        ASSERT_EQ (track.getNumSamples(), 96000);

        // gap = int (96000 * 0.003) = 288, n = 96000 - 288
        const auto level = half ? 3.0f / 7.0f : 2.0f * 3.0f / 7.0f - 1.0f;
        expectBlockRun (track.getReadPointer (0), 0, 95712, 96000, level);
    }
}

// PreChorus runs from 6/7 towards 7/7 over eight bars. That is 16000 samples at 1 kHz, with a gap
// of int(16000 × 0.003) = 48, so n = 15952.
TEST (GuideTrack, PreChorusRisesTowardsOneWithoutReachingIt)
{
    const Arrangement preChorus ("Rise", 0, { BlockType::PreChorus }, allEight);
    const auto track = preChorus.renderGuideTrack (1000.0, 120.0, true);

    const auto* samples = track.getReadPointer (0);
    const auto n = track.getNumSamples() - (int) (track.getNumSamples() * 0.003);
    // Rounds n - 1 down to an even index, the last sample that carries a level: 15950 here.
    const auto lastEven = (n - 1) / 2 * 2;

    EXPECT_FLOAT_EQ (samples[0], 6.0f / 7.0f);
    // The ramp stops short of its end height, so the final level sample sits just under 1.
    EXPECT_LT (samples[lastEven], 1.0f);
    EXPECT_GT (samples[lastEven], 0.999f);

    // Even samples never fall; stepping by two skips the -1 samples between them.
    for (int i = 2; i <= lastEven; i += 2)
        ASSERT_GE (samples[i], samples[i - 2]) << "sample " << i;
}

// Air is 2/7 at both ends, so full range gives 2 × 2/7 - 1 = -3/7, and the gap on 2000 samples is
// int(6.0) = 6.
TEST (GuideTrack, MapsAirOntoFullRange)
{
    const Arrangement air ("Air", 0, { BlockType::Air }, lengthsWith (BlockType::Air, Length::One));
    const auto track = air.renderGuideTrack (1000.0, 120.0, false);

    ASSERT_EQ (track.getNumSamples(), 2000);
    expectBlockRun (track.getReadPointer (0), 0, 2000 - 6, 2000, 2.0f * 2.0f / 7.0f - 1.0f);
}

TEST (GuideTrack, TakesTheGapFromTheWholeTrack)
{
    // 11 Verses of 32 bars and a Chorus of 1 bar at 1 kHz, 120 bpm: 706000 samples, gap 2118,
    // more than the Chorus's 2000 samples, so the Chorus stays silent.
    std::vector<int> blocks (11, BlockType::Verse);
    blocks.push_back (BlockType::Chorus);

    // Verse set to 32 bars, 64000 samples each at 2000 samples per bar; Chorus set to one bar.
    auto lengths = lengthsWith (BlockType::Verse, Length::Thirtytwo);
    lengths[BlockType::Chorus] = Length::One;

    const Arrangement arrangement ("Long", 0, blocks, lengths);
    const auto track = arrangement.renderGuideTrack (1000.0, 120.0, true);

    ASSERT_EQ (track.getNumSamples(), 706000);
    const auto* samples = track.getReadPointer (0);

    // The gap size comes from the whole track but is cut from the end of each block: 64000 - 2118
    // level samples per Verse.
    for (int block = 0; block < 11; ++block)
        expectBlockRun (samples, block * 64000, 64000 - 2118, 64000, 3.0f / 7.0f);

    // n = 0 because the Chorus lies wholly inside its gap, so every sample is -1 and the level
    // argument is never compared.
    expectBlockRun (samples, 11 * 64000, 0, 2000, 1.0f);
}

// Rates and tempos that give fractional samples per bar; each block must begin at the truncated
// barsToSamples of its start bar.
TEST (GuideTrack, PlacesEveryBlockAtItsTruncatedStartAtAwkwardRatesAndTempos)
{
    const Arrangement arrangement ("Mixed", 0,
                                   { BlockType::Intro, BlockType::Verse, BlockType::Chorus, BlockType::Air,
                                     BlockType::Bridge, BlockType::Outro },
                                   { Length::Three, Length::Six, Length::Ten, Length::One,
                                     Length::Two, Length::Four, Length::Twelve, Length::One });

    const auto snapshot = arrangement.getSnapshot();

    for (const auto rate : { 7919.0, 11025.0, 22050.0 })
    {
        for (const auto tempo : { 12.0, 97.3, 133.33, 359.9 })
        {
            const auto track = arrangement.renderGuideTrack (rate, tempo, true);
            // The expected length uses the same barsToSamples, so renderer and test must truncate
            // alike.
            const auto total = barsToSamples (snapshot.getTotalBars(), rate, tempo);
            ASSERT_EQ (track.getNumSamples(), total);

            for (int block = 0; block < (int) snapshot.blocks.size(); ++block)
            {
                const auto first = barsToSamples (snapshot.getBlockStart (block), rate, tempo);
                EXPECT_FLOAT_EQ (track.getSample (0, first), getBuildingStartHeight (snapshot.blocks[(size_t) block]));
            }

            // For every tested rate and tempo the last sample falls inside the gap.
            EXPECT_EQ (track.getSample (0, total - 1), -1.0f);
        }
    }
}

TEST (GuideTrack, RendersValuesOutsideTheTablesWithoutReadingPastThem)
{
    // An unknown type has no length and adds nothing; a length index past the table reads as 32 bars.
    const Arrangement odd ("Odd", 9, { BlockType::Verse, 12, -1, BlockType::Chorus }, { Length::Eight, 99 });
    const auto track = odd.renderGuideTrack (1000.0, 120.0, true);

    // Verse is 8 bars, and Chorus, whose index 99 reads as 32 bars, adds more: (8 + 32) × 2000 =
    // 80000, with types 12 and -1 adding nothing.
    ASSERT_EQ (track.getNumSamples(), 80000);
    EXPECT_FLOAT_EQ (track.getSample (0, 0), 3.0f / 7.0f);
    // The Chorus starts right after the Verse, at 16000, and shows its 7/7 start height.
    EXPECT_FLOAT_EQ (track.getSample (0, 16000), 1.0f);
}

TEST (GuideTrack, RefusesTracksItCannotOrShouldNotAllocate)
{
    // 1024 bars at 12 bpm and 48 kHz would be about a billion samples.
    const Arrangement huge ("Huge", 0, std::vector<int> (32, BlockType::Verse),
                            lengthsWith (BlockType::Verse, Length::Thirtytwo));

    // Refused for size: 1024 bars of four beats at 12 bpm is 20480 s, about 983 million samples at
    // 48 kHz.
    EXPECT_EQ (huge.renderGuideTrack (48000.0, 12.0, true).getNumSamples(), 0);
    // The largest finite rate is refused rather than turned into a sample count.
    EXPECT_EQ (huge.renderGuideTrack (std::numeric_limits<double>::max(), 120.0, true).getNumSamples(), 0);

    const Arrangement small ("Small", 0, { BlockType::Verse }, allEight);
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto infinity = std::numeric_limits<double>::infinity();

    // NaN, zero, negative and infinite values of either parameter each give an empty buffer.
    for (const auto& [rate, tempo] : { std::pair { nan, 120.0 }, { 48000.0, nan }, { 0.0, 120.0 }, { 48000.0, 0.0 },
                                      { -48000.0, 120.0 }, { 48000.0, -120.0 }, { infinity, 120.0 },
                                      { 48000.0, infinity } })
    {
        EXPECT_EQ (small.renderGuideTrack (rate, tempo, false).getNumSamples(), 0) << rate << " " << tempo;
    }
}
