#include <model/Arrangement.h>
#include <model/MuteMask.h>

#include <gtest/gtest.h>

TEST (MuteMask, FitPositionKeepsTheDistanceFromTheNearerEnd)
{
    struct Case { double position, oldLength, newLength, expected; };

    const Case cases[] = {
        { 3.0, 8.0, 4.0, 3.0 },     // first half: distance from the start
        { 6.0, 8.0, 4.0, 2.0 },     // second half: distance from the end
        { 4.0, 8.0, 4.0, 2.0 },     // exactly half: half the new length
        { -1.0, 8.0, 4.0, 0.0 },
        { 10.0, 8.0, 4.0, 4.0 },
        { 3.0, 8.0, 2.0, 3.0 },     // a first-half edge is not limited to the new length
        { 6.0, 8.0, 1.0, 0.0 },     // 1 - 2 clamps to 0
        { 5.0, 0.0, 6.0, 3.0 },     // no stored length: every edge lands on the middle
        { 7.0, 8.0, 16.0, 15.0 },
    };

    for (const auto& c : cases)
    {
        auto position = c.position;
        MuteMask::fitPosition (position, c.oldLength, c.newLength);
        EXPECT_EQ (position, c.expected) << c.position << " from " << c.oldLength << " to " << c.newLength;
    }
}

TEST (MuteMask, FittedToMovesBothEdgesAndTakesTheNewLength)
{
    EXPECT_EQ ((MuteMask { false, 0.0, 1.0, 1.0 }.fittedTo (8.0)), (MuteMask { false, 0.0, 8.0, 8.0 }));
    EXPECT_EQ ((MuteMask { true, 1.0, 7.0, 8.0 }.fittedTo (4.0)), (MuteMask { true, 1.0, 3.0, 4.0 }));
    EXPECT_EQ ((MuteMask { false, 0.0, 3.0, 0.0 }.fittedTo (6.0)), (MuteMask { false, 3.0, 3.0, 6.0 }));
}

TEST (MuteMask, StateTreeRoundTripsAndMissingPropertiesReadAsZero)
{
    const MuteMask mask { true, 1.5, 3.25, 4.0 };
    const auto node = mask.toValueTree ("MuteMask3");

    EXPECT_EQ (node.getType().toString(), "MuteMask3");
    EXPECT_EQ (node.getNumChildren(), 0);
    EXPECT_EQ (node.getPropertyName (0).toString(), "muted");
    EXPECT_EQ (node.getPropertyName (3).toString(), "length");

    MuteMask read;
    read.fromValueTree (node);
    EXPECT_EQ (read, mask);

    read.fromValueTree (juce::ValueTree ("BigMuteMask"));
    EXPECT_EQ (read, MuteMask());
}

//==============================================================================
class MuteTest : public ::testing::Test
{
protected:
    // Blocks {Chorus, Verse}, both four bars: eight bars in all.
    Arrangement::Snapshot snapshot { { BlockType::Chorus, BlockType::Verse }, std::vector<int> (8, Length::Four) };
    std::array<MuteMask, BlockType::count> parts;

    void SetUp() override
    {
        parts.fill (MuteMask::spanning (4.0));
        parts[BlockType::Chorus] = { false, 1.0, 3.0, 4.0 };
    }

    void expectMutes (const MuteMask& whole, std::initializer_list<std::pair<double, bool>> expected) const
    {
        for (auto [x, muted] : expected)
            EXPECT_EQ (snapshot.isMutedAt (whole, parts, x), muted) << "at " << x;
    }
};

TEST_F (MuteTest, SoundsOnlyInsideThePartWindow)
{
    expectMutes (MuteMask::spanning (8.0), { { 0.5, true }, { 1.0, false }, { 2.999, false }, { 3.0, true },
                                             { 4.0, false }, { 6.0, false }, { 7.999, false } });
}

TEST_F (MuteTest, WholeWindowMutesOutsideItWhateverThePartsSay)
{
    const MuteMask whole { false, 2.0, 6.0, 8.0 };
    expectMutes (whole, { { 1.5, true }, { 2.0, false }, { 5.999, false }, { 6.0, true } });
}

TEST_F (MuteTest, PartRangesAreFittedToThePartBeforeTesting)
{
    parts[BlockType::Verse].muted = true;
    parts[BlockType::Chorus] = { false, 3.0, 8.0, 8.0 };    // the end keeps its distance from the part's end
    expectMutes (MuteMask::spanning (8.0), { { 2.0, true }, { 3.5, false }, { 4.0, true }, { 7.5, true } });

    parts[BlockType::Chorus] = { false, 1.0, 2.0, 0.0 };    // no stored length: both edges land on the middle
    expectMutes (MuteMask::spanning (8.0), { { 1.0, true }, { 2.5, true } });

    // Drawn for 8 bars, the begin 3 stays 3 in a part of 2 bars and mutes all of it.
    snapshot.lengths[BlockType::Chorus] = Length::Two;
    parts[BlockType::Chorus] = { false, 3.0, 8.0, 8.0 };
    parts[BlockType::Verse].muted = false;
    expectMutes (MuteMask::spanning (6.0), { { 0.0, true }, { 1.999, true }, { 2.0, false } });
}

TEST_F (MuteTest, PastTheEndTheLastBlockDecides)
{
    const MuteMask wide { false, 0.0, 20.0, 20.0 };
    expectMutes (wide, { { 8.0, false }, { 12.0, false } });

    parts[BlockType::Verse] = { false, 0.0, 2.0, 4.0 };
    expectMutes (wide, { { 8.0, true }, { 12.0, true } });
}

TEST_F (MuteTest, EmptySnapshotIsNeverMuted)
{
    const Arrangement::Snapshot empty;
    parts.fill ({ true, 0.0, 0.0, 0.0 });
    EXPECT_FALSE (empty.isMutedAt ({ true, 5.0, 0.0, 0.0 }, parts, 1.0));
}
