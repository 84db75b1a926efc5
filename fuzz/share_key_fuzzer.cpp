#include <model/Arrangement.h>
#include <model/InputText.h>
#include <model/ShareKey.h>

#include <cstdio>
#include <cstdlib>

namespace
{
    void check (bool condition, const char* what, const juce::String& input)
    {
        if (condition)
            return;

        std::fprintf (stderr, "share key fuzzer: %s\ninput: %s\n", what, input.toRawUTF8());
        std::abort();
    }

    bool isComplete (const Arrangement& arrangement)
    {
        const auto snapshot = arrangement.getSnapshot();

        if (snapshot.blocks.empty() || snapshot.lengths.size() != (size_t) BlockType::count)
            return false;

        for (auto block : snapshot.blocks)
            if (! isValidBlockType (block))
                return false;

        for (auto length : snapshot.lengths)
            if (! isValidLength (length))
                return false;

        return isValidGenre (arrangement.getGenre());
    }

    // Text reaches the codec through the strict check; bytes that fail it are taken one
    // character each, so the codec still sees every kind of character.
    juce::String toText (const uint8_t* data, size_t size)
    {
        if (const auto text = InputText::fromUtf8 (data, size))
            return *text;

        std::vector<juce::juce_wchar> characters (data, data + size);
        characters.push_back (0);
        return juce::String (juce::CharPointer_UTF32 (characters.data()));
    }

    // What the framework itself makes of the bytes: its check lets overlong forms, surrogates and
    // code points past U+10FFFF through, and the codec's helpers must survive such strings too.
    void feedFrameworkString (const uint8_t* data, size_t size)
    {
        const auto* bytes = reinterpret_cast<const char*> (data);

        if (size > 1 << 16 || ! juce::CharPointer_UTF8::isValidString (bytes, (int) size))
            return;

        const auto text = juce::String::fromUTF8 (bytes, (int) size);

        if (InputText::isWellFormed (text))
            return;

        if (ShareKey::validate (text) == 0 || ShareKey (text).status == ShareKey::valid)
        {
            std::fprintf (stderr, "share key fuzzer: a text that is not well formed passed the check\n");
            std::abort();
        }

        toKeyName (text);
        getNameSuffixNumber (text);
        getBaseName (text);
        ShareKey::withNumberSuffix (text, 7);
        ShareKey::withTildeSuffix (text);
        textToNumber (text, base62Alphabet);
        InputText::checked (text);
        InputText::toDouble (text);
    }

    Arrangement& getTarget()
    {
        static Arrangement target ("Demo Song", 2, { 5, 0, 1, 6 }, std::vector<int> (8, 5));
        return target;
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    feedFrameworkString (data, size);

    {
        // The bytes as the library file reads a line: not necessarily UTF-8.
        juce::MemoryInputStream stream (data, size, false);
        const auto line = stream.readNextLine();
        ShareKey::validate (line);
        ShareKey lineKey (line);
    }

    const auto text = toText (data, size);

    ShareKey::validate (text);
    getNameSuffixNumber (text);
    getBaseName (text);
    ShareKey::withNumberSuffix (text, 7);
    ShareKey::withTildeSuffix (text);

    ShareKey key (text);
    auto& target = getTarget();
    const auto before = target.encodeShareKey (Arrangement::ownComment);
    const auto result = target.applyShareKey (key);

    check (isComplete (target), "the arrangement lost its blocks, lengths or genre", text);

    if (key.status != ShareKey::valid)
    {
        check (result != 0, "a refused key was applied", text);
        check (target.encodeShareKey (Arrangement::ownComment) == before, "a refused key changed the arrangement", text);
        return 0;
    }

    check (result == 0, "a valid key failed to apply", text);
    check (key.getTotalBars() == target.getSnapshot().getTotalBars(), "the key's total differs from the arrangement's", text);

    // What this program writes back must read again, unless the key sat right at the length limit
    // (re-encoding an empty version field adds a few digits).
    const ShareKey rewritten (target.encodeShareKey (Arrangement::ownComment));

    if (text.length() < ShareKey::maxTextLength - 16)
    {
        check (rewritten.status == ShareKey::valid, "a key written by the arrangement does not parse", text);

        DecodedShareKey original, again;
        check (key.decode (original) == 0 && rewritten.decode (again) == 0, "a valid key does not decode", text);
        check (original.blocks == again.blocks && original.lengths == again.lengths
                   && original.genre == again.genre && original.comment == again.comment,
               "rewriting a key changed what it holds", text);
    }

    return 0;
}
