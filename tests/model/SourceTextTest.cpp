/*
 * Checks the text that Arrangement::toSourceText writes for one entry of a preset table. The name
 * goes inside quotes as given, then comes the genre's code name. Each block follows on its own
 * tab-indented line, and the eight lengths share one line, every item ending in a comma. Values
 * that fall outside the name tables print as empty names.
 */
#include <model/Arrangement.h>

#include <gtest/gtest.h>

namespace
{
    // One Length::Eight for each of the eight length slots that every output line of lengths
    // shows.
    const std::vector<int> allEight (8, Length::Eight);
}

TEST (SourceText, WritesDemoSongAsAPresetTableEntry)
{
    const Arrangement demo ("Demo Song", 2,
                            { BlockType::Intro, BlockType::Verse, BlockType::Chorus, BlockType::Outro }, allEight);

    // Genre 2 names Genre::RBHipHop. The entry ends in "}),\n", so consecutive entries can follow
    // one another in a table.
    const juce::String expected ("Arrangement(\"Demo Song\", Genre::RBHipHop,\n"
                                 "{\n"
                                 "\tBlockType::Intro,\n"
                                 "\tBlockType::Verse,\n"
                                 "\tBlockType::Chorus,\n"
                                 "\tBlockType::Outro,\n"
                                 "},\n"
                                 "{ Length::Eight, Length::Eight, Length::Eight, Length::Eight, "
                                 "Length::Eight, Length::Eight, Length::Eight, Length::Eight, }),\n");

    EXPECT_EQ (demo.toSourceText(), expected);
}

TEST (SourceText, NamesGenresAndLengthsByTheirCodeNames)
{
    struct Case { int genre; const char* codeName; };

    // Genre 2 is left out here because the demo test already covers it.
    const Case cases[] { { 0, "Genre::PopRockDisco" }, { 1, "Genre::EDMHouseElectronic" }, { 3, "Genre::JazzBlues" },
                         { 4, "Genre::Ambient" }, { 5, "Genre::LatinFolkTraditional" } };

    for (const auto& c : cases)
    {
        // The lengths are indices into the bar-length table, not bar counts: index 4 names
        // Length::Six, as getBarLength (4) returns 6.
        const Arrangement arrangement ("Name", c.genre, { BlockType::Air },
                                       { 0, 1, 2, 3, 4, 6, 7, 10 });
        const auto text = arrangement.toSourceText();

        EXPECT_TRUE (text.startsWith (juce::String ("Arrangement(\"Name\", ") + c.codeName + ",\n")) << text;
        EXPECT_TRUE (text.contains ("\tBlockType::Air,\n"));
        EXPECT_TRUE (text.endsWith ("{ Length::One, Length::Two, Length::Three, Length::Four, Length::Six, "
                                    "Length::Ten, Length::Twelve, Length::Thirtytwo, }),\n")) << text;
    }
}

TEST (SourceText, CopiesTheNameUnchanged)
{
    const Arrangement quoted ("Say \"Hi\"", 0, { BlockType::Verse }, allEight);
    // The inner quotes are written as they stand, with no backslash escapes.
    EXPECT_TRUE (quoted.toSourceText().startsWith ("Arrangement(\"Say \"Hi\"\", Genre::PopRockDisco,\n"));
}

TEST (SourceText, ReflectsEditsOfTheBlocks)
{
    Arrangement arrangement ("Edited", 0, { BlockType::Verse }, allEight);
    ASSERT_TRUE (arrangement.insertBlock (BlockType::Chorus, 1));
    ASSERT_TRUE (arrangement.setLength (BlockType::Air, Length::Two));

    const auto lines = juce::StringArray::fromLines (arrangement.toSourceText());
    EXPECT_EQ (lines[2], "\tBlockType::Verse,");
    EXPECT_EQ (lines[3], "\tBlockType::Chorus,");
    // Air's length is the last of the eight slots, so setting it changes only the final item.
    EXPECT_TRUE (lines[5].endsWith ("Length::Eight, Length::Two, }),"));
}

TEST (SourceText, LeavesValuesOutsideTheTablesUnnamed)
{
    // Only hand-made data holds such values; they must not be read past the end of a table.
    const Arrangement odd ("Odd", 9, { BlockType::Verse, 12, -1 }, { Length::Eight, 99 });

    // Genre 9, blocks 12 and -1 and length 99 all print empty. The six length slots that were not
    // supplied print empty too.
    const juce::String expected ("Arrangement(\"Odd\", Genre::,\n"
                                 "{\n"
                                 "\tBlockType::Verse,\n"
                                 "\t,\n"
                                 "\t,\n"
                                 "},\n"
                                 "{ Length::Eight, , , , , , , , }),\n");

    EXPECT_EQ (odd.toSourceText(), expected);
}
