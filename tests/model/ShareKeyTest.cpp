#include <model/Arrangement.h>
#include <model/ShareKey.h>

#include <gtest/gtest.h>

namespace
{
    const juce::String demoKey { "Demo_Song$Zelvano$2kaj46PJDREXHdr$" };
    const juce::String popKey  { "Pop_1$Zelvano$p6ovL4JjUf6LL$" };

    Arrangement makeDemoSong()
    {
        Arrangement arrangement ("Demo Song", 2, { 5, 0, 1, 6 }, std::vector<int> (8, 5));
        arrangement.setComment ("Al");
        return arrangement;
    }
}

TEST (ShareKey, EncodesTheWorkedExamples)
{
    EXPECT_EQ (makeDemoSong().encodeShareKey (Arrangement::ownComment), demoKey);

    Arrangement pop ("Pop 1", 0, { 5, 0, 1, 0, 1, 6 }, std::vector<int> (8, 3));
    EXPECT_EQ (pop.encodeShareKey (Arrangement::ownComment), popKey);
}

TEST (ShareKey, PayloadReadsAsTheBase11Fields)
{
    EXPECT_EQ (numberToText (textToNumber ("2kaj46PJDREXHdr", base62Alphabet), base11Alphabet), "2$2289$5280$234535470$101");
    EXPECT_EQ (numberToText (textToNumber ("p6ovL4JjUf6LL", base62Alphabet), base11Alphabet), "$$427371$156356980$101");
    EXPECT_EQ (blocksToNumber ({ 5, 0, 1, 6 }), 5280);
    EXPECT_EQ (lengthsToNumber (std::vector<int> (8, 5)), 234535470);
    EXPECT_EQ (textToNumber ("Al", nameAlphabet), 2289);
}

TEST (ShareKey, ParsesTheWorkedExamplesIntoSevenTokens)
{
    ShareKey demo (demoKey);
    ASSERT_EQ (demo.status, ShareKey::valid);
    EXPECT_EQ (demo.tokens, juce::StringArray ({ "Demo Song", "Zelvano", "2", "2289", "5280", "234535470", "101" }));

    ShareKey pop (popKey);
    ASSERT_EQ (pop.status, ShareKey::valid);
    EXPECT_EQ (pop.tokens, juce::StringArray ({ "Pop 1", "Zelvano", "", "", "427371", "156356980", "101" }));
}

TEST (ShareKey, ApplyingAKeyRestoresEveryField)
{
    Arrangement target ("Other", 4, { 0 }, std::vector<int> (8, 0));
    target.setModified (true);

    ASSERT_EQ (target.applyShareKey (ShareKey (demoKey)), 0);

    EXPECT_EQ (target.getName(), "Demo Song");
    EXPECT_EQ (target.getGenre(), 2);
    EXPECT_EQ (target.getComment(), "Al");
    EXPECT_EQ (target.getSnapshot().blocks, (std::vector<int> { 5, 0, 1, 6 }));
    EXPECT_EQ (target.getSnapshot().lengths, std::vector<int> (8, 5));
    EXPECT_EQ (target.getShareKey().text, demoKey);
    EXPECT_FALSE (target.isModified());
}
