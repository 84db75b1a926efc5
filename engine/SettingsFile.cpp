/*
 * Keeps the settings as a NamedValueSet behind valuesLock and gives CacheFile its file callbacks.
 * A save turns the values into one XML element's attributes, then UTF-8, then base64 text. A load
 * runs that chain backwards, checking every step, and replaces the values only when all of them
 * succeed. The typed getters and setters go through getValue and setValue. Scale and guide are
 * cleaned on the way in and out, so a damaged or hand-edited file cannot hand the editor an
 * out-of-range scale or an unknown guide form.
 */
#include "SettingsFile.h"

#include "ProductDataFolder.h"
#include "../model/InputText.h"
#include "../model/Vocabulary.h"
#include "../platform/SystemFolders.h"

#include <cmath>

namespace Cache
{

namespace
{
    // JUCE's decoder sizes its block from the count in front of the dot without checking it, so a
    // damaged count ("-1.", "2000000000.") would crash or allocate gigabytes. The count must be
    // plain digits and fit in the characters that follow.
    bool decodeBase64 (const juce::String& text, juce::MemoryBlock& result)
    {
        auto dot = text.indexOfChar ('.');

        // dot is -1 when there is no dot and 0 when the count is empty; a count longer than ten
        // characters is refused outright.
        if (dot <= 0 || dot > 10)
            return false;

        auto count = text.substring (0, dot);

        if (! count.containsOnly ("0123456789"))
            return false;

        auto payloadCharacters = (juce::int64) (text.length() - dot - 1);
        const auto byteCount = InputText::toDouble (count);   // ten digits at most: exact in a double

        // Each base64 character carries six bits, so the payload length bounds the count. With
        // four payload characters, 4 * 6 / 8 = 3, so "3." passes and "4." fails.
        if (! byteCount.has_value() || *byteCount > (double) (payloadCharacters * 6 / 8))
            return false;

        return result.fromBase64Encoding (text);
    }

    // Our own writer only ever produces valid UTF-8; anything else is a damaged file.
    bool decodeUtf8 (const juce::MemoryBlock& block, juce::String& result)
    {
        const auto text = InputText::fromUtf8 (block.getData(), block.getSize());

        if (! text.has_value())
            return false;

        result = *text;
        return true;
    }

    // NamedValueSet::setFromXmlAttributes would hand "base64:" attributes to the unchecked decoder.
    juce::NamedValueSet valuesFromAttributes (const juce::XmlElement& xml)
    {
        juce::NamedValueSet result;

        for (int i = 0; i < xml.getNumAttributes(); ++i)
        {
            auto name = xml.getAttributeName (i);
            auto value = xml.getAttributeValue (i);

            // A character reference can name a code point that no well-formed text holds.
            if (! InputText::isWellFormed (name) || ! InputText::isWellFormed (value))
                continue;

            // The length test keeps a bare "base64:" name as plain text. When decoding fails, the
            // attribute falls through and is stored under its full name with the raw text as its
            // value.
            if (name.startsWith ("base64:") && name.length() > 7)
            {
                juce::MemoryBlock block;

                if (decodeBase64 (value, block))
                {
                    result.set (name.substring (7), juce::var (block));
                    continue;
                }
            }

            result.set (name, value);
        }

        return result;
    }
}

const juce::StringArray SettingsFile::guideForms { "midi1", "midi2", "wav1", "wav2" };

SettingsFile::SettingsFile()
    : SettingsFile (getProductDataFolder())
{
}

SettingsFile::SettingsFile (const juce::File& folder)
    : CacheFile (folder == juce::File() ? juce::File() : folder.getChildFile (productName + ".settings"), -1,
                 productName + " Config")
{
    writeToFile = [this] (const juce::File& target) { return writeXml (target); };
    readFromFile = [this] (const juce::File& source) { return readXml (source); };
    // clearContent empties the values under the same lock as every other access.
    clearContent = [this]
    {
        const juce::ScopedLock sl (valuesLock);
        values.clear();
    };
}

SettingsFile::~SettingsFile()
{
    stopThread (-1);
}

bool SettingsFile::writeXml (const juce::File& target)
{
    juce::XmlElement xml ("Settings");
    // getValues takes a copy under the lock, so the XML is built without holding it.
    getValues().copyToXmlAttributes (xml);

    const auto text = xml.toString();
    juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    // The file holds the base64 text of the UTF-8 XML, which readXml undoes step by step.
    auto encoded = bytes.toBase64Encoding();

    return Platform::replaceFileThroughTemporary (target, [&encoded] (juce::OutputStream& out)
    {
        return out.writeText (encoded, false, false, "\r\n");
    });
}

bool SettingsFile::readXml (const juce::File& source)
{
    juce::MemoryBlock fileBytes, bytes;
    juce::String fileText, text;

    // Each stage stops at its first failure and leaves values untouched: file read, UTF-8 check of
    // the file, checked base64 of the trimmed text, then UTF-8 check of the decoded bytes.
    if (! source.loadFileAsData (fileBytes) || ! decodeUtf8 (fileBytes, fileText)
        || ! decodeBase64 (fileText.trim(), bytes) || ! decodeUtf8 (bytes, text))
        return false;

    auto xml = juce::parseXML (text);

    if (xml == nullptr)
        return false;

    // Attributes are converted before the lock is taken; only the swap happens under it.
    auto loaded = valuesFromAttributes (*xml);

    const juce::ScopedLock sl (valuesLock);
    values = std::move (loaded);
    return true;
}

juce::var SettingsFile::getValue (const juce::Identifier& key, const juce::var& defaultValue) const
{
    const juce::ScopedLock sl (valuesLock);
    return values.getWithDefault (key, defaultValue);
}

void SettingsFile::setValue (const juce::Identifier& key, const juce::var& value)
{
    const juce::ScopedLock sl (valuesLock);
    values.set (key, value);
}

juce::NamedValueSet SettingsFile::getValues() const
{
    const juce::ScopedLock sl (valuesLock);
    return values;
}

double SettingsFile::sanitiseScale (const juce::var& value)
{
    double number = 1.0;

    // Only numbers and strings are read; a bool or any other var keeps 1.0. For example, 2.0
    // becomes 1.5, 0.5 becomes 0.75, and NaN becomes 1.0.
    if (value.isDouble() || value.isInt() || value.isInt64() || value.isString())
        number = InputText::readDouble (value, 1.0);

    if (! std::isfinite (number))
        return 1.0;

    return juce::jlimit (minScale, maxScale, number);
}

juce::String SettingsFile::sanitiseGuide (const juce::var& value)
{
    auto text = value.toString();
    // StringArray::contains compares case-sensitively, so "wav2" passes through while "WAV2" or an
    // empty var gives "midi1".
    return guideForms.contains (text) ? text : guideForms[0];
}

// Scale and guide are cleaned both when set and when read, since the file may hold anything; each
// flag goes through readBool with the same default it passes to getValue.
float SettingsFile::getScale() const                        { return (float) sanitiseScale (getValue (scale, 1.0)); }
void SettingsFile::setScale (double newScale)               { setValue (scale, sanitiseScale (newScale)); }
bool SettingsFile::getGuiSync() const                       { return InputText::readBool (getValue (guisync, true), true); }
void SettingsFile::setGuiSync (bool shouldSync)             { setValue (guisync, shouldSync); }
bool SettingsFile::getDevMode() const                       { return InputText::readBool (getValue (devmode, false), false); }
void SettingsFile::setDevMode (bool shouldShowItems)        { setValue (devmode, shouldShowItems); }
juce::String SettingsFile::getGuide() const                 { return sanitiseGuide (getValue (guide, guideForms[0])); }
void SettingsFile::setGuide (const juce::String& newGuide)  { setValue (guide, sanitiseGuide (newGuide)); }
bool SettingsFile::getColourCoded() const                   { return InputText::readBool (getValue (colorcoded, false), false); }
void SettingsFile::setColourCoded (bool shouldColourCode)   { setValue (colorcoded, shouldColourCode); }
bool SettingsFile::getShowHelp() const                      { return InputText::readBool (getValue (showhelp, true), true); }
void SettingsFile::setShowHelp (bool shouldShowHelp)        { setValue (showhelp, shouldShowHelp); }
bool SettingsFile::getInitMute() const                      { return InputText::readBool (getValue (initmute, false), false); }
void SettingsFile::setInitMute (bool shouldStartMuted)      { setValue (initmute, shouldStartMuted); }
juce::String SettingsFile::getUserName() const
{
    // The file may hold anything: only what the comment field lets a user type comes through.
    return getValue (username, juce::String()).toString().retainCharacters (nameAlphabet).substring (0, 24);
}

// The name is stored as given; the filtering happens only in getUserName.
void SettingsFile::setUserName (const juce::String& name)   { setValue (username, name); }

}
