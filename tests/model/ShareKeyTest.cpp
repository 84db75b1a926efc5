/*
 * Checks share keys, texts of the form name$product$payload$ whose name has spaces as underscores
 * and whose payload is base-62 text of one large number. Read in base 11 with '$' as a digit, that
 * number spells genre$comment$blocks$lengths$version. The comment is a number over nameAlphabet,
 * blocks are base-9 digits lowest first and lengths base-12 digits, each value plus one. ShareKey
 * parses text into a status and seven tokens, caches total bars and decodes into DecodedShareKey,
 * while Arrangement encodes and applies keys.
 */
#include <model/Arrangement.h>
#include <model/ShareKey.h>

#include <gtest/gtest.h>

#include <limits>

namespace
{
    // Worked keys whose payload fields are asserted in the tests below.
    const juce::String demoKey { "Demo_Song$Zelvano$2kaj46PJDREXHdr$" };
    const juce::String popKey  { "Pop_1$Zelvano$p6ovL4JjUf6LL$" };

    // Genre 2, blocks {5, 0, 1, 6}, every length index 5 and comment "Al", matching the demo key's
    // fields 2, 2289, 5280 and 234535470.
    Arrangement makeDemoSong()
    {
        Arrangement arrangement ("Demo Song", 2, { 5, 0, 1, 6 }, std::vector<int> (8, 5));
        arrangement.setComment ("Al");
        return arrangement;
    }

    juce::String decimal (const BigInt& number)    { return number.str(); }

    // A key around hand-made base-11 fields (genre$comment$blocks$lengths$version).
    juce::String makeKey (const juce::String& fields, const juce::String& name = "Hand_Made")
    {
        // Converts through a number twice, base 11 then base 62, so tests can write fields by
        // hand, including values the encoder would not produce.
        return name + "$Zelvano$" + numberToText (textToNumber (fields, base11Alphabet), base62Alphabet) + "$";
    }

    // Eight lengths of index 5: the base-12 digit 6 eight times, 234535470.
    const juce::String eightLengths = decimal (lengthsToNumber (std::vector<int> (8, 5)));
}

TEST (ShareKey, EncodesTheWorkedExamples)
{
    // ownComment makes the key carry the arrangement's own comment rather than a supplied one.
    EXPECT_EQ (makeDemoSong().encodeShareKey (Arrangement::ownComment), demoKey);

    Arrangement pop ("Pop 1", 0, { 5, 0, 1, 0, 1, 6 }, std::vector<int> (8, 3));
    EXPECT_EQ (pop.encodeShareKey (Arrangement::ownComment), popKey);
}

TEST (ShareKey, PayloadReadsAsTheBase11Fields)
{
    EXPECT_EQ (numberToText (textToNumber ("2kaj46PJDREXHdr", base62Alphabet), base11Alphabet), "2$2289$5280$234535470$101");
    EXPECT_EQ (numberToText (textToNumber ("p6ovL4JjUf6LL", base62Alphabet), base11Alphabet), "$$427371$156356980$101");
    // Base-9 digits, lowest first, each block plus one: 6 + 1×9 + 2×81 + 7×729 = 5280.
    EXPECT_EQ (blocksToNumber ({ 5, 0, 1, 6 }), 5280);
    // The base-12 digit 6 eight times: 6 × (12^8 - 1) / 11 = 234535470.
    EXPECT_EQ (lengthsToNumber (std::vector<int> (8, 5)), 234535470);
    EXPECT_EQ (textToNumber ("Al", nameAlphabet), 2289);
}

TEST (ShareKey, ParsesTheWorkedExamplesIntoSevenTokens)
{
    ShareKey demo (demoKey);
    ASSERT_EQ (demo.status, ShareKey::valid);
    // Underscores in the name come back as spaces, and the five payload fields follow the name and
    // product.
    EXPECT_EQ (demo.tokens, juce::StringArray ({ "Demo Song", "Zelvano", "2", "2289", "5280", "234535470", "101" }));

    ShareKey pop (popKey);
    ASSERT_EQ (pop.status, ShareKey::valid);
    // Genre 0 and an empty comment leave their fields empty, and an empty genre still decodes as
    // 0.
    EXPECT_EQ (pop.tokens, juce::StringArray ({ "Pop 1", "Zelvano", "", "", "427371", "156356980", "101" }));

    DecodedShareKey decoded;
    // decode returns 0 on success.
    ASSERT_EQ (pop.decode (decoded), 0);
    EXPECT_EQ (decoded.genre, 0);
    EXPECT_EQ (decoded.comment, "");
    EXPECT_EQ (decoded.blocks, (std::vector<int> { 5, 0, 1, 0, 1, 6 }));
}

TEST (ShareKey, IgnoresExtraTrailingSeparators)
{
    ShareKey key (demoKey + "$$");
    ASSERT_EQ (key.status, ShareKey::valid);
    // Extra separators change neither status nor tokens, but text keeps the input exactly.
    EXPECT_EQ (key.tokens, ShareKey (demoKey).tokens);
    EXPECT_EQ (key.text, demoKey + "$$");
}

TEST (ShareKey, PositionalNumbersHandleEmptyNegativeAndForeignDigits)
{
    // Empty text and any character outside the alphabet give -1, a negative number gives empty
    // text, and zero gives "0".
    EXPECT_EQ (textToNumber ("", decimalDigits), -1);
    EXPECT_EQ (textToNumber ("-", nameAlphabet), -1);
    EXPECT_EQ (textToNumber ("0012", decimalDigits), 12);
    EXPECT_EQ (numberToText (-1, decimalDigits), "");
    EXPECT_EQ (numberToText (-64, nameAlphabet), "");
    EXPECT_EQ (numberToText (0, base62Alphabet), "0");
    EXPECT_EQ (numberToText (61, base62Alphabet), "Z");
    EXPECT_EQ (numberToText (62, base62Alphabet), "10");

    const juce::String big ("9876543210987654321098765432109876543210");
    // Forty digits round-trip, far beyond any 64-bit integer.
    EXPECT_EQ (numberToText (textToNumber (big, decimalDigits), decimalDigits), big);
}

TEST (ShareKey, CommentsComeBackThroughTheNameAlphabet)
{
    // A leading zero digit carries no value and disappears. A foreign character's -1 borrows from
    // the digit before it, so both characters change.
    const struct { const char* written; const char* readBack; } cases[] = {
        { "Al", "Al" },
        { "Hello World 42", "Hello World 42" },
        { "", "" },
        { "0ab", "ab" },      // a leading zero digit vanishes
        { "000", "0" },
        { "a-b", "9 b" },     // a foreign character counts as -1
    };

    for (const auto& c : cases)
    {
        // Source and target differ in every field, so the comment read back can only come from the
        // key.
        Arrangement source ("Song", 1, { 0 }, std::vector<int> (8, 0));
        Arrangement target ("Other", 0, { 1 }, std::vector<int> (8, 1));

        ASSERT_EQ (target.applyShareKey (ShareKey (source.encodeShareKey (c.written))), 0) << c.written;
        EXPECT_EQ (target.getComment(), c.readBack) << c.written;
    }
}

TEST (ShareKey, NameSpacesAndUnderscoresReadAsSpaces)
{
    // toKeyName swaps spaces for underscores and keeps existing ones. Reading back turns both into
    // spaces, so "a b_c" returns as "a b c".
    EXPECT_EQ (toKeyName ("a b_c"), "a_b_c");

    Arrangement arrangement ("a b_c", 0, { 0 }, std::vector<int> (8, 0));
    ShareKey key (arrangement.encodeShareKey (Arrangement::ownComment));

    EXPECT_TRUE (key.text.startsWith ("a_b_c$"));
    EXPECT_EQ (key.getName(), "a b c");
}

TEST (ShareKey, ValidateAndParseRejectMalformedTexts)
{
    const juce::String cases[] = {
        "",
        "Demo_Song$Zelvano$",                     // no payload
        "Demo_Song$Zelvano$2kaj-46PJDREXHdr$",    // a minus sign in the payload
        "Demo_Song$Zelvano$2kaj46PJDREXHdr",      // no final separator
        "Demo_Song$Other$2kaj46PJDREXHdr$",       // no product name at all
        "Demo$Song$Zelvano$2kaj46PJDREXHdr$",     // four fields
        "Zelvano$1$",                             // two fields
        "Song$Zelvano$1$",                        // the payload holds no seven fields
    };

    for (const auto& text : cases)
    {
        ShareKey key (text);
        DecodedShareKey decoded;
        EXPECT_EQ (key.status, ShareKey::malformed) << text;
        EXPECT_EQ (key.decode (decoded), ShareKey::malformed) << text;
    }

    // Only the first five are checked against validate, which returns 1 when the form check fails;
    // the others are checked through parsing alone.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (ShareKey::validate (cases[i]), 1) << cases[i];

    // 0 means the text passes the form check.
    EXPECT_EQ (ShareKey::validate (demoKey), 0);
}

TEST (ShareKey, RefusesLinesThatAreNotWellFormedText)
{
    // How the library file reads a damaged line: bytes that are not UTF-8 end up in a String.
    const auto readLine = [] (std::initializer_list<unsigned char> bytes)
    {
        const std::vector<unsigned char> data (bytes);
        juce::MemoryInputStream stream (data.data(), data.size(), false);
        // Appends the rest of a valid key, so only the damaged name can make the line fail.
        return stream.readNextLine() + "Zelvano$2kaj46PJDREXHdr$";
    };

    const juce::String lines[] = {
        readLine ({ 'Z', 0x9b, 0x93, 0x89, 0xe0, 0xe0, 0xe0, 0xe0, 0x05, '$' }),   // stray continuation and lead bytes
        readLine ({ 'A', 0xc0, 0x80, '$' }),                                     // an over-long zero
        readLine ({ 'A', 0xed, 0xa0, 0x80, '$' }),                               // a surrogate
        readLine ({ 'A', 0xf4, 0x90, 0x80, 0x80, '$' }),                         // beyond the last code point
    };

    for (const auto& line : lines)
    {
        EXPECT_EQ (ShareKey::validate (line), 1);
        EXPECT_EQ (ShareKey (line).status, ShareKey::malformed);
    }

    // Well-formed text beyond ASCII passes the form check and is left to the name check.
    const auto accented = juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9$")) + "Zelvano$2kaj46PJDREXHdr$";
    // Well-formed non-ASCII names pass validate and are refused later as invalidName, not
    // malformed.
    EXPECT_EQ (ShareKey::validate (accented), 0);
    EXPECT_EQ (ShareKey (accented).status, ShareKey::invalidName);
}

TEST (ShareKey, NamesAnotherProduct)
{
    // A product field that merely contains the product name is otherProduct, whereas a field
    // without it is malformed.
    EXPECT_EQ (ShareKey ("Song$XZelvano$2kaj46PJDREXHdr$").status, ShareKey::otherProduct);
}

TEST (ShareKey, RejectsKeysThatDoNotDecodeToACompleteArrangement)
{
    // Exactly eight lengths are needed, so seven or nine refuse the key.
    const auto sevenLengths = decimal (lengthsToNumber (std::vector<int> (7, 5)));
    const auto nineLengths = decimal (lengthsToNumber (std::vector<int> (9, 5)));

    // Each case breaks one decoding rule. They cover the length count, a zero digit in lengths (12
    // holds base-12 digits 0 and 1) or in blocks (9 holds base-9 digits 0 and 1), no blocks at
    // all, and a genre past those accepted elsewhere, which reach 5.
    const struct { const char* what; juce::String fields; } cases[] = {
        { "seven lengths",        "2$$5280$" + sevenLengths + "$101" },
        { "nine lengths",         "2$$5280$" + nineLengths + "$101" },
        { "no lengths",           "2$$5280$$101" },
        { "length digit 0",       "2$$5280$12$101" },
        { "no blocks",            "2$$0$" + eightLengths + "$101" },
        { "empty block field",    "2$$$" + eightLengths + "$101" },
        { "block digit 0",        "2$$9$" + eightLengths + "$101" },
        { "genre 6",              "6$$5280$" + eightLengths + "$101" },
        { "a huge genre",         "99999999999999999999$$5280$" + eightLengths + "$101" },
    };

    for (const auto& c : cases)
    {
        ShareKey key (makeKey (c.fields));
        EXPECT_EQ (key.status, ShareKey::undecodable) << c.what;
        // An undecodable key reports -1 bars and leaves the cache at -1.
        EXPECT_EQ (key.getTotalBars(), -1) << c.what;
        EXPECT_EQ (key.totalBars, -1) << c.what;
    }
}

TEST (ShareKey, ReadsFieldsWithLeadingZerosAsDecimal)
{
    // "010" would be eight in octal, a single Chorus block; in decimal it is two Verse blocks.
    ShareKey key (makeKey ("02$$010$0" + eightLengths + "$101"));
    ASSERT_EQ (key.status, ShareKey::valid);
    // Blocks 10 is base-9 digits 1, 1: two blocks of type 0.
    EXPECT_EQ (key.getBlocksNumber(), 10);
    // The leading zero on the lengths field is dropped as well.
    EXPECT_EQ (key.getLengthsNumber(), lengthsToNumber (std::vector<int> (8, 5)));

    DecodedShareKey decoded;
    ASSERT_EQ (key.decode (decoded), 0);
    EXPECT_EQ (decoded.genre, 2);
    EXPECT_EQ (decoded.blocks, (std::vector<int> { 0, 0 }));
}

TEST (ShareKey, AcceptsKeysWithMoreThanThirtyTwoBlocks)
{
    const std::vector<int> blocks (40, BlockType::Air);
    // Forty Air blocks at length index 5, eight bars each, give 320 bars.
    ShareKey key (makeKey ("5$$" + decimal (blocksToNumber (blocks)) + "$" + eightLengths + "$101"));

    ASSERT_EQ (key.status, ShareKey::valid);
    EXPECT_EQ (key.getTotalBars(), 40 * 8);
    EXPECT_EQ (key.totalBars, 40 * 8);
}

TEST (ShareKey, RefusesLongPayloadsBeforeConverting)
{
    const auto payloadOf = [] (int digits) { return "Song$Zelvano$" + juce::String::repeatedString ("z", digits) + "$"; };

    // The length check runs on the payload text before any base conversion, so even a megabyte of
    // digits is refused early.
    EXPECT_EQ (ShareKey (payloadOf (ShareKey::maxTextLength + 1)).status, ShareKey::tooLong);
    EXPECT_EQ (ShareKey (payloadOf (1 << 20)).status, ShareKey::tooLong);
    // Exactly maxTextLength is still allowed.
    EXPECT_NE (ShareKey (payloadOf (ShareKey::maxTextLength)).status, ShareKey::tooLong);

    // validate stays the cheap form check: a long payload is well formed.
    EXPECT_EQ (ShareKey::validate (payloadOf (1 << 20)), 0);

    // The name is never converted, so a long typed name still gives a key that reads back.
    Arrangement longName (juce::String::repeatedString ("Long Name ", 1000), 0, { 0 }, std::vector<int> (8, 0));
    EXPECT_EQ (ShareKey (longName.encodeShareKey (Arrangement::ownComment)).status, ShareKey::valid);
}

TEST (ShareKey, RefusesNamesWithCharactersThisProgramNeverWrites)
{
    // Letters, digits, underscores, the "(2)" and "(~)" suffixes and an empty name are allowed.
    // Each refused name holds a character such as a slash, backslash, quote, semicolon or tab.
    const struct { const char* name; int status; } cases[] = {
        { "Demo_Song", ShareKey::valid },
        { "Song_(2)", ShareKey::valid },
        { "Song_(~)", ShareKey::valid },
        { "", ShareKey::valid },
        { "../../etc", ShareKey::invalidName },
        { "Song\"; x", ShareKey::invalidName },
        { "Song/2", ShareKey::invalidName },
        { "Song\\2", ShareKey::invalidName },
        { "Tab\tName", ShareKey::invalidName },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ShareKey (juce::String (c.name) + "$Zelvano$2kaj46PJDREXHdr$").status, c.status) << c.name;
}

TEST (ShareKey, KeysThisSystemWritesStayValid)
{
    std::vector<int> longest;

    // Cycles through every block type up to Arrangement::maxBlocks, so every block digit appears
    // in the key.
    for (int i = 0; i < Arrangement::maxBlocks; ++i)
        longest.push_back (i % BlockType::count);

    // The cases cover genre 5 with the most blocks, a single Air block with an empty comment, a
    // mixed list, and length indices 10 and 0. The last case's lone "0" comment survives, unlike
    // the leading zeros above.
    const struct { const char* name; int genre; std::vector<int> blocks; std::vector<int> lengths; const char* comment; } cases[] = {
        { "Song (2)", 5, longest, std::vector<int> (8, Length::Thirtytwo), "abcdefghijklmnopqrstuvwx" },
        { "Song (~)", 0, { BlockType::Air }, std::vector<int> (8, Length::One), "" },
        { "Default", 0, { 5, 0, 0, 3, 4, 1, 0, 4, 1, 2, 1, 1, 6 }, { 5, 5, 8, 5, 3, 5, 5, 3 }, "ZZZZ ZZZZ" },
        { "9", 3, { 7, 7, 7 }, { 10, 0, 1, 2, 3, 4, 5, 6 }, "0" },
    };

    for (const auto& c : cases)
    {
        Arrangement source (c.name, c.genre, c.blocks, c.lengths);
        source.setComment (c.comment);
        const auto key = source.refreshShareKey();
        ASSERT_EQ (key.status, ShareKey::valid) << c.name;

        // The target starts different in every field, so each value compared afterwards must come
        // from the key.
        Arrangement target ("Other", 1, { 1 }, std::vector<int> (8, 2));
        ASSERT_EQ (target.applyShareKey (key), 0) << c.name;
        EXPECT_EQ (target.getName(), c.name);
        EXPECT_EQ (target.getGenre(), c.genre);
        EXPECT_EQ (target.getComment(), c.comment);
        EXPECT_EQ (target.getSnapshot().blocks, c.blocks);
        EXPECT_EQ (target.getSnapshot().lengths, c.lengths);

        // Suffixed names remain valid keys.
        EXPECT_EQ (ShareKey (ShareKey::withNumberSuffix (key.text, 12)).status, ShareKey::valid);
        EXPECT_EQ (ShareKey (ShareKey::withTildeSuffix (key.text)).status, ShareKey::valid);
    }
}

TEST (ShareKey, ListsDecodeDigitByDigit)
{
    std::vector<int> list { 99 };

    // Zero or a negative number gives code 2 and an empty list, a zero digit gives 1, and success
    // gives 0.
    EXPECT_EQ (numberToBlocks (0, list), 2);
    // The list is cleared even when decoding fails.
    EXPECT_TRUE (list.empty());
    EXPECT_EQ (numberToBlocks (-5, list), 2);
    EXPECT_EQ (numberToBlocks (10, list), 0);
    EXPECT_EQ (list, (std::vector<int> { 0, 0 }));
    // 9 is base-9 digits 0, 1, so the first digit is 0.
    EXPECT_EQ (numberToBlocks (9, list), 1);

    // The digits before the faulty one stay in the list.
    EXPECT_EQ (numberToBlocks (1 + 2 * 9 + 0 * 81 + 3 * 729, list), 1);
    EXPECT_EQ (list, (std::vector<int> { 0, 1 }));

    // Lengths decode as base-12 digits minus one, and 12 holds a 0 digit, so it fails.
    EXPECT_EQ (numberToLengths (lengthsToNumber ({ 10, 0, 4 }), list), 0);
    EXPECT_EQ (list, (std::vector<int> { 10, 0, 4 }));
    EXPECT_EQ (numberToLengths (12, list), 1);
}

TEST (ShareKey, CountsTotalBarsOnce)
{
    // totalBars caches getTotalBars: it stays -1 until asked, then holds 4 blocks × 8 bars = 32.
    ShareKey key (demoKey);
    EXPECT_EQ (key.totalBars, -1);
    EXPECT_EQ (key.getTotalBars(), 32);
    EXPECT_EQ (key.totalBars, 32);

    ShareKey copy (key);
    // Copy construction leaves the cache unset, while copy assignment carries it over.
    EXPECT_EQ (copy.totalBars, -1);
    EXPECT_EQ (copy.tokens, key.tokens);

    ShareKey assigned;
    assigned = key;
    EXPECT_EQ (assigned.totalBars, 32);
    EXPECT_EQ (assigned.status, ShareKey::valid);
}

TEST (ShareKey, NumberedCopiesCarryTheirSuffixInTheName)
{
    const auto numbered = ShareKey::withNumberSuffix (demoKey, 3);
    // The "_(n)" suffix goes at the end of the name, before the first separator, and getName turns
    // underscores back into spaces.
    EXPECT_EQ (numbered, "Demo_Song_(3)$Zelvano$2kaj46PJDREXHdr$");
    EXPECT_EQ (ShareKey (numbered).getName(), "Demo Song (3)");
    EXPECT_EQ (ShareKey (ShareKey::withTildeSuffix (demoKey)).getName(), "Demo Song (~)");
    // On text with no separator the suffix is simply appended.
    EXPECT_EQ (ShareKey::withNumberSuffix ("Loose", 2), "Loose_(2)");
    EXPECT_EQ (ShareKey::withTildeSuffix ("Loose"), "Loose_(~)");

    EXPECT_EQ (getBaseName ("Demo Song (3)"), "Demo Song");
    // getBaseName strips a suffix only when a space precedes the parenthesis.
    EXPECT_EQ (getBaseName ("Demo Song(3)"), "Demo Song(3)");
}

TEST (ShareKey, ReadsNameSuffixNumbers)
{
    constexpr auto largest = std::numeric_limits<int>::max();
    constexpr auto smallest = std::numeric_limits<int>::min();

    // "(~)" reads as INT_MAX, and a missing or unclosed suffix gives -1. Inside the parentheses,
    // leading spaces are skipped, reading stops at the first non-digit, empty or non-numeric text
    // gives 0, and values clamp to the int range.
    const struct { const char* name; int expected; } cases[] = {
        { "Demo Song (3)", 3 },
        { "Demo Song (~)", largest },
        { "Demo Song", -1 },
        { "Demo ) Song (3", -1 },
        { "Demo Song (3", -1 },
        { "Song (  12x)", 12 },
        { "Song (-4)", -4 },
        { "Song (+4)", 4 },
        { "Song ()", 0 },
        { "Song (abc)", 0 },
        { "Song (2147483647)", largest },
        { "Song (99999999999999999999)", largest },
        { "Song (-2147483648)", smallest },
        { "Song (-99999999999999999999)", smallest },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getNameSuffixNumber (c.name), c.expected) << c.name;
}

TEST (ShareKey, HelpersTakeStringsMadeFromIllFormedBytes)
{
    // The first is the fuzzer's find: overlong zeros, which the framework's own check accepts,
    // made the suffix helper write past the end of its string.
    auto fromBytes = [] (const auto& literal) { return juce::String::fromUTF8 (literal, (int) sizeof (literal) - 1); };

    for (const auto& text : { fromBytes ("Lg$TDDDD5BdddddddW\x1dG\xc0\x80" "ddW\x1dG\xc0\x80\x00WmoE$"),
                              fromBytes ("A\xc0\x80$Zelvano$2kaj46PJDREXHdr$"),
                              fromBytes ("A\xed\xa0\x80 (3)$Zelvano$") })
    {
        // Every helper returns its empty or -1 result for strings built from ill-formed bytes
        // instead of working on them.
        EXPECT_EQ (ShareKey::withNumberSuffix (text, 7), juce::String());
        EXPECT_EQ (ShareKey::withTildeSuffix (text), juce::String());
        EXPECT_EQ (getNameSuffixNumber (text), -1);
        EXPECT_EQ (getBaseName (text), juce::String());
        EXPECT_EQ (toKeyName (text), juce::String());
        EXPECT_EQ (textToNumber (text, base62Alphabet), -1);
        EXPECT_EQ (ShareKey (text).status, ShareKey::malformed);
    }
}

TEST (ShareKey, HoldsAtMostTheBlockBound)
{
    // Builds a genre-1 key with numBlocks Chorus blocks and the eight default lengths.
    auto keyOf = [] (int numBlocks)
    {
        const std::vector<int> blocks ((size_t) numBlocks, BlockType::Chorus);
        return ShareKey (makeKey ("1$$" + decimal (blocksToNumber (blocks)) + "$" + eightLengths + "$101"));
    };

    // ShareKey::maxBlocks blocks are accepted; one more is undecodable.
    EXPECT_EQ (keyOf (ShareKey::maxBlocks).status, ShareKey::valid);
    EXPECT_EQ (keyOf (ShareKey::maxBlocks + 1).status, ShareKey::undecodable);

    Arrangement target ("Target", 0, { 0 }, std::vector<int> (8, 0));
    EXPECT_EQ (target.applyShareKey (keyOf (ShareKey::maxBlocks + 1)), ShareKey::undecodable);
    // A refused key leaves the target with its single original block.
    EXPECT_EQ (target.getSnapshot().blocks.size(), 1u);
    EXPECT_EQ (target.applyShareKey (keyOf (ShareKey::maxBlocks)), ShareKey::valid);
    EXPECT_EQ (target.getSnapshot().blocks.size(), (size_t) ShareKey::maxBlocks);
}
