/*
 * Tests the lookups of the vocabulary: bar-length indices to bar counts, MIDI notes to names, bars
 * to samples, genre code names, the name alphabet and genre-dependent part names.
 */
#include <model/Vocabulary.h>

#include <gtest/gtest.h>

TEST (Vocabulary, LooksUpBarsAndNoteNames)
{
    EXPECT_EQ (getBarLength (4), 6);
    EXPECT_EQ (getBarLength (10), 32);
    EXPECT_EQ (getNoteName (61), "C#");
    EXPECT_EQ (getNoteName (71), "B");
}

TEST (Vocabulary, ConvertsBarsToSamplesAtFourBeatsPerBar)
{
    // One bar is four beats, 2 s at 120 bpm, so 96000 samples at 48 kHz. Half a bar at 90 bpm is
    // 1.333 s, so 58800 samples.
    EXPECT_EQ (barsToSamples (1.0, 48000.0, 120.0), 96000);
    EXPECT_EQ (barsToSamples (0.5, 44100.0, 90.0), 58800);
}

TEST (Vocabulary, NamesGenresInCode)
{
    EXPECT_EQ (getGenreCodeName (0), "Genre::PopRockDisco");
    EXPECT_EQ (getGenreCodeName (2), "Genre::RBHipHop");
    EXPECT_EQ (getGenreCodeName (5), "Genre::LatinFolkTraditional");
}

TEST (Vocabulary, NameAlphabetIsBase62AndSpace)
{
    EXPECT_EQ (nameAlphabet.length(), 63);
    EXPECT_EQ (nameAlphabet.getLastCharacter(), ' ');
    // The same block type has a different name in each genre.
    EXPECT_EQ (getPartName (5, BlockType::Chorus), "Verse");
    EXPECT_EQ (getPartName (1, BlockType::Chorus), "Drop");
}
