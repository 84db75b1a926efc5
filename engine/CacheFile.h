#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace Cache
{

/** A file of the product folder with replaceable read and write hooks and an optional writer
    thread that writes the file in the background whenever `changed` has been set. A write that
    fails is tried again after the interval, then after twice as long at each failure in a row, up
    to a minute.

    A subclass installs either the stream hooks or the file hooks (a file hook wins when both are
    set). A subclass whose hooks use its own members must call stopThread() first thing in its
    destructor, so the writer never runs on a half-destroyed object.

    The destructor waits for a write under way without a time limit (stopThread (-1)): a write
    stuck on a file system that no longer answers (a network folder gone away) then holds up the
    thread that lets the last instance go, and the host hangs as it unloads the plug-in. That is
    the trade: a writer killed by force unwinds into an abort of the host, and one left running
    writes through an object that is gone.
*/
class CacheFile : public juce::Thread
{
public:
    /** An invalid file switches the object off: load and save then return false. The writer
        thread's name has at most 15 bytes: Linux drops a longer one altogether, and the thread
        then shows under the name of the host's thread that started it. */
    CacheFile (juce::File fileToUse, int intervalSecondsToUse, const juce::String& writerName);
    ~CacheFile() override;

    /** Writes the file now, through a temporary file. False when nothing was written. */
    bool save();

    /** Reads the file now, creating it empty first when it is missing. */
    bool load();

    /** True once a load found the file present but could not open or read it. Such a file holds
        the user's data in a form we never saw, so it is never overwritten by this object.
    */
    bool isUnreadable() const;

    /** Empties the content held in memory (clearContent) and deletes the file, under the lock.
        A file that could not be read before is written again once it is gone; a folder in its
        place that holds anything stays, and so does the refusal to write over it. */
    void clearAndDelete();

    void run() override;

    std::function<bool (juce::OutputStream&)> writeToStream;
    std::function<bool (juce::InputStream&)> readFromStream;
    std::function<bool (const juce::File&)> writeToFile;
    std::function<bool (const juce::File&)> readFromFile;
    std::function<void()> clearContent;

    /** Held during every read and write of the file; the hooks run under it. */
    juce::CriticalSection lock;
    const juce::File file;
    const int intervalSeconds;

    /** Set by the owner after the first successful load; message thread only. */
    bool started = false;

    /** Set by whoever changes the content; cleared by the writer thread when it has written. */
    std::atomic<bool> changed { false };

    /** The longest the writer waits before trying a write that failed again. */
    static constexpr int maxRetryWaitMs = 60000;

private:
    int getWaitAfterFailures (int failedWrites) const;
    bool hasFileToWriteWhileLocked() const;
    bool writeWhileLocked();
    bool readWhileLocked();

    bool unreadable = false;   // guarded by lock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CacheFile)
};

}
