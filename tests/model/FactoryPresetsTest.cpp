/*
 * Checks the factory preset list and the default and empty arrangements against data kept in the
 * test. It covers each preset's name, block count and total bars row by row, the genre counts,
 * naming and editing limits, and the extremes and irregular shapes of the set. It also checks that
 * every share key decodes back to its arrangement. getFactoryPresets and the default accessors are
 * expected to return one shared object each time, so their addresses are compared.
 */
#include <model/DefaultArrangements.h>
#include <model/FactoryPresets.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace
{
    // One row of the reference table: the preset name, its number of blocks, and its total bars as
    // given by Arrangement::Snapshot::getTotalBars.
    struct ExpectedSize
    {
        const char* name;
        int blocks;
        int totalBars;
    };

    // Block count and total bars of every preset, kept apart from the preset data as a check on it.
    const ExpectedSize expectedSizes[] {
        { "Modern Pop Song", 12, 96 },
        { "Hip Hop Hit", 16, 96 },
        { "That Summer Feeling", 12, 102 },
        { "Third", 14, 96 },
        { "Rap This", 13, 104 },
        { "Extra Dance", 18, 128 },
        { "All Night Lights", 16, 241 },
        { "Who Asked", 11, 108 },
        { "Woop Some Serious", 14, 116 },
        { "Do It Again", 21, 108 },
        { "We All Know This", 14, 100 },
        { "Wonderful Frame", 12, 96 },
        { "Big Hit", 16, 96 },
        { "Largest Drop", 13, 224 },
        { "Slow Me Big Time", 11, 70 },
        { "New Worlds", 17, 352 },
        { "As Easy As", 13, 304 },
        { "Hover Soul", 13, 304 },
        { "Up All Night", 16, 108 },
        { "Real Courage", 13, 144 },
        { "Gone Good", 16, 114 },
        { "Lean On Me Friend", 11, 74 },
        { "Super Powers", 16, 128 },
        { "Hit Song", 10, 120 },
        { "Dance Track", 10, 124 },
        { "Club Anthem", 8, 144 },
        { "Misty Night", 7, 80 },
        { "Ambient Journey", 7, 136 },
        { "Atmospheric Soundscape", 6, 96 },
        { "Latin Rhythm", 6, 72 },
        { "Dance Party", 10, 116 },
        { "Rock Ballad", 9, 96 },
        { "Disco Night", 10, 120 },
        { "EDM Banger", 8, 192 },
        { "Club Hit", 8, 176 },
        { "Stomper", 7, 136 },
        { "Rap Journey", 9, 84 },
        { "Smooth Call", 8, 96 },
        { "Godly Plan", 6, 64 },
        { "Progressive Tour", 8, 224 },
        { "Wake Up Call", 10, 128 },
        { "Strong Vibes", 11, 120 },
        { "Lean On Me", 9, 120 },
        { "Cool Pool", 10, 160 },
        { "Take Five", 17, 88 },
        { "Feel Good", 11, 168 },
        { "Freeloader", 11, 120 },
        { "Calm Waves", 11, 256 },
        { "Deep Ascent", 9, 224 },
        { "Discreet Flow", 11, 352 },
        { "Fly High", 10, 240 },
        { "Xtal Dream", 10, 240 },
        { "Airport Flow", 10, 304 },
        { "Condor Flight", 9, 112 },
        { "La Bamba", 9, 104 },
        { "Modern Pop Song Extended", 16, 128 },
        { "Third Extended", 18, 117 },
        { "Special Feeling Extended", 23, 208 },
        { "All Night Lights Extended", 20, 304 },
        { "Who Asked Extended", 16, 178 },
        { "Do It Again Extended", 25, 129 },
        { "Big Hit Extended", 20, 124 },
        { "Slow Me Big Time Extended", 14, 90 },
        { "Up All Night Extended", 20, 140 },
        { "Real Courage Extended", 17, 200 },
    };

    // Names of the presets whose snapshot matches, in list order; the tests compare against
    // StringArrays in that order, so a reordered list fails them.
    juce::StringArray namesWhere (const std::function<bool (const Arrangement::Snapshot&)>& predicate)
    {
        juce::StringArray names;

        for (const auto& preset : getFactoryPresets())
            if (predicate (preset.getSnapshot()))
                names.add (preset.getName());

        return names;
    }

    // Round-trips a key: it must validate with 0, load with status valid and decode with 0, then
    // give back the arrangement's name, genre, blocks and lengths with an empty comment.
    void expectDecodesTo (const juce::String& keyText, const Arrangement& arrangement)
    {
        EXPECT_EQ (ShareKey::validate (keyText), 0) << keyText;

        const ShareKey key (keyText);
        ASSERT_EQ (key.status, ShareKey::valid) << keyText;

        DecodedShareKey decoded;
        ASSERT_EQ (key.decode (decoded), 0) << keyText;

        const auto snapshot = arrangement.getSnapshot();
        EXPECT_EQ (decoded.name, arrangement.getName());
        EXPECT_EQ (decoded.genre, arrangement.getGenre());
        EXPECT_EQ (decoded.comment, "");
        EXPECT_EQ (decoded.blocks, snapshot.blocks) << keyText;
        EXPECT_EQ (decoded.lengths, snapshot.lengths) << keyText;
    }
}

TEST (FactoryPresets, MatchesTheTableRowByRow)
{
    const auto& presets = getFactoryPresets();
    // The list must have exactly one entry per table row, 65 in all, and the first and last names
    // pin its ends.
    ASSERT_EQ (presets.size(), std::size (expectedSizes));

    EXPECT_EQ (presets.front().getName(), "Modern Pop Song");
    EXPECT_EQ (presets.back().getName(), "Real Courage Extended");

    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto snapshot = presets[i].getSnapshot();
        // Rows are matched by position, so the order of the list is checked as well as its
        // content.
        EXPECT_EQ (presets[i].getName(), expectedSizes[i].name) << "row " << i + 1;
        EXPECT_EQ ((int) snapshot.blocks.size(), expectedSizes[i].blocks) << expectedSizes[i].name;
        EXPECT_EQ (snapshot.getTotalBars(), expectedSizes[i].totalBars) << expectedSizes[i].name;
    }
}

TEST (FactoryPresets, HoldsTheExpectedNumberOfEachGenre)
{
    std::map<int, int> counts;

    for (const auto& preset : getFactoryPresets())
        ++counts[preset.getGenre()];

    // Genre indices 0 to 5; the counts add up to 65, the size of the table.
    const std::map<int, int> expected { { 0, 16 }, { 1, 19 }, { 2, 10 }, { 3, 7 }, { 4, 10 }, { 5, 3 } };
    EXPECT_EQ (counts, expected);
}

TEST (FactoryPresets, StayWithinTheEditingLimitsWithUniquePlainNames)
{
    std::set<juce::String> names;
    const juce::String letters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");

    for (const auto& preset : getFactoryPresets())
    {
        const auto name = preset.getName();
        const auto snapshot = preset.getSnapshot();

        // insert returns false for a repeated name.
        EXPECT_TRUE (names.insert (name).second) << name;
        // Names may hold only ASCII letters and spaces.
        EXPECT_TRUE (name.containsOnly (letters + " ")) << name;
        EXPECT_TRUE (preset.getComment().isEmpty()) << name;
        EXPECT_FALSE (preset.isModified()) << name;

        // The lengths vector needs one valid length index per block type, and every block must be
        // a valid type.
        EXPECT_EQ (snapshot.lengths.size(), (size_t) BlockType::count) << name;
        EXPECT_TRUE (std::all_of (snapshot.lengths.begin(), snapshot.lengths.end(), isValidLength)) << name;
        EXPECT_TRUE (std::all_of (snapshot.blocks.begin(), snapshot.blocks.end(), isValidBlockType)) << name;
        // The block count must lie within Arrangement's minimum and maximum.
        EXPECT_GE ((int) snapshot.blocks.size(), Arrangement::minBlocks) << name;
        EXPECT_LE ((int) snapshot.blocks.size(), Arrangement::maxBlocks) << name;
    }
}

TEST (FactoryPresets, HaveTheExtremesAndIrregularShapesOfTheTable)
{
    using Names = juce::StringArray;
    using Snapshot = Arrangement::Snapshot;

    // Only one preset has 25 blocks, none has more than 25 or fewer than 6, and three have exactly
    // 6.
    EXPECT_EQ (namesWhere ([] (const Snapshot& s) { return s.blocks.size() == 25; }), Names { "Do It Again Extended" });
    EXPECT_EQ (namesWhere ([] (const Snapshot& s) { return s.blocks.size() > 25 || s.blocks.size() < 6; }), Names {});
    EXPECT_EQ (namesWhere ([] (const Snapshot& s) { return s.blocks.size() == 6; }),
               (Names { "Atmospheric Soundscape", "Latin Rhythm", "Godly Plan" }));

    // Godly Plan, at 64 bars, is the only preset of 64 bars or fewer; two presets reach 352.
    EXPECT_EQ (namesWhere ([] (const Snapshot& s) { return s.getTotalBars() <= 64; }), Names { "Godly Plan" });
    EXPECT_EQ (namesWhere ([] (const Snapshot& s) { return s.getTotalBars() >= 352; }),
               (Names { "New Worlds", "Discreet Flow" }));

    const auto hasAir = [] (const Snapshot& s)
    {
        // True when any block in the list is BlockType::Air.
        return std::find (s.blocks.begin(), s.blocks.end(), (int) BlockType::Air) != s.blocks.end();
    };

    EXPECT_EQ (namesWhere (hasAir), (Names { "That Summer Feeling", "All Night Lights", "New Worlds", "Take Five",
                                             "Special Feeling Extended", "All Night Lights Extended" }));
    // Presets that do not open with an Intro or do not close with an Outro; front and back need a
    // non-empty list, which the 6-block minimum above ensures.
    EXPECT_EQ (namesWhere ([] (const Snapshot& s) { return s.blocks.front() != BlockType::Intro; }),
               (Names { "We All Know This", "Wonderful Frame", "Deep Ascent", "Condor Flight" }));
    EXPECT_EQ (namesWhere ([] (const Snapshot& s) { return s.blocks.back() != BlockType::Outro; }),
               (Names { "Wonderful Frame", "Slow Me Big Time", "Hover Soul" }));
}

TEST (FactoryPresets, ShareKeysDecodeBackToEachPreset)
{
    for (const auto& preset : getFactoryPresets())
    {
        // Encoded afresh from the listed copy and compared with the key stored on it.
        const auto keyText = preset.encodeShareKey (Arrangement::ownComment);

        // The list holds copies: each must keep the key its original encoded.
        EXPECT_EQ (preset.getShareKey().text, keyText) << preset.getName();
        expectDecodesTo (keyText, preset);
    }
}

TEST (FactoryPresets, IsBuiltOnce)
{
    // Both calls must return the same object, so the list is made once and kept.
    EXPECT_EQ (&getFactoryPresets(), &getFactoryPresets());
}

TEST (DefaultArrangements, DefaultHasThirteenBlocksOverAHundredAndFourBars)
{
    const auto& arrangement = getDefaultArrangement();
    const auto snapshot = arrangement.getSnapshot();

    EXPECT_EQ (arrangement.getName(), "Default");
    EXPECT_EQ (arrangement.getGenre(), 0);
    EXPECT_TRUE (arrangement.getComment().isEmpty());
    // Thirteen blocks, and one length index per block type.
    EXPECT_EQ (snapshot.blocks, (std::vector<int> { 5, 0, 0, 3, 4, 1, 0, 4, 1, 2, 1, 1, 6 }));
    EXPECT_EQ (snapshot.lengths, (std::vector<int> { 5, 5, 8, 5, 3, 5, 5, 3 }));
    EXPECT_EQ (snapshot.getTotalBars(), 104);
    expectDecodesTo (arrangement.encodeShareKey (Arrangement::ownComment), arrangement);
}

TEST (DefaultArrangements, EmptyIsOneChorusWithTheDefaultLengths)
{
    const auto& arrangement = getEmptyArrangement();
    const auto snapshot = arrangement.getSnapshot();

    EXPECT_EQ (arrangement.getName(), "Empty");
    EXPECT_EQ (arrangement.getGenre(), 0);
    // A single Chorus block, whose length gives 8 bars in total.
    EXPECT_EQ (snapshot.blocks, std::vector<int> { BlockType::Chorus });
    EXPECT_EQ (snapshot.getTotalBars(), 8);
    // Same length indices as the default, with the Break length at 16 bars.
    EXPECT_EQ (snapshot.lengths, getDefaultArrangement().getSnapshot().lengths);
    EXPECT_EQ (getBarLength (snapshot.lengths[BlockType::Break]), 16);
    expectDecodesTo (arrangement.encodeShareKey (Arrangement::ownComment), arrangement);
}

TEST (DefaultArrangements, AccessorsReturnTheSameObjectAndKeyEveryTime)
{
    EXPECT_EQ (&getDefaultArrangement(), &getDefaultArrangement());
    EXPECT_EQ (&getEmptyArrangement(), &getEmptyArrangement());
    // The default's stored key text stays the same across calls and differs from the empty
    // arrangement's.
    EXPECT_EQ (getDefaultArrangement().getShareKey().text, getDefaultArrangement().getShareKey().text);
    EXPECT_NE (getDefaultArrangement().getShareKey().text, getEmptyArrangement().getShareKey().text);
}
