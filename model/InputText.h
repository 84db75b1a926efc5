#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The one gate through which outside text enters the program: bytes from files, state chunks, the
    clipboard and the import field, and the numbers written in them.

    The framework's UTF-8 check accepts overlong forms (C0 80), surrogates and code points past
    U+10FFFF; a juce::String made from them has byte and character counts that disagree, and its
    own functions then run past their buffers. Its number readers overflow on long runs of digits.
    Everything here is defined for every input and never throws. */
namespace InputText
{
    /** True when the bytes are well-formed UTF-8: shortest forms only, no surrogates, nothing past
        U+10FFFF, no zero byte. */
    bool isWellFormedUtf8 (const char* bytes, size_t numBytes) noexcept;

    /** The same test on the bytes a juce::String holds. */
    bool isWellFormed (const juce::String& text) noexcept;

    /** The text of well-formed UTF-8 bytes, nothing for anything else. */
    std::optional<juce::String> fromUtf8 (const void* bytes, size_t numBytes);

    /** The text when it is well formed, else an empty text: for text handed over by the system,
        such as the clipboard's, before it reaches a field or the key codec. */
    juce::String checked (const juce::String& text);

    /** A decimal number: optional sign, digits with an optional fraction, an optional exponent,
        surrounded by optional white space. Nothing for any other text, and nothing when the value
        is not finite. */
    std::optional<double> toDouble (const juce::String& text);

    /** A whole decimal number in the int range (optional sign and white space). */
    std::optional<int> toInt (const juce::String& text);

    /** A stored value read as a number: numbers as they are, text through toDouble, anything else
        (or text of another form) as the fallback. Never reaches the framework's text conversions. */
    double readDouble (const juce::var& value, double fallback);

    /** A stored value read as a flag: booleans and numbers as the framework reads them (not 0),
        text "true" or a number whose whole part is not 0; anything else is the fallback. */
    bool readBool (const juce::var& value, bool fallback);

    /** A stored value read as a whole number, saturating at the int range; fallback when it is none. */
    int readInt (const juce::var& value, int fallback);
}
