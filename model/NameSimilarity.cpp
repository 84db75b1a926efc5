/*
 * Scores how well a name matches a search text by the adjacent-character pairs the two share.
 * getBigrams lists a text's pairs sorted by pair text. getNameSimilarity walks the name's and the
 * search text's sorted lists together like a merge. For each pair text it counts the matches (the
 * smaller of the two counts), adds up the name positions of those matches and tracks the union
 * size (the larger count). getSingleCharacterScore scores one character by how early it first
 * appears.
 */
#include "NameSimilarity.h"

#include <algorithm>

juce::String Bigram::getText() const
{
    return juce::String::charToString (first) + juce::String::charToString (second);
}

std::vector<Bigram> getBigrams (const juce::String& text)
{
    std::vector<Bigram> bigrams;
    auto p = text.getCharPointer();

    if (p.isEmpty())
        return bigrams;

    auto previous = p.getAndAdvance();

    // A text of n characters gives n - 1 pairs, numbered from 0, so a one-character text gives
    // none.
    for (int position = 0; ! p.isEmpty(); ++position)
    {
        const auto current = p.getAndAdvance();
        bigrams.push_back ({ previous, current, position });
        previous = current;
    }

    // The stable sort keeps equal pairs in position order, which the position sum below relies on.
    std::stable_sort (bigrams.begin(), bigrams.end(),
                      [] (const Bigram& a, const Bigram& b) { return a.hasTextBefore (b); });
    return bigrams;
}

double getNameSimilarity (const juce::String& candidateName, const juce::String& searchText)
{
    return getNameSimilarity (candidateName, getBigrams (searchText));
}

double getNameSimilarity (const juce::String& candidateName, const std::vector<Bigram>& b)
{
    const auto a = getBigrams (candidateName);

    int commonPairs = 0;
    juce::int64 positionSum = 0;
    juce::int64 unionSize = 0;

    size_t i = 0, j = 0;

    while (i < a.size() || j < b.size())
    {
        // The smallest pair text still waiting in either list.
        const auto& next = (j == b.size() || (i < a.size() && ! b[j].hasTextBefore (a[i]))) ? a[i] : b[j];

        const auto groupStart = i;

        while (i < a.size() && a[i].hasSameText (next))
            ++i;

        size_t countInB = 0;

        while (j < b.size() && b[j].hasSameText (next))
        {
            ++j;
            ++countInB;
        }

        const auto countInA = i - groupStart;
        const auto common = std::min (countInA, countInB);

        // Equal pairs of the name are in position order, so these are its earliest matches.
        for (size_t k = 0; k < common; ++k)
            positionSum += a[groupStart + k].position;

        commonPairs += (int) common;
        unionSize += (juce::int64) std::max (countInA, countInB);
    }

    // For "abc" against "abc" there are two common pairs at positions 0 and 1 and a union of 2, so
    // the score is 2 - 0.02 - 0.00002 = 1.97998.
    return (double) commonPairs - 0.01 * (double) (1 + positionSum) - 0.00001 * (double) unionSize;
}

double getSingleCharacterScore (const juce::String& candidateName, juce::juce_wchar searchCharacter)
{
    const auto index = candidateName.indexOfChar (searchCharacter);
    // 'c' in "abc" is at index 2 and scores 1/3.
    return index < 0 ? 0.0 : 1.0 / (double) (index + 1);
}
