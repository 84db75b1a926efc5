/*
 * Converts share-key texts to and from their parts and parses them into a ShareKey. A key text is
 * a name, the product name and a base-62 payload, joined and ended by the separator. parse checks
 * the shape with validate and splits the three fields. It then converts the payload to a base-11
 * text whose own separators split it into five more fields, and decodes once to set the status.
 * Block and length lists are each stored as one bijective number (digit values shifted up by one),
 * written in decimal. The free functions also read and add the "(n)" and "(~)" suffixes of copy
 * names.
 */
#include "ShareKey.h"

#include "InputText.h"
#include "Vocabulary.h"

#include <algorithm>
#include <limits>

namespace
{
    // Everything this program writes into a name field: the name alphabet, "_" for spaces,
    // and the "(n)" and "(~)" suffixes of numbered library copies. Built on first use, after the
    // vocabulary's own statics.
    const juce::String& getKeyNameCharacters()
    {
        static const juce::String characters = nameAlphabet + "_()~";
        return characters;
    }

    bool isAsciiDigit (juce::juce_wchar c) noexcept    { return c >= '0' && c <= '9'; }

    // Decimal digits up to the first other character. Reads every digit as decimal, leading zeros
    // included, which Boost's string constructor would take for octal (or throw on).
    BigInt readDecimalNumber (const juce::String& text)
    {
        // "012" gives 12, and a text that does not start with a digit gives 0.
        BigInt number = 0;

        for (auto p = text.getCharPointer(); isAsciiDigit (*p); ++p)
            number = number * 10 + static_cast<int> (*p - '0');

        return number;
    }

    // Leading white space, one sign, then digits up to the first other character; no digits give 0.
    // Values beyond the int range saturate.
    int readDecimalInt (const juce::String& text) noexcept
    {
        // The limit is one past int's largest value, so a negative number can reach int's smallest
        // value exactly. "-99999999999" gives the int minimum, and "99999999999" gives the int
        // maximum.
        constexpr juce::int64 limit = juce::int64 (std::numeric_limits<int>::max()) + 1;

        auto p = text.getCharPointer();

        while (juce::CharacterFunctions::isWhitespace (*p))
            ++p;

        bool negative = false;

        if (*p == '-' || *p == '+')
        {
            negative = *p == '-';
            ++p;
        }

        juce::int64 magnitude = 0;

        for (; isAsciiDigit (*p); ++p)
            magnitude = std::min (limit, magnitude * 10 + (*p - '0'));

        if (negative)
            return static_cast<int> (-magnitude);

        return static_cast<int> (std::min (magnitude, limit - 1));
    }

    // Reads bijective digits, least significant first: each remainder minus one is a digit. A
    // remainder of 0 gives -1 and status 1, and a number of 0 gives no digits and status 2.
    int numberToDigits (BigInt number, int base, int largestDigit, std::vector<int>& digits)
    {
        digits.clear();

        const BigInt bigBase = base;
        BigInt quotient, remainder;

        while (number > 0)
        {
            boost::multiprecision::divide_qr (number, bigBase, quotient, remainder);
            const auto digit = remainder.convert_to<int>() - 1;

            if (digit < 0 || digit > largestDigit)
                return 1;

            digits.push_back (digit);
            number = std::move (quotient);
        }

        return digits.empty() ? 2 : 0;
    }

    BigInt digitsToNumber (const std::vector<int>& digits, int base)
    {
        BigInt number = 0;

        // digits[0] is the least significant digit. Blocks {2, 0} in base 9 give (0 + 1) * 9 + (2
        // + 1) = 12, and numberToDigits turns 12 back into {2, 0}.
        for (auto it = digits.rbegin(); it != digits.rend(); ++it)
            number = number * base + (*it + 1);

        return number;
    }
}

//==============================================================================
BigInt textToNumber (const juce::String& text, const juce::String& alphabet)
{
    // -1 marks a text that cannot be read, and numberToText turns it into an empty text.
    if (text.isEmpty() || ! InputText::isWellFormed (text))
        return -1;

    const auto base = alphabet.length();
    BigInt number = 0;

    // Each character's index in the alphabet is its digit value. Leading first-alphabet characters
    // add nothing, so "007" over decimal digits gives back "7".
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        number = number * base + alphabet.indexOfChar (*p);

    return number;
}

juce::String numberToText (const BigInt& number, const juce::String& alphabet)
{
    const auto base = alphabet.length();

    if (number < 0 || base < 2)
        return {};

    // Zero needs one digit of its own, because the loop below adds none for it.
    if (number == 0)
        return alphabet.substring (0, 1);

    std::vector<juce::juce_wchar> digits;
    const BigInt bigBase = base;
    BigInt rest = number, quotient, remainder;

    while (rest > 0)
    {
        boost::multiprecision::divide_qr (rest, bigBase, quotient, remainder);
        digits.push_back (alphabet[remainder.convert_to<int>()]);
        rest = std::move (quotient);
    }

    std::reverse (digits.begin(), digits.end());
    // The terminating zero makes the reversed code points a null-terminated UTF-32 buffer for the
    // string constructor.
    digits.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (digits.data()));
}

BigInt blocksToNumber (const std::vector<int>& blocks)     { return digitsToNumber (blocks, 9); }
BigInt lengthsToNumber (const std::vector<int>& lengths)   { return digitsToNumber (lengths, 12); }

int numberToBlocks (BigInt number, std::vector<int>& blocks)
{
    return numberToDigits (std::move (number), 9, BlockType::count - 1, blocks);
}

int numberToLengths (BigInt number, std::vector<int>& lengths)
{
    return numberToDigits (std::move (number), 12, Length::count - 1, lengths);
}

// The helpers below take any text: one that is not well formed reads as empty, because the
// framework's string functions run past their buffers on it.
juce::String toKeyName (const juce::String& name)
{
    return InputText::checked (name).replaceCharacter (' ', '_');
}

int getNameSuffixNumber (const juce::String& name)
{
    if (! InputText::isWellFormed (name))
        return -1;

    // Both characters are found by their first occurrence anywhere in the name. "Song (3)" gives
    // 3, "Song )(" gives -1, and "Song (x)" gives 0.
    const auto open = name.indexOfChar ('(');
    const auto close = name.indexOfChar (')');

    if (open < 0 || close < open)
        return -1;

    const auto inside = name.substring (open + 1, close);

    if (inside == "~")
        return std::numeric_limits<int>::max();

    return readDecimalInt (inside);
}

juce::String getBaseName (const juce::String& name)
{
    // "My Song (2)" gives "My Song". A name without " (" is returned whole.
    return InputText::checked (name).upToFirstOccurrenceOf (" (", false, false);
}

//==============================================================================
ShareKey::ShareKey (const juce::String& keyText)
{
    parse (keyText);
}

ShareKey::ShareKey (const ShareKey& other)
    : text (other.text), tokens (other.tokens), status (other.status)
{
}

ShareKey& ShareKey::operator= (const ShareKey& other)
{
    text = other.text;
    tokens = other.tokens;
    status = other.status;
    totalBars = other.totalBars;
    return *this;
}

juce::String ShareKey::getVersionField()
{
    static const juce::String digits = juce::String ("101").retainCharacters (decimalDigits);
    return digits;
}

int ShareKey::validate (const juce::String& keyText)
{
    if (keyText.isEmpty()
        || ! InputText::isWellFormed (keyText)
        || ! keyText.endsWith (shareKeySeparator)
        || ! keyText.contains (productName))
        return malformed;

    // The payload is what follows the last product name and separator once all trailing separators
    // are trimmed. Only its characters are checked here, and none is converted.
    const auto payload = keyText.trimCharactersAtEnd (shareKeySeparator)
                                .fromLastOccurrenceOf (productName + shareKeySeparator, false, false);

    return payload.containsOnly (base62Alphabet) ? valid : malformed;
}

int ShareKey::parse (const juce::String& keyText)
{
    text = keyText;
    tokens.clear();
    totalBars = -1;
    status = parseTokens (keyText);
    return status;
}

int ShareKey::parseTokens (const juce::String& keyText)
{
    if (validate (keyText) != valid)
        return malformed;

    // Trailing separators are trimmed first, so the final one does not add an empty token.
    tokens.addTokens (keyText.trimCharactersAtEnd (shareKeySeparator), shareKeySeparator, {});

    if (tokens.size() != 3)
        return malformed;

    const auto payload = tokens[2];

    // The length is checked before the base conversion below, whose cost grows with the payload's
    // length.
    if (payload.length() > maxTextLength)
        return tooLong;

    const auto keyName = tokens[0];
    // The shown name gets spaces back even when the check below fails. That check looks at the
    // original, in which "_" is an allowed character.
    tokens.set (0, keyName.replaceCharacter ('_', ' '));

    if (! keyName.containsOnly (getKeyNameCharacters()))
        return invalidName;

    // The payload is converted to base 11 so that the separator character can split it into five
    // fields, replacing the payload token in place.
    const auto fields = numberToText (textToNumber (payload, base62Alphabet), base11Alphabet);
    tokens.remove (2);
    tokens.addTokens (fields, shareKeySeparator, {});

    if (tokens.size() != 7)
        return malformed;

    if (tokens[1] != productName)
        return otherProduct;

    // Decoding into a scratch result makes parse's status report whether decode would succeed
    // later.
    DecodedShareKey scratch;
    return decodeTokens (tokens, scratch) == valid ? valid : undecodable;
}

BigInt ShareKey::getBlocksNumber() const    { return readDecimalNumber (tokens[4]); }
BigInt ShareKey::getLengthsNumber() const   { return readDecimalNumber (tokens[5]); }

int ShareKey::decode (DecodedShareKey& result) const
{
    if (status != valid)
        return status;

    return decodeTokens (tokens, result);
}

int ShareKey::decodeTokens (const juce::StringArray& fields, DecodedShareKey& result)
{
    if (fields.size() != 7)
        return malformed;

    result.name = fields[0];
    result.genre = readDecimalInt (fields[2]);
    // The comment is stored as a decimal number and re-read over the name alphabet.
    result.comment = numberToText (textToNumber (fields[3], decimalDigits), nameAlphabet);

    if (auto listStatus = numberToBlocks (readDecimalNumber (fields[4]), result.blocks))
        return listStatus;

    if (auto listStatus = numberToLengths (readDecimalNumber (fields[5]), result.lengths))
        return listStatus;

    // Exactly eight lengths are needed because getTotalBars indexes them by block type. Block
    // digits from numberToBlocks are always 0 to 7, so that indexing stays in range.
    if (! isValidGenre (result.genre) || result.lengths.size() != BlockType::count
        || result.blocks.size() > (size_t) maxBlocks)
        return undecodable;

    return valid;
}

int ShareKey::getTotalBars()
{
    DecodedShareKey decoded;

    if (decode (decoded) != valid)
        return -1;

    int bars = 0;

    // With blocks {0, 1} and lengths 3 and 5 for those types, the total is 4 + 8 = 12 bars.
    for (auto block : decoded.blocks)
        bars += getBarLength (decoded.lengths[(size_t) block]);

    totalBars = bars;
    return totalBars;
}

namespace
{
    // The suffix goes at the end of the name field, or at the end of a text without separator.
    // A text that is not well formed gives an empty text, which no check accepts as a key.
    juce::String withNameSuffix (const juce::String& keyText, const juce::String& suffix)
    {
        if (! InputText::isWellFormed (keyText))
            return {};

        const auto separator = keyText.indexOf (shareKeySeparator);

        if (separator < 0)
            return keyText + suffix;

        // The suffix goes before the first separator, so "A$rest" with n = 2 becomes "A_(2)$rest".
        return keyText.substring (0, separator) + suffix + keyText.substring (separator);
    }
}

juce::String ShareKey::withNumberSuffix (const juce::String& keyText, int n)
{
    return withNameSuffix (keyText, "_(" + juce::String (n) + ")");
}

juce::String ShareKey::withTildeSuffix (const juce::String& keyText)
{
    return withNameSuffix (keyText, "_(~)");
}
