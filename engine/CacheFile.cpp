#include "CacheFile.h"

#include "../model/Vocabulary.h"
#include "../platform/SystemFolders.h"

namespace Cache
{

CacheFile::CacheFile (juce::File fileToUse, int intervalSecondsToUse, const juce::String& writerName)
    : juce::Thread (writerName),
      file (std::move (fileToUse)),
      intervalSeconds (intervalSecondsToUse)
{
    jassert (writerName.getNumBytesAsUTF8() <= 15);
}

CacheFile::~CacheFile()
{
    // Never killed by force: the writer may be halfway through a write on a busy machine.
    stopThread (-1);

    writeToStream = nullptr;
    readFromStream = nullptr;
    writeToFile = nullptr;
    readFromFile = nullptr;
    clearContent = nullptr;
}

bool CacheFile::save()
{
    const juce::ScopedLock sl (lock);
    return writeWhileLocked();
}

bool CacheFile::load()
{
    const juce::ScopedLock sl (lock);
    return readWhileLocked();
}

bool CacheFile::isUnreadable() const
{
    const juce::ScopedLock sl (lock);
    return unreadable;
}

void CacheFile::clearAndDelete()
{
    const juce::ScopedLock sl (lock);

    if (clearContent != nullptr)
        clearContent();

    if (file == juce::File())
        return;

    // deleteFile removes only an empty folder, and succeeds when nothing was there.
    if (file.deleteFile())
        unreadable = false;
}

void CacheFile::run()
{
    if (intervalSeconds <= 0)
        return;

    int failedWrites = 0;   // in a row

    while (! threadShouldExit())
    {
        if (changed.exchange (false))
        {
            const juce::ScopedLock sl (lock);

            // A stop that arrived while we waited for the lock wins: the owner has saved already.
            if (threadShouldExit())
            {
                changed = true;
                break;
            }

            // A write that failed is tried again, not dropped: on Windows a reader or a virus
            // scanner that holds the file open makes the replace fail for a while. A file that can
            // never be replaced (read-only) is tried less and less often; the owner's save at the
            // end still writes it if it can.
            if (hasFileToWriteWhileLocked() && ! writeWhileLocked())
            {
                changed = true;
                ++failedWrites;
            }
            else
            {
                failedWrites = 0;
            }
        }

        wait (getWaitAfterFailures (failedWrites));
    }
}

int CacheFile::getWaitAfterFailures (int failedWrites) const
{
    // The interval, doubled after each failure in a row, up to a minute.
    const auto intervalMs = (juce::int64) intervalSeconds * 1000;
    return (int) juce::jmin ((juce::int64) juce::jmax (maxRetryWaitMs, intervalSeconds * 1000),
                             intervalMs << juce::jmin (failedWrites, 16));
}

bool CacheFile::hasFileToWriteWhileLocked() const
{
    // A file that could not be read is never overwritten: it may hold what the user has.
    return file != juce::File() && ! unreadable;
}

bool CacheFile::writeWhileLocked()
{
    if (! hasFileToWriteWhileLocked())
        return false;

    if (writeToFile != nullptr)
        return writeToFile (file);

    if (writeToStream != nullptr)
        return Platform::replaceFileThroughTemporary (file, writeToStream, 32768);

    return false;
}

bool CacheFile::readWhileLocked()
{
    if (file == juce::File())
        return false;

    if (! file.exists())
        file.create();   // a first run reads an empty file; a failure shows as a failed open below

    if (readFromFile == nullptr && readFromStream == nullptr)
        return false;

    {
        juce::FileInputStream probe (file);

        // A folder opens for reading on Linux but yields no bytes, so it is refused by name.
        if (file.isDirectory() || ! probe.openedOk())
        {
            unreadable = unreadable || file.exists();
            return false;
        }

        if (readFromFile == nullptr)
        {
            juce::BufferedInputStream buffered (probe, 32768);   // the file stream reads byte by byte
            auto ok = readFromStream (buffered);

            if (probe.getStatus().failed())
            {
                unreadable = true;
                return false;
            }

            return ok;
        }
    }

    return readFromFile (file);
}

}
