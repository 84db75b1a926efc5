#pragma once

#include "CacheFile.h"

#include <vector>

namespace Cache
{

/** The library of stored arrangements: "Zelvano.arrangements" in the product folder, one share
    key per line. The key list is changed on the message thread while the writer thread writes it,
    so it is guarded by its own lock and every write works on a copy. The destructor waits for a
    write under way however long it takes, so a write stuck on a hung file system hangs the host
    at unload (see CacheFile for why).
*/
class StorageFile : public CacheFile
{
public:
    /** Uses the product folder. */
    StorageFile();

    /** Uses the given folder; an invalid folder switches the file off. */
    explicit StorageFile (const juce::File& folder);

    ~StorageFile() override;

    /** A copy of the key texts in file order. */
    std::vector<juce::String> getKeys() const;

    bool isEmpty() const;
    bool containsKey (const juce::String& keyText) const;

    /** Appends the text unless an equal one is stored; sets `changed` either way. */
    void addKey (const juce::String& keyText);

    /** addKey for each text in order, under one lock: the way the factory presets are seeded. */
    void addKeys (const juce::StringArray& keyTexts);

    /** Removes every copy of the text, keeping the order of the others; sets `changed` either way. */
    void removeKey (const juce::String& keyText);

    /** Removes every copy of each old text and then adds the new one, under one lock, so the writer
        thread never writes the list with the old texts gone and the new one missing. */
    void replaceKeys (const juce::StringArray& oldTexts, const juce::String& newText);

private:
    bool readKeys (juce::InputStream& stream);
    bool writeKeys (juce::OutputStream& stream) const;
    void addKeyWhileLocked (const juce::String& keyText);

    mutable juce::CriticalSection keysLock;
    std::vector<juce::String> keys;   // guarded by keysLock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StorageFile)
};

}
