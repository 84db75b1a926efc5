/*
 * Holds the library's key texts in a vector guarded by keysLock and gives CacheFile stream
 * callbacks that read and write them one per line. Every edit changes the vector under the lock
 * and then sets changed outside it. writeKeys works from a copy, so the lock is never held while
 * the stream is written. Edits go through addKeyWhileLocked, which skips texts already present;
 * readKeys replaces the whole list with the file's valid lines as they come.
 */
#include "StorageFile.h"

#include "ProductDataFolder.h"
#include "../model/InputText.h"
#include "../model/ShareKey.h"
#include "../model/Vocabulary.h"

#include <algorithm>

namespace Cache
{

StorageFile::StorageFile()
    : StorageFile (getProductDataFolder())
{
}

StorageFile::StorageFile (const juce::File& folder)
    : CacheFile (folder == juce::File() ? juce::File() : folder.getChildFile (productName + ".arrangements"), 1,
                 productName + " Library")
{
    writeToStream = [this] (juce::OutputStream& stream) { return writeKeys (stream); };
    readFromStream = [this] (juce::InputStream& stream) { return readKeys (stream); };
    clearContent = [this]
    {
        const juce::ScopedLock sl (keysLock);
        keys.clear();
    };
}

StorageFile::~StorageFile()
{
    // The writer uses our keys: it must be gone before they are.
    stopThread (-1);
}

std::vector<juce::String> StorageFile::getKeys() const
{
    const juce::ScopedLock sl (keysLock);
    return keys;
}

bool StorageFile::isEmpty() const
{
    const juce::ScopedLock sl (keysLock);
    return keys.empty();
}

bool StorageFile::containsKey (const juce::String& keyText) const
{
    const juce::ScopedLock sl (keysLock);
    return std::find (keys.begin(), keys.end(), keyText) != keys.end();
}

void StorageFile::addKey (const juce::String& keyText)
{
    {
        const juce::ScopedLock sl (keysLock);
        addKeyWhileLocked (keyText);
    }

    changed = true;
}

void StorageFile::addKeys (const juce::StringArray& keyTexts)
{
    {
        const juce::ScopedLock sl (keysLock);

        for (auto& keyText : keyTexts)
            addKeyWhileLocked (keyText);
    }

    changed = true;
}

void StorageFile::removeKey (const juce::String& keyText)
{
    {
        const juce::ScopedLock sl (keysLock);
        keys.erase (std::remove (keys.begin(), keys.end(), keyText), keys.end());
    }

    changed = true;
}

void StorageFile::replaceKeys (const juce::StringArray& oldTexts, const juce::String& newText)
{
    {
        const juce::ScopedLock sl (keysLock);

        for (auto& oldText : oldTexts)
            keys.erase (std::remove (keys.begin(), keys.end(), oldText), keys.end());

        addKeyWhileLocked (newText);
    }

    changed = true;
}

// The caller must hold keysLock; the linear search keeps the first copy in its place.
void StorageFile::addKeyWhileLocked (const juce::String& keyText)
{
    if (std::find (keys.begin(), keys.end(), keyText) == keys.end())
        keys.push_back (keyText);
}

bool StorageFile::readKeys (juce::InputStream& stream)
{
    // Lines are cut from the bytes, and only a line of well-formed UTF-8 becomes a String: the
    // framework's own line reader makes Strings of any bytes.
    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock (bytes);

    std::vector<juce::String> loaded;
    const auto* data = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();
    size_t start = 0;

    // A line must decode as UTF-8 and get 0 from ShareKey::validate; any other line is dropped
    // without failing the read.
    auto addLine = [&] (size_t end)
    {
        if (const auto line = InputText::fromUtf8 (data + start, end - start))
            if (ShareKey::validate (*line) == 0)
                loaded.push_back (*line);
    };

    for (size_t i = 0; i < size; ++i)
    {
        const auto c = data[i];

        // CR, LF and NUL each end a line.
        if (c != '\n' && c != '\r' && c != 0)
            continue;

        addLine (i);

        // CR LF counts as one break. For "A\r\nB", the CR yields "A", the LF is skipped, start
        // becomes 3, and the tail after the loop yields "B".
        if (c == '\r' && i + 1 < size && data[i + 1] == '\n')
            ++i;

        start = i + 1;
    }

    // A last line with no break after it is still taken.
    if (start < size)
        addLine (size);

    const juce::ScopedLock sl (keysLock);
    keys = std::move (loaded);
    // The read always succeeds here: bad lines are dropped rather than treated as a failed read.
    return true;
}

bool StorageFile::writeKeys (juce::OutputStream& stream) const
{
    // Working on a copy means edits on the message thread never wait for a stream write.
    const auto snapshot = getKeys();
    const auto& newLine = stream.getNewLineString();

    for (auto& key : snapshot)
        if (! stream.writeText (key, false, false, nullptr) || ! stream.writeText (newLine, false, false, nullptr))
            return false;

    return true;
}

}
