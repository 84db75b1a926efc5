/*
 * Defines the shared constant tables of the vocabulary and the small conversions built on them.
 * The code-name arrays hold the enum spellings in enum order. genrePartNames holds one list of
 * eight display names per genre, indexed by block type. In the alphabets, a character's index is
 * its digit value in share-key conversions. nameAlphabet is built from base62Alphabet, which works
 * because both are defined in this file in that order, and C++ initialises such definitions in
 * order.
 */
#include "Vocabulary.h"

// One spelling per BlockType value, in enum order.
const juce::StringArray blockTypeCodeNames {
    "BlockType::Verse", "BlockType::Chorus", "BlockType::Break", "BlockType::Bridge",
    "BlockType::PreChorus", "BlockType::Intro", "BlockType::Outro", "BlockType::Air"
};

// One spelling per Length value, in the same order as barLengths.
const juce::StringArray lengthCodeNames {
    "Length::One", "Length::Two", "Length::Three", "Length::Four", "Length::Six", "Length::Eight",
    "Length::Ten", "Length::Twelve", "Length::Sixteen", "Length::Twentyfour", "Length::Thirtytwo"
};

// Indexed by Genre value. getGenreCodeName builds its code names from these texts.
const juce::StringArray genreNames {
    "Pop/Rock/Disco", "EDM/House/Electronic", "R&B/Hip-Hop", "Jazz/Blues", "Ambient", "Latin/Folk/Traditional"
};

const std::array<juce::StringArray, Genre::count> genrePartNames {
    juce::StringArray { "Verse", "Chorus", "Solo-Break", "Bridge", "Pre-Chorus", "Intro", "Outro/Fade Out", "Air" },
    juce::StringArray { "Break", "Drop", "Breakdown", "Build", "Buildup", "Intro", "Outro", "Air" },
    juce::StringArray { "Verse", "Chorus", "Beat Switch", "Variation", "Pre-Chorus", "Intro", "Fade Out", "Air" },
    juce::StringArray { "Head", "Impro/Solo", "Solo Transition", "Return to Head", "Lead-in/Transitional Phrase",
                        "Intro", "Coda/Vamping", "Air" },
    juce::StringArray { "Exposition", "Development", "Cadence/Atmosphere", "Transitional",
                        "Prelude to Development/Climax", "Intro", "Outro/Grand Finale", "Air" },
    juce::StringArray { "Intro Riff/Theme", "Verse", "Solo/Interlude", "Break/Instrumental",
                        "Preparatory Section/Variation", "Intro", "Outro/Coda", "Air" }
};

// One description per block type, in BlockType order, shared by all genres.
const juce::StringArray partDescriptions {
    "Main theme or storytelling part; often the narrative or thematic building blocks.",
    "Repeated refrain or melody, the highlight or most memorable part, or the climax of tension and release.",
    "Unique section offering variation; often a solo, key change, or the buildup of tension.",
    "Transitional section connecting two different parts, often leading back to a verse or chorus, "
    "or reducing intensity after a climax.",
    "Sections building anticipation to a main theme or chorus, creating tension, or serving as a prelude "
    "to a significant section of the composition.",
    "Beginning of the track, setting the tone or mood.",
    "The closing section of a track; it can be a fade out, a repeat of the chorus, or a final closing part.",
    "Silence or effect-break to create tension, suspense or prepare for a radical change."
};

// Indexed by pitch class, with C as 0.
const juce::StringArray noteNames { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

const juce::String decimalDigits ("0123456789");
const juce::String base11Alphabet ("0123456789$");
const juce::String base62Alphabet ("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
const juce::String nameAlphabet = base62Alphabet + " ";

const juce::String productName ("Zelvano");
const juce::String shareKeySeparator ("$");

juce::String getNoteName (int noteNumber)
{
    // The second modulo keeps negative notes in range, so note -1 gives ((-1 % 12) + 12) % 12 =
    // 11, "B".
    return noteNames[((noteNumber % 12) + 12) % 12];
}

int barsToSamples (double bars, double sampleRate, double tempo) noexcept
{
    // Two bars at 120 beats per minute and 48000 Hz give 8 / 120 minutes, which is 4 s, or 192000
    // samples. A tempo of zero gives an infinite result or NaN.
    const auto samples = ((bars * 4.0) / tempo) * 60.0 * sampleRate;

    // A conversion outside int's range is undefined; nothing sane asks for it.
    if (! std::isfinite (samples))
        return 0;

    // The value is clamped first, so the conversion to int stays defined and truncates toward
    // zero.
    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(),
                               (double) std::numeric_limits<int>::max(),
                               samples);
}

juce::String getGenreCodeName (int genre)
{
    // "R&B/Hip-Hop" becomes "Genre::RBHipHop", the spelling of its enum value. A genre outside the
    // table reads as an empty name.
    return "Genre::" + genreNames[genre].removeCharacters ("/&-");
}

juce::String getPartName (int genre, int blockType)
{
    // Genre and block type are checked separately, so a valid block type in an invalid genre still
    // gets its genre-0 name.
    const auto& names = genrePartNames[(size_t) (isValidGenre (genre) ? genre : 0)];
    return names[isValidBlockType (blockType) ? blockType : BlockType::Verse];
}
