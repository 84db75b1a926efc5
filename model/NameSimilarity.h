#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Two consecutive characters of a text (Unicode code points) and the position of the first. */
struct Bigram
{
    juce::juce_wchar first = 0;
    juce::juce_wchar second = 0;
    int position = 0;

    juce::String getText() const;

    /** Orders by pair text, character codes first character first; positions are not compared. */
    bool hasTextBefore (const Bigram& other) const noexcept
    {
        return first != other.first ? first < other.first : second < other.second;
    }

    bool hasSameText (const Bigram& other) const noexcept
    {
        return first == other.first && second == other.second;
    }
};

/** The bigrams of every position, sorted by pair text; equal pairs stay in position order. */
std::vector<Bigram> getBigrams (const juce::String& text);

/** How well a name matches a search text: the number of shared pairs, lowered slightly for pairs
    that lie late in the name and for long texts. Case-sensitive: callers lower-case both. */
double getNameSimilarity (const juce::String& candidateName, const juce::String& searchText);

/** The same with the search text's pairs (getBigrams) given, for scoring many names against one text. */
double getNameSimilarity (const juce::String& candidateName, const std::vector<Bigram>& searchPairs);

/** 1 / (i + 1) for the first position i of the character in the name, 0 when it is absent. */
double getSingleCharacterScore (const juce::String& candidateName, juce::juce_wchar searchCharacter);
