#pragma once

#include <juce_core/juce_core.h>

#include <boost/multiprecision/cpp_int.hpp>

#include <vector>

using BigInt = boost::multiprecision::cpp_int;

/** Positional numbers over an alphabet (the alphabet's size is the base). */
BigInt textToNumber (const juce::String& text, const juce::String& alphabet);
juce::String numberToText (const BigInt& number, const juce::String& alphabet);

/** The block sequence (base 9) and the eight length indices (base 12) as one number each. */
BigInt blocksToNumber (const std::vector<int>& blocks);
BigInt lengthsToNumber (const std::vector<int>& lengths);

/** Decoding status of a list: 0 decoded, 1 a digit out of range, 2 an empty number. */
int numberToBlocks (BigInt number, std::vector<int>& blocks);
int numberToLengths (BigInt number, std::vector<int>& lengths);

/** Names inside key texts carry "_" for spaces. */
juce::String toKeyName (const juce::String& name);

/** n for a name with "(n)", the largest int for "(~)", -1 without parentheses.
    A number beyond the int range reads as the nearest end of that range. */
int getNameSuffixNumber (const juce::String& name);

/** The name before its first " (". */
juce::String getBaseName (const juce::String& name);

/** What a share key decodes to; valid only when decoding succeeded. */
struct DecodedShareKey
{
    juce::String name;
    int genre = 0;
    juce::String comment;
    std::vector<int> blocks;
    std::vector<int> lengths;
};

/** The parsed form of a share-key text: its seven fields and a status (0 = valid). */
class ShareKey
{
public:
    enum Status : int
    {
        valid = 0,
        malformed = 1,        // fails the quick check, or not three / seven fields
        otherProduct = 2,     // the product field names another program
        undecodable = 3,      // the payload does not give a genre 0..5, eight lengths and 1..maxBlocks blocks
        tooLong = 4,          // longer than maxTextLength: decoding would take too long
        invalidName = 5       // the name holds characters that this program never writes
    };

    /** A longer payload is refused before any base conversion, which is quadratic in its length.
        The name field is plain text that is never converted, so a long name still gives a valid key. */
    static constexpr int maxTextLength = 4096;

    /** The most blocks a key may hold. The window makes at most 32; hand-made keys of a few hundred
        blocks still import. The bound keeps the audio thread's walks over the blocks short. */
    static constexpr int maxBlocks = 1024;

    explicit ShareKey (const juce::String& keyText = {});
    ShareKey (const ShareKey& other);
    ShareKey& operator= (const ShareKey& other);

    /** 0 when the text is well formed, otherwise 1. Cheap: no base conversion. */
    static int validate (const juce::String& keyText);

    /** Fills text, tokens and status, and returns the status. */
    int parse (const juce::String& keyText);

    /** Token 4 and token 5 read as non-negative decimal integers (an absent token reads as 0). */
    BigInt getBlocksNumber() const;
    BigInt getLengthsNumber() const;

    /** Decodes every field; 0 when the key gives a complete arrangement, else the list status or undecodable. */
    int decode (DecodedShareKey& result) const;

    /** Total bars of the keyed arrangement, cached in totalBars; -1 when the key does not decode. */
    int getTotalBars();

    juce::String getName() const   { return tokens[0]; }

    /** The version field that this program writes: its version's digits. */
    static juce::String getVersionField();

    static juce::String withNumberSuffix (const juce::String& keyText, int n);
    static juce::String withTildeSuffix (const juce::String& keyText);

    juce::String text;
    juce::StringArray tokens;
    int status = malformed;
    int totalBars = -1;

private:
    int parseTokens (const juce::String& keyText);
    static int decodeTokens (const juce::StringArray& fields, DecodedShareKey& result);
};
