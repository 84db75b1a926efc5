#include <model/InputText.h>

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{
    // Copies the bytes into a std::string so an embedded zero byte stays within the explicit size
    // passed on.
    bool isWellFormed (std::initializer_list<unsigned char> bytes)
    {
        const std::string text (bytes.begin(), bytes.end());
        return InputText::isWellFormedUtf8 (text.data(), text.size());
    }

    // What the framework makes of bytes its own check lets through.
    juce::String frameworkString (std::initializer_list<unsigned char> bytes)
    {
        const std::string text (bytes.begin(), bytes.end());
        return juce::String::fromUTF8 (text.data(), (int) text.size());
    }
}

TEST (InputText, AcceptsOnlyShortestFormsOfRealCharacters)
{
    struct Case { std::initializer_list<unsigned char> bytes; bool wellFormed; const char* what; };

    // Each ill-formed case breaks one rule: a longer form than needed, a UTF-16 surrogate, a value
    // past U+10FFFF, a five-byte lead, a continuation without a lead, a cut sequence, or a zero
    // byte, which is refused here although UTF-8 can encode it.
    const Case cases[] {
        { { 'a', 'b' },                          true,  "ASCII" },
        { { 0xc3, 0xa9 },                        true,  "two bytes" },
        { { 0xe2, 0x82, 0xac },                  true,  "three bytes" },
        { { 0xf0, 0x9f, 0x8e, 0xb5 },            true,  "four bytes" },
        { { 0xf4, 0x8f, 0xbf, 0xbf },            true,  "the last code point" },
        { { 0xc0, 0x80 },                        false, "an overlong zero" },
        { { 0xc1, 0xbf },                        false, "an overlong two-byte form" },
        { { 0xe0, 0x80, 0xaf },                  false, "an overlong three-byte form" },
        { { 0xf0, 0x80, 0x80, 0xaf },            false, "an overlong four-byte form" },
        { { 0xed, 0xa0, 0x80 },                  false, "a high surrogate" },
        { { 0xed, 0xbf, 0xbf },                  false, "a low surrogate" },
        { { 0xf4, 0x90, 0x80, 0x80 },            false, "past U+10FFFF" },
        { { 0xf8, 0x88, 0x80, 0x80, 0x80 },      false, "a five-byte form" },
        { { 0x80 },                              false, "a stray continuation byte" },
        { { 'a', 0xe2, 0x82 },                   false, "a sequence cut at the end" },
        { { 'a', 0x00, 'b' },                    false, "a zero byte" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isWellFormed (c.bytes), c.wellFormed) << c.what;

    // Ill-formed bytes give an empty optional, but a null pointer of length zero gives a real,
    // empty string.
    EXPECT_FALSE (InputText::fromUtf8 ("\xc0\x80", 2).has_value());
    EXPECT_EQ (InputText::fromUtf8 ("Caf\xc3\xa9", 5), juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9")));
    EXPECT_EQ (InputText::fromUtf8 (nullptr, 0), juce::String());
}

TEST (InputText, CheckedEmptiesStringsTheFrameworkMadeFromIllFormedBytes)
{
    // The framework's own check accepts all three.
    for (auto bytes : { frameworkString ({ 'A', 0xc0, 0x80, 'B' }),
                        frameworkString ({ 'A', 0xed, 0xa0, 0x80 }),
                        frameworkString ({ 'A', 0xf4, 0x90, 0x80, 0x80 }) })
    {
        // checked returns an empty string instead of the damaged one, so callers get either the
        // whole text or nothing.
        EXPECT_FALSE (InputText::isWellFormed (bytes));
        EXPECT_EQ (InputText::checked (bytes), juce::String());
    }

    // A pasted share key with a space and an accented letter is well formed and comes back
    // unchanged.
    const juce::String pasted (juce::CharPointer_UTF8 ("Demo_Song$Zelvano$2kaj46PJDREXHdr$ \xc3\xa9"));
    EXPECT_EQ (InputText::checked (pasted), pasted);
}

TEST (InputText, NumbersAreReadOnlyInTheirPlainForm)
{
    struct Case { const char* text; std::optional<double> value; };

    // Accepted are an optional sign, surrounding spaces, an exponent, and a dot with digits on one
    // side. Refused are empty text, a lone sign or dot, a cut exponent, hex, nan, inf, a comma, an
    // inner space, two signs, an out-of-range value and trailing letters.
    const Case cases[] {
        { "0.25", 0.25 },       { " -1.5 ", -1.5 },      { "+2", 2.0 },       { "1e3", 1000.0 },
        { "1.", 1.0 },          { ".5", 0.5 },           { "7E-1", 0.7 },     { "-0", 0.0 },
        { "", {} },             { " ", {} },             { ".", {} },         { "-", {} },
        { "1e", {} },           { "1e+", {} },           { "0x10", {} },      { "nan", {} },
        { "inf", {} },          { "1,5", {} },           { "1 2", {} },       { "--1", {} },
        { "1e999", {} },        { "12abc", {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (InputText::toDouble (c.text), c.value) << c.text;

    // The run of digits that overflowed the framework's reader: read exactly, as the standard library does.
    const auto longFraction = "0.25098040699958" + juce::String::repeatedString ("9", 4000);
    // The 4000 nines round the last place up, so 0.25098040699958999… reads as 0.25098040699959.
    EXPECT_DOUBLE_EQ (*InputText::toDouble (longFraction), 0.250980406999590);
    EXPECT_FALSE (InputText::toDouble (juce::String::repeatedString ("9", 4000)).has_value());   // past the double range
    // Ill-formed text is refused before any parsing.
    EXPECT_FALSE (InputText::toDouble (frameworkString ({ '1', 0xc0, 0x80 })).has_value());

    EXPECT_EQ (InputText::toInt ("42"), 42);
    EXPECT_EQ (InputText::toInt (" -7 "), -7);
    // 2^31 is refused, not clamped, unlike readInt below.
    EXPECT_FALSE (InputText::toInt ("2147483648").has_value());
    // An integer may carry no fraction.
    EXPECT_FALSE (InputText::toInt ("4.5").has_value());
    EXPECT_FALSE (InputText::toInt (juce::String::repeatedString ("1", 500)).has_value());
}

TEST (InputText, StoredValuesReadThroughTheCheckedForms)
{
    const auto digits = juce::var (juce::String::repeatedString ("1", 40));       // finite, far past the int range
    const auto tooMany = juce::var (juce::String::repeatedString ("1", 500));     // past the double range

    EXPECT_EQ (InputText::readDouble (juce::var ("0.5"), -1.0), 0.5);
    EXPECT_EQ (InputText::readDouble (juce::var (2), -1.0), 2.0);
    EXPECT_EQ (InputText::readDouble (juce::var ("half"), -1.0), -1.0);
    EXPECT_EQ (InputText::readDouble (juce::var(), -1.0), -1.0);
    // Forty ones still fit a double, about 1.11e39.
    EXPECT_DOUBLE_EQ (InputText::readDouble (digits, -1.0), 1.1111111111111111e39);
    EXPECT_EQ (InputText::readDouble (tooMany, -1.0), -1.0);

    EXPECT_TRUE (InputText::readBool (juce::var ("1"), false));
    EXPECT_TRUE (InputText::readBool (juce::var ("true"), false));
    EXPECT_TRUE (InputText::readBool (juce::var (true), false));
    EXPECT_FALSE (InputText::readBool (juce::var ("0"), true));
    EXPECT_FALSE (InputText::readBool (juce::var ("false"), true));
    // A fraction below one reads false rather than the fallback, while words such as "maybe"
    // return the fallback.
    EXPECT_FALSE (InputText::readBool (juce::var ("0.5"), true));
    // Text far past the int range still reads true; text past the double range gives the fallback.
    EXPECT_TRUE (InputText::readBool (digits, false));
    EXPECT_FALSE (InputText::readBool (tooMany, false));
    EXPECT_TRUE (InputText::readBool (juce::var ("maybe"), true));
    EXPECT_FALSE (InputText::readBool (juce::var ("maybe"), false));

    EXPECT_EQ (InputText::readInt (juce::var ("8"), 0), 8);
    // readInt clamps readable values into the int range, to INT_MAX upwards and INT_MIN downwards,
    // instead of using the fallback.
    EXPECT_EQ (InputText::readInt (digits, 0), std::numeric_limits<int>::max());
    EXPECT_EQ (InputText::readInt (juce::var ("-" + digits.toString()), 0), std::numeric_limits<int>::min());
    EXPECT_EQ (InputText::readInt (juce::var ("eight"), 3), 3);
    // Only text past the double range falls back.
    EXPECT_EQ (InputText::readInt (tooMany, 3), 3);
}
