/*
 * Checks name matching by character pairs. getBigrams lists a name's adjacent pairs sorted by
 * character code, with ties kept in position order. getNameSimilarity scores a candidate against a
 * search by the pairs they share, where those pairs sit in the candidate, and how many pairs there
 * are in all. getSingleCharacterScore covers one-character searches by where that character first
 * appears.
 */
#include <model/NameSimilarity.h>

#include <gtest/gtest.h>

TEST (NameSimilarity, SortsBigramsByTextKeepingEqualPairsInPositionOrder)
{
    // "abab" has ab at 0, ba at 1 and ab at 2; sorting puts both ab first, 0 before 2.
    const auto bigrams = getBigrams ("abab");

    ASSERT_EQ (bigrams.size(), 3u);
    EXPECT_EQ (bigrams[0].getText(), "ab");
    EXPECT_EQ (bigrams[0].position, 0);
    EXPECT_EQ (bigrams[1].getText(), "ab");
    EXPECT_EQ (bigrams[1].position, 2);
    EXPECT_EQ (bigrams[2].getText(), "ba");
    EXPECT_EQ (bigrams[2].position, 1);

    // Fewer than two characters give no pairs.
    EXPECT_TRUE (getBigrams ("").empty());
    EXPECT_TRUE (getBigrams ("a").empty());
}

TEST (NameSimilarity, CountsPositionsInCodePointsAndComparesByCharacterCode)
{
    // "é" takes two bytes in UTF-8 but is one character; "B" (66) sorts before "a" (97).
    const auto bigrams = getBigrams (juce::CharPointer_UTF8 ("\xc3\xa9" "aB"));

    ASSERT_EQ (bigrams.size(), 2u);
    EXPECT_EQ (bigrams[0].getText(), "aB");
    EXPECT_EQ (bigrams[0].position, 1);
    // é has code 0xe9 = 233, above 'a' (97), so its pair sorts last.
    EXPECT_EQ (bigrams[1].first, (juce::juce_wchar) 0xe9);
    EXPECT_EQ (bigrams[1].position, 0);
}

TEST (NameSimilarity, ScoresWorkedExamples)
{
    struct Case { const char* candidate; const char* search; double score; };

    // Each value equals shared pairs - 0.01 × (sum of their candidate positions + 1) - 0.00001 ×
    // union. For "pop song" / "song": 3 - 0.01 × (4 + 5 + 6 + 1) - 0.00007 = 2.83993.
    const Case cases[] {
        { "abcd",     "bc",       0.97997 },   // one pair at 1, union 3
        { "bcxx",     "bc",       0.98997 },   // one pair at 0, union 3
        { "abab",     "ab",       0.98997 },   // the earlier "ab" counts
        { "pop song", "song",     2.83993 },   // pairs at 4, 5, 6, union 7
        { "song",     "pop song", 2.95993 },   // pairs at 0, 1, 2, union 7
        { "a",        "ab",      -0.01001 },
        { "verse",    "",        -0.01004 },
        { "abab",     "abab",     2.95997 },   // both "ab" pairs match: positions 0, 1, 2
    };

    for (const auto& c : cases)
        EXPECT_NEAR (getNameSimilarity (c.candidate, c.search), c.score, 1e-9) << c.candidate << " / " << c.search;
}

TEST (NameSimilarity, RanksMoreSharedPairsThenEarlierThenShorter)
{
    // Three shared pairs beat two, even at later positions.
    EXPECT_GT (getNameSimilarity ("xx song", "song"), getNameSimilarity ("son", "song"));
    EXPECT_GT (getNameSimilarity ("song x", "song"), getNameSimilarity ("x song", "song"));
    // Both match the same pairs at 0, 1 and 2, but the longer candidate has more pairs and loses
    // through the union term.
    EXPECT_GT (getNameSimilarity ("song", "song"), getNameSimilarity ("song song", "song"));
}

TEST (NameSimilarity, ScoresSingleCharacterByItsFirstPosition)
{
    // The score is 1 / (first index + 1): 'r' at index 2 gives 1/3, 'e' first at index 1 gives
    // 1/2, and an absent character gives 0.
    EXPECT_DOUBLE_EQ (getSingleCharacterScore ("Verse", 'r'), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ (getSingleCharacterScore ("Verse", 'V'), 1.0);
    EXPECT_DOUBLE_EQ (getSingleCharacterScore ("Verse", 'e'), 0.5);
    EXPECT_DOUBLE_EQ (getSingleCharacterScore ("Verse", 'x'), 0.0);
    EXPECT_DOUBLE_EQ (getSingleCharacterScore ("", 'x'), 0.0);
}
