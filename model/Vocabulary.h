#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** The constant vocabulary of arrangements: block types, lengths, genres, names and alphabets.
    Built before any instance exists and never written, so any thread may read it. */

namespace BlockType
{
    enum : int { Verse, Chorus, Break, Bridge, PreChorus, Intro, Outro, Air };
    constexpr int count = 8;
}

namespace Length
{
    enum : int { One, Two, Three, Four, Six, Eight, Ten, Twelve, Sixteen, Twentyfour, Thirtytwo };
    constexpr int count = 11;
}

namespace Genre
{
    enum : int { PopRockDisco, EDMHouseElectronic, RBHipHop, JazzBlues, Ambient, LatinFolkTraditional };
    constexpr int count = 6;
}

/** Bars of each Length index. */
inline constexpr std::array<int, Length::count> barLengths { 1, 2, 3, 4, 6, 8, 10, 12, 16, 24, 32 };

extern const juce::StringArray blockTypeCodeNames;
extern const juce::StringArray lengthCodeNames;
extern const juce::StringArray genreNames;
extern const std::array<juce::StringArray, Genre::count> genrePartNames;
extern const juce::StringArray partDescriptions;
extern const juce::StringArray noteNames;

extern const juce::String decimalDigits;
extern const juce::String base11Alphabet;
extern const juce::String base62Alphabet;
extern const juce::String nameAlphabet;

extern const juce::String productName;
extern const juce::String shareKeySeparator;

inline bool isValidBlockType (int type) noexcept   { return type >= 0 && type < BlockType::count; }
inline bool isValidLength (int length) noexcept    { return length >= 0 && length < Length::count; }
inline bool isValidGenre (int genre) noexcept      { return genre >= 0 && genre < Genre::count; }

/** Bars of a Length index; an index outside the table reads as the nearest valid one.
    Inline: the audio loop asks for it for every block of every audio block. */
inline int getBarLength (int lengthIndex) noexcept
{
    return barLengths[(size_t) juce::jlimit (0, Length::count - 1, lengthIndex)];
}

/** Pitch-class name of a MIDI note (sharps only). */
juce::String getNoteName (int noteNumber);

/** Samples of a span in bars at four beats to the bar, truncated toward zero. */
int barsToSamples (double bars, double sampleRate, double tempo) noexcept;

/** "Genre::" followed by the display name without "/", "&" and "-". */
juce::String getGenreCodeName (int genre);

/** Display name of a block type in a genre; out-of-range values read as genre 0 / Verse. */
juce::String getPartName (int genre, int blockType);
