#include "InputText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace InputText
{
    namespace
    {
        bool isSpace (char c) noexcept    { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
        bool isDigit (char c) noexcept    { return c >= '0' && c <= '9'; }

        // The bytes of a plain decimal number without the surrounding white space and a leading
        // "+", which the standard library's reader does not take; empty when the form is wrong.
        std::string_view numberBytes (const juce::String& text, bool allowFraction) noexcept
        {
            // The view borrows the string's buffer, so it is only valid while that string lives;
            // both callers parse it at once.
            std::string_view bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());

            while (! bytes.empty() && isSpace (bytes.front()))  bytes.remove_prefix (1);
            while (! bytes.empty() && isSpace (bytes.back()))   bytes.remove_suffix (1);

            // The plus is dropped because from_chars does not accept one, while a minus is left
            // for from_chars to read.
            if (! bytes.empty() && bytes.front() == '+')
                bytes.remove_prefix (1);

            size_t i = 0;
            auto skipDigits = [&]
            {
                const auto start = i;

                while (i < bytes.size() && isDigit (bytes[i]))
                    ++i;

                return i - start;
            };

            if (i < bytes.size() && bytes[i] == '-')
                ++i;

            // Digits before and after the point count together. So "5.", ".5" and "-.5" pass, but
            // a lone "." or "-" does not.
            auto digits = skipDigits();

            if (allowFraction)
            {
                if (i < bytes.size() && bytes[i] == '.')
                {
                    ++i;
                    digits += skipDigits();
                }

                // An exponent is only looked for after at least one digit and must have digits of
                // its own. "1e5" and "1e+5" pass, while "1e" and "1e-" return nothing.
                if (digits > 0 && i < bytes.size() && (bytes[i] == 'e' || bytes[i] == 'E'))
                {
                    ++i;

                    if (i < bytes.size() && (bytes[i] == '+' || bytes[i] == '-'))
                        ++i;

                    if (skipDigits() == 0)
                        return {};
                }
            }

            // Any byte left over, such as a second point or a letter, rejects the whole text. For
            // whole numbers, "1.5" fails at the point.
            if (digits == 0 || i != bytes.size())
                return {};

            return bytes;
        }

        std::optional<bool> flagOfText (const juce::String& text)
        {
            // Only the exact words (case ignored) or a number count. For example, "0.9" truncates
            // to 0 and reads false, while "-1.5" truncates to -1 and reads true.
            const auto trimmed = text.trim();

            if (trimmed.equalsIgnoreCase ("true"))
                return true;

            if (trimmed.equalsIgnoreCase ("false"))
                return false;

            if (const auto number = toDouble (trimmed))
                return std::trunc (*number) != 0.0;

            return std::nullopt;
        }
    }

    bool isWellFormedUtf8 (const char* bytes, size_t numBytes) noexcept
    {
        if (bytes == nullptr)
            return numBytes == 0;

        const auto* p = reinterpret_cast<const unsigned char*> (bytes);
        const auto* end = p + numBytes;

        while (p < end)
        {
            const auto lead = *p++;

            // Zero bytes are refused outright; any other byte below 0x80 is a complete one-byte
            // character.
            if (lead == 0)
                return false;

            if (lead < 0x80)
                continue;

            int extraBytes;
            juce::uint32 value, smallest;

            // The lead byte fixes how many continuation bytes follow and the smallest value that
            // length may encode. C0 80 decodes to 0, below 0x80, and is rejected as overlong.
            // Stray continuation bytes and leads from F8 up fall to the last branch.
            if ((lead & 0xe0) == 0xc0)       { extraBytes = 1; value = lead & 0x1fu; smallest = 0x80; }
            else if ((lead & 0xf0) == 0xe0)  { extraBytes = 2; value = lead & 0x0fu; smallest = 0x800; }
            else if ((lead & 0xf8) == 0xf0)  { extraBytes = 3; value = lead & 0x07u; smallest = 0x10000; }
            else                             return false;

            // Checked before reading continuations, so a sequence cut off at the end never reads
            // past numBytes.
            if (end - p < extraBytes)
                return false;

            for (int i = 0; i < extraBytes; ++i)
            {
                if ((*p & 0xc0) != 0x80)
                    return false;

                value = (value << 6) | (*p++ & 0x3fu);
            }

            // Rejects overlong forms, values past U+10FFFF and the surrogate range D800 to DFFF.
            if (value < smallest || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
                return false;
        }

        return true;
    }

    bool isWellFormed (const juce::String& text) noexcept
    {
        const auto* bytes = text.toRawUTF8();
        // Measured with strlen because toRawUTF8 hands back a zero-terminated buffer.
        return isWellFormedUtf8 (bytes, std::strlen (bytes));
    }

    std::optional<juce::String> fromUtf8 (const void* bytes, size_t numBytes)
    {
        // Counts beyond the int range are refused because fromUTF8 takes an int length.
        if (numBytes > (size_t) std::numeric_limits<int>::max()
            || ! isWellFormedUtf8 (static_cast<const char*> (bytes), numBytes))
            return std::nullopt;

        // A null pointer with zero bytes passes the check above, so the empty case returns before
        // the pointer is used.
        if (numBytes == 0)
            return juce::String();

        return juce::String::fromUTF8 (static_cast<const char*> (bytes), (int) numBytes);
    }

    juce::String checked (const juce::String& text)
    {
        return isWellFormed (text) ? text : juce::String();
    }

    std::optional<double> toDouble (const juce::String& text)
    {
        if (! isWellFormed (text))
            return std::nullopt;

        const auto bytes = numberBytes (text, true);

        if (bytes.empty())
            return std::nullopt;

        double value = 0.0;
        // The range ends exactly at the number, so from_chars must consume all of it. Overflow
        // reports result_out_of_range, and any infinite result is refused as well.
        const auto [end, error] = std::from_chars (bytes.data(), bytes.data() + bytes.size(), value);

        if (error != std::errc() || end != bytes.data() + bytes.size() || ! std::isfinite (value))
            return std::nullopt;

        return value;
    }

    std::optional<int> toInt (const juce::String& text)
    {
        if (! isWellFormed (text))
            return std::nullopt;

        const auto bytes = numberBytes (text, false);

        if (bytes.empty())
            return std::nullopt;

        int value = 0;
        const auto [end, error] = std::from_chars (bytes.data(), bytes.data() + bytes.size(), value);

        // A digit run beyond the int range makes from_chars report result_out_of_range rather than
        // wrap; "99999999999" returns nothing.
        if (error != std::errc() || end != bytes.data() + bytes.size())
            return std::nullopt;

        return value;
    }

    double readDouble (const juce::var& value, double fallback)
    {
        if (value.isDouble() || value.isInt() || value.isInt64() || value.isBool())
            return (double) value;

        if (value.isString())
            return toDouble (value.toString()).value_or (fallback);

        return fallback;
    }

    bool readBool (const juce::var& value, bool fallback)
    {
        if (value.isBool() || value.isInt() || value.isInt64())
            return (bool) value;

        // Any nonzero fraction counts as true here, so 0.5 reads true. The text "0.5" truncates to
        // 0 and reads false.
        if (value.isDouble())
            return (double) value != 0.0;

        if (value.isString())
            return flagOfText (value.toString()).value_or (fallback);

        return fallback;
    }

    int readInt (const juce::var& value, int fallback)
    {
        const auto number = readDouble (value, std::numeric_limits<double>::quiet_NaN());

        if (std::isnan (number))
            return fallback;

        // Truncated toward zero and then clamped so the cast cannot overflow; 3e10 reads as
        // 2147483647 and -2.7 as -2.
        return (int) juce::jlimit ((double) std::numeric_limits<int>::min(),
                                   (double) std::numeric_limits<int>::max(), std::trunc (number));
    }
}
