/*
 * Tests the library store of arrangement keys and the background writer it shares with CacheFile.
 * Each test builds a StorageFile on a scratch folder and loads it first. It then changes keys with
 * addKey, addKeys, removeKey or clearContent. Finally it saves directly, or lets the writer thread
 * save once changed is set. When load fails, the store is left unreadable, and the saves that
 * follow in these tests return false without touching the file. The CacheFileWriter tests drive
 * retries and back-off through a replaceable writeToFile callback, and the crash pair reruns this
 * executable as a child process that is killed mid-write.
 */
#include <gtest/gtest.h>

#include <engine/CacheFile.h>
#include <engine/SettingsFile.h>
#include <engine/StorageFile.h>

#include "TestSupport.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
    // Two well-formed sample keys: popKey ends in the same trailing part that makeKey appends, so
    // makeKey ("Pop_1") equals popKey.
    const juce::String demoKey ("Demo_Song$Zelvano$2kaj46PJDREXHdr$");
    const juce::String popKey ("Pop_1$Zelvano$p6ovL4JjUf6LL$");

    // Builds a valid key from any name by appending the trailing part shared with popKey.
    juce::String makeKey (const juce::String& name)
    {
        return name + "$Zelvano$p6ovL4JjUf6LL$";
    }

    // Returns count distinct keys; for example, makeLibrary ("Preset", 2) gives the keys for
    // N0_Preset and N1_Preset, in that order.
    juce::StringArray makeLibrary (const juce::String& suffix, int count)
    {
        juce::StringArray keys;

        for (int i = 0; i < count; ++i)
            keys.add (makeKey ("N" + juce::String (i) + "_" + suffix));

        return keys;
    }

    // Expected file content after a save: each key followed by CRLF, so { a, b } gives
    // "a\r\nb\r\n", and an empty list gives an empty string with no lone line end.
    juce::String fileText (const juce::StringArray& keys)
    {
        return keys.joinIntoString ("\r\n") + (keys.isEmpty() ? "" : "\r\n");
    }

    // getKeys returns a std::vector, so this conversion lets gtest compare it with StringArray
    // expectations.
    juce::StringArray toStringArray (const std::vector<juce::String>& keys)
    {
        juce::StringArray result;

        for (auto& k : keys)
            result.add (k);

        return result;
    }

    // temp is declared before file so it is constructed first and file can be derived from it;
    // file is the path StorageFile is expected to use inside the folder.
    struct LibraryFolder
    {
        zelvano::test::ScopedTemporaryFolder temp;
        juce::File file = temp.folder.getChildFile ("Zelvano.arrangements");
    };

    // The child process reads this variable; its presence is what makes WritesLibrariesUntilKilled
    // run instead of skipping.
    const char* const crashFolderVariable = "ZELVANO_LIBRARY_CRASH_FOLDER";
    // Large enough that a write takes a while, so the kills land in the middle of some of them.
    const int crashLibrarySize = 2000;
    // Long suffixes make every key, and so every written library, large, and the two libraries
    // share no key, so any mix of them would show in the comparison.
    const juce::String firstSuffix = juce::String::repeatedString ("First", 60);
    const juce::String secondSuffix = juce::String::repeatedString ("Second", 70);
}

// A missing file still loads successfully: load creates it empty, and the interval is one second;
// seeding 65 keys sets changed, and save writes them in order.
TEST (StorageFile, FirstRunCreatesAnEmptyLibraryThatSeedingFillsAtOnce)
{
    LibraryFolder f;
    Cache::StorageFile storage (f.temp.folder);

    EXPECT_EQ (storage.file, f.file);
    EXPECT_EQ (storage.intervalSeconds, 1);
    EXPECT_TRUE (storage.load());
    EXPECT_TRUE (f.file.existsAsFile());
    EXPECT_TRUE (storage.isEmpty());

    auto presets = makeLibrary ("Preset", 65);
    storage.addKeys (presets);
    EXPECT_TRUE (storage.changed);
    EXPECT_TRUE (storage.save());
    EXPECT_EQ (f.file.loadFileAsString(), fileText (presets));
}

// With the configuration folder redirected through the environment, default-constructed objects
// put both files in a Zelvano subfolder; the settings load returns false on a first run, yet the
// file exists afterwards, and GUI sync defaults to on.
TEST (StorageFile, FirstRunInTheUserFolderCreatesBothFiles)
{
    zelvano::test::ScopedTemporaryFolder temp;
    zelvano::test::ScopedEnvironment environment;
    environment.set (zelvano::test::configurationFolderVariable, temp.folder.getFullPathName().toRawUTF8());

    {
        Cache::SettingsFile settings;
        Cache::StorageFile storage;
        auto folder = temp.folder.getChildFile ("Zelvano");

        EXPECT_FALSE (settings.load());
        EXPECT_TRUE (storage.load());
        EXPECT_TRUE (folder.getChildFile ("Zelvano.settings").existsAsFile());
        EXPECT_TRUE (folder.getChildFile ("Zelvano.arrangements").existsAsFile());
        EXPECT_TRUE (settings.getGuiSync());
        EXPECT_TRUE (storage.isEmpty());
        EXPECT_EQ (storage.getThreadName(), "Zelvano Library");
    }
}

// Each case writes raw bytes, loads them, and checks both the keys read and that a save rewrites
// exactly those keys with CRLF endings.
TEST (StorageFile, ReadsEveryLineEndAndWritesCrLf)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock content;
        juce::StringArray expected;
    };

    // Raw UTF-8 bytes of the string, without a terminating zero.
    auto bytes = [] (const juce::String& s) { return juce::MemoryBlock (s.toRawUTF8(), s.getNumBytesAsUTF8()); };
    // A zero byte between the two keys, with no line end, still splits them into two keys.
    juce::MemoryBlock withZeroByte (bytes (demoKey));
    withZeroByte.append ("\0", 1);
    withZeroByte.append (popKey.toRawUTF8(), popKey.getNumBytesAsUTF8());

    // Lines of ill-formed UTF-8 that the framework's own check lets through: an overlong zero, a
    // surrogate, a code point past U+10FFFF. Each is dropped; the lines around it stay.
    juce::MemoryBlock illFormed (bytes (demoKey + "\n"));

    // The fourth line holds popKey followed by a truncated multi-byte sequence, so it is dropped
    // as well; the popKey appended after these lines stays.
    for (const char* line : { "A\xc0\x80$Zelvano$p6ovL4JjUf6LL$\n", "A\xed\xa0\x80$Zelvano$p6ovL4JjUf6LL$\n",
                              "A\xf4\x90\x80\x80$Zelvano$p6ovL4JjUf6LL$\n", "Pop_1$Zelvano$p6ovL4JjUf6LL$\xe2\x82\n" })
        illFormed.append (line, std::strlen (line));

    illFormed.append (popKey.toRawUTF8(), popKey.getNumBytesAsUTF8());

    // CR, LF and CRLF all end a line, blank lines are skipped, duplicates survive, and lines not
    // shaped like a key are dropped, including demoKey with a trailing space.
    const Case cases[] =
    {
        { "crlf",              bytes (demoKey + "\r\n" + popKey + "\r\n"),           { demoKey, popKey } },
        { "lf only",           bytes (demoKey + "\n" + popKey + "\n"),               { demoKey, popKey } },
        { "cr only",           bytes (demoKey + "\r" + popKey + "\r"),               { demoKey, popKey } },
        { "no final line end", bytes (demoKey + "\r\n" + popKey),                    { demoKey, popKey } },
        { "blank lines",       bytes ("\r\n\n" + demoKey + "\r\n\r\n\r" + popKey),   { demoKey, popKey } },
        { "zero byte",         withZeroByte,                                         { demoKey, popKey } },
        { "duplicates kept",   bytes (demoKey + "\n" + demoKey + "\n"),              { demoKey, demoKey } },
        { "invalid dropped",   bytes ("junk\n" + demoKey + " \nDemo$Zelvano$\nX$Other$abc$\n" + popKey),
                                                                                     { popKey } },
        { "empty",             bytes (""),                                           {} },
        { "ill-formed lines",  illFormed,                                            { demoKey, popKey } },
    };

    // Each case gets its own folder so one case's file cannot leak into the next.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LibraryFolder f;
        ASSERT_TRUE (f.file.replaceWithData (c.content.getData(), c.content.getSize()));

        Cache::StorageFile storage (f.temp.folder);
        ASSERT_TRUE (storage.load());
        EXPECT_EQ (toStringArray (storage.getKeys()), c.expected);

        // Saving rewrites the file even when nothing was changed, which normalises every line end
        // to CRLF.
        ASSERT_TRUE (storage.save());
        EXPECT_EQ (f.file.loadFileAsString(), fileText (c.expected));
    }
}

// Starts from four lines with demoKey twice.
TEST (StorageFile, AddAndRemoveKeepOrderAndAlwaysMarkChanged)
{
    LibraryFolder f;
    ASSERT_TRUE (f.file.replaceWithText (fileText ({ demoKey, popKey, demoKey, makeKey ("Other") })));
    Cache::StorageFile storage (f.temp.folder);
    ASSERT_TRUE (storage.load());
    // A fresh load leaves changed false.
    EXPECT_FALSE (storage.changed);

    // popKey is already present, so the list stays at four entries, yet changed is still set.
    storage.addKey (popKey);
    // exchange reads and clears the flag at once, so each later step's marking is observed on its
    // own.
    EXPECT_TRUE (storage.changed.exchange (false));
    EXPECT_EQ (storage.getKeys().size(), 4u);

    // Every copy of demoKey goes, and the remaining keys keep their order.
    storage.removeKey (demoKey);
    EXPECT_TRUE (storage.changed.exchange (false));
    EXPECT_EQ (toStringArray (storage.getKeys()), (juce::StringArray { popKey, makeKey ("Other") }));

    // Removing a key that is no longer present still marks the store changed.
    storage.removeKey (demoKey);
    EXPECT_TRUE (storage.changed.exchange (false));

    // Re-adding a removed key appends it at the end.
    storage.addKey (demoKey);
    EXPECT_TRUE (storage.containsKey (demoKey));
    EXPECT_EQ (toStringArray (storage.getKeys()), (juce::StringArray { popKey, makeKey ("Other"), demoKey }));

    storage.clearContent();
    EXPECT_TRUE (storage.isEmpty());
}

// On Windows the replace fails while another program (a reader, a virus scanner) holds the file.
TEST (CacheFileWriter, WriteThatFailedIsTriedAgainAtTheNextInterval)
{
    // The callback fails on its first call without touching the file, because short-circuiting
    // skips replaceWithText, and writes on the second; the writer must keep changed set after the
    // failure, retry, and clear it only after success, giving exactly two attempts.
    const zelvano::test::ScopedTemporaryFolder temp;
    const auto target = temp.folder.getChildFile ("cache.txt");
    Cache::CacheFile cache (target, 1, "Test Writer");

    std::atomic<int> attempts { 0 };
    cache.writeToFile = [&attempts] (const juce::File& file)
    {
        return ++attempts > 1 && file.replaceWithText ("written");
    };

    cache.changed = true;
    cache.startThread();

    // Polls for up to 20 seconds for the retried write to land.
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;

    while (target.loadFileAsString() != "written" && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (20);

    cache.stopThread (5000);
    EXPECT_EQ (target.loadFileAsString(), "written");
    EXPECT_EQ (attempts.load(), 2);
    EXPECT_FALSE (cache.changed);
}

TEST (CacheFileWriter, WaitsTwiceAsLongAfterEachFailureInARow)
{
    // A file that cannot be replaced (read-only on Windows) must not be rewritten every interval
    // for as long as the host runs. The waits only ever come out longer on a busy machine, never
    // shorter.
    const zelvano::test::ScopedTemporaryFolder temp;
    // With a one-second interval and two failures, the gaps must double: about 2 s before the
    // second attempt and 4 s before the third; the 50 ms taken off each bound absorbs timer
    // granularity.
    const auto target = temp.folder.getChildFile ("cache.txt");
    Cache::CacheFile cache (target, 1, "Test Writer");

    // The callback runs on the writer thread while the test thread reads the vector afterwards, so
    // appends are guarded.
    std::mutex mutex;
    std::vector<double> attempts;
    cache.writeToFile = [&] (const juce::File& file)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        attempts.push_back (juce::Time::getMillisecondCounterHiRes());
        return attempts.size() > 2 && file.replaceWithText ("written");
    };

    cache.changed = true;
    cache.startThread();

    const auto deadline = juce::Time::getMillisecondCounter() + 60000;

    while (target.loadFileAsString() != "written" && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (20);

    // A timeout of -1 waits for the thread without limit, so the vector is no longer touched when
    // it is read.
    cache.stopThread (-1);
    ASSERT_EQ (attempts.size(), 3u);
    EXPECT_GE (attempts[1] - attempts[0], 1950.0);
    EXPECT_GE (attempts[2] - attempts[1], 3950.0);
}

TEST (StorageFile, WriterThreadWritesChangesInTheBackground)
{
    LibraryFolder f;
    Cache::StorageFile storage (f.temp.folder);
    ASSERT_TRUE (storage.load());
    storage.started = true;
    storage.startThread();

    // addKey alone sets changed; the running writer thread picks it up within its interval, writes
    // the file and clears the flag.
    storage.addKey (demoKey);

    auto deadline = juce::Time::getMillisecondCounter() + 20000;

    while (f.file.loadFileAsString() != fileText ({ demoKey }) && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (20);

    EXPECT_EQ (f.file.loadFileAsString(), fileText ({ demoKey }));
    EXPECT_FALSE (storage.changed);
}

// On Linux each thread's name sits in /proc/self/task/<id>/comm; the test polls for up to five
// seconds until the writer's name appears.
TEST (StorageFile, WriterThreadCarriesItsNameForTheSystem)
{
   #if ! JUCE_LINUX
    GTEST_SKIP() << "The names of the process's threads are read from /proc";
   #else
    // Profilers and debuggers show a thread by its name; without one it looks like the host's
    // thread that started it.
    const auto namesOfThreads = []
    {
        juce::StringArray names;

        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
            names.add (task.getChildFile ("comm").loadFileAsString().trimEnd());

        return names;
    };

    LibraryFolder f;
    Cache::StorageFile storage (f.temp.folder);
    ASSERT_TRUE (storage.load());
    storage.startThread();

    const auto deadline = juce::Time::getMillisecondCounter() + 5000;

    while (! namesOfThreads().contains ("Zelvano Library") && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (10);

    EXPECT_TRUE (namesOfThreads().contains ("Zelvano Library")) << namesOfThreads().joinIntoString (", ");
    storage.stopThread (5000);
   #endif
}

// addKey has set changed, but the file must stay at the zero length that load created it with.
TEST (StorageFile, WriterDoesNotWriteAfterAStop)
{
    LibraryFolder f;
    Cache::StorageFile storage (f.temp.folder);
    ASSERT_TRUE (storage.load());
    storage.addKey (demoKey);

    {
        // Whether the stop reaches the writer before its first look or while it waits for the
        // lock, it must end without writing.
        const juce::ScopedLock sl (storage.lock);
        // While this test holds the store's lock, the started writer cannot finish a write, and
        // the exit request is raised before the lock is released.
        storage.startThread();
        juce::Thread::sleep (50);
        storage.signalThreadShouldExit();
    }

    // true means the thread ended within five seconds.
    EXPECT_TRUE (storage.stopThread (5000));
    EXPECT_EQ (f.file.getSize(), 0);
}

// A directory at the library path makes load fail and leaves the store unreadable; after that,
// neither its explicit saves nor its writer thread may replace what is at the path, even once it
// becomes an ordinary file.
TEST (StorageFile, UnreadableLibraryIsNeverOverwritten)
{
    LibraryFolder f;
    ASSERT_TRUE (f.file.createDirectory());   // a folder fails to read even for root
    ASSERT_TRUE (f.file.getChildFile ("inside").replaceWithText ("user data"));

    {
        Cache::StorageFile storage (f.temp.folder);
        EXPECT_FALSE (storage.load());
        EXPECT_TRUE (storage.isUnreadable());

        // What the owner does next: seed the presets and save at once.
        storage.addKeys (makeLibrary ("Preset", 65));
        EXPECT_FALSE (storage.save());
        EXPECT_EQ (f.file.getChildFile ("inside").loadFileAsString(), "user data");

        // Whatever the file turns into later, this object never saw its content: not the writer
        // thread nor the save at the end may replace it.
        ASSERT_TRUE (f.file.deleteRecursively());
        ASSERT_TRUE (f.file.replaceWithText ("user data"));
        storage.startThread();
        juce::Thread::sleep (50);
        EXPECT_FALSE (storage.save());
    }

    // Checked after the store is destroyed, so any save during destruction is covered too.
    EXPECT_EQ (f.file.loadFileAsString(), "user data");
}

#if JUCE_WINDOWS
// Share mode 0 blocks every other open, so load fails and the later save must leave the original
// content.
TEST (StorageFile, LibraryHeldOpenByAnotherProgramIsNeverOverwritten)
{
    LibraryFolder f;
    ASSERT_TRUE (f.file.replaceWithText (fileText ({ demoKey })));

    // As a program that holds the file open and shares it with nobody.
    const auto handle = CreateFileW (f.file.getFullPathName().toWideCharPointer(), GENERIC_READ, 0,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE (handle, INVALID_HANDLE_VALUE);

    {
        Cache::StorageFile storage (f.temp.folder);
        EXPECT_FALSE (storage.load());
        storage.addKey (popKey);
        EXPECT_FALSE (storage.save());
    }

    CloseHandle (handle);
    EXPECT_EQ (f.file.loadFileAsString(), fileText ({ demoKey }));
}
#else
// Mode 0 removes read permission so load fails; root ignores permission bits, hence the skip.
TEST (StorageFile, LibraryWithoutReadPermissionIsNeverOverwritten)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root from reading";

    LibraryFolder f;
    ASSERT_TRUE (f.file.replaceWithText (fileText ({ demoKey })));
    ASSERT_EQ (::chmod (f.file.getFullPathName().toRawUTF8(), 0), 0);

    {
        Cache::StorageFile storage (f.temp.folder);
        EXPECT_FALSE (storage.load());
        storage.addKey (popKey);
        EXPECT_FALSE (storage.save());
    }

    ::chmod (f.file.getFullPathName().toRawUTF8(), 0600);
    // Read permission was restored just above so the content can be checked.
    EXPECT_EQ (f.file.loadFileAsString(), fileText ({ demoKey }));
}
#endif

// A default juce::File has an empty path; the store keeps it as its file and both load and save
// return false, and the root check confirms no library file appeared there.
TEST (StorageFile, InvalidFolderWritesNothing)
{
    Cache::StorageFile storage { juce::File() };
    storage.addKey (demoKey);

    EXPECT_EQ (storage.file, juce::File());
    EXPECT_FALSE (storage.load());
    EXPECT_FALSE (storage.save());
    EXPECT_FALSE (juce::File ("/Zelvano.arrangements").exists());
}

// One thread saves in a loop while this one adds 300 keys and, on every third, removes an earlier
// key (i = 0 removes K0 just added, i = 3 removes K1, i = 6 removes K3); the final file, read
// back, must equal the in-memory keys.
TEST (StorageFile, KeysChangeWhileAnotherThreadWrites)
{
    LibraryFolder f;
    Cache::StorageFile storage (f.temp.folder);
    ASSERT_TRUE (storage.load());
    std::atomic<bool> done { false };

    std::thread writer ([&]
    {
        while (! done)
            storage.save();
    });

    for (int i = 0; i < 300; ++i)
    {
        storage.addKey (makeKey ("K" + juce::String (i)));

        if (i % 3 == 0)
            storage.removeKey (makeKey ("K" + juce::String (i / 2)));
    }

    done = true;
    writer.join();

    ASSERT_TRUE (storage.save());
    Cache::StorageFile reread (f.temp.folder);
    ASSERT_TRUE (reread.load());
    EXPECT_EQ (reread.getKeys(), storage.getKeys());
}

// Run by KilledWriterLeavesTheOldOrTheNewFile in a child process; skipped otherwise.
TEST (StorageFileCrashChild, WritesLibrariesUntilKilled)
{
    // An unset variable means a normal test run rather than a child launched by the crash test.
    auto* folderPath = std::getenv (crashFolderVariable);

    if (folderPath == nullptr)
        GTEST_SKIP() << "runs only as the child of a crash test";

    juce::File folder (folderPath);
    Cache::StorageFile storage (folder);
    // The second library comes first, so the child's first save changes the file from the parent's
    // first library to the second; after that, saves alternate between the two.
    const auto libraries = { makeLibrary (secondSuffix, crashLibrarySize),
                             makeLibrary (firstSuffix, crashLibrarySize) };
    // The marker tells the parent that at least one full save has finished, so the kill hits an
    // overwrite of a complete library.
    auto marker = folder.getChildFile ("written-once");
    // The child gives up after 60 seconds in case the parent never kills it.
    auto giveUpAt = juce::Time::getMillisecondCounter() + 60000;

    while (juce::Time::getMillisecondCounter() < giveUpAt)
    {
        for (auto& keys : libraries)
        {
            storage.clearContent();
            storage.addKeys (keys);
            storage.save();
            marker.create();
        }
    }
}

// Over 20 rounds, the parent seeds the first library, starts this executable filtered to the child
// test, waits for the marker, waits a random 0 to 59 ms and kills the child. The file must then
// hold one whole library, never a mix or a truncated one.
TEST (StorageFile, KilledWriterLeavesTheOldOrTheNewFile)
{
    LibraryFolder f;
    const auto first = fileText (makeLibrary (firstSuffix, crashLibrarySize));
    const auto second = fileText (makeLibrary (secondSuffix, crashLibrarySize));
    ASSERT_TRUE (f.file.replaceWithText (first));

    auto marker = f.temp.folder.getChildFile ("written-once");
    auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    juce::Random random;

    zelvano::test::ScopedEnvironment environment;
    environment.set (crashFolderVariable, f.temp.folder.getFullPathName().toRawUTF8());

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        // Removing the marker makes each round wait for a save by its own child.
        marker.deleteFile();

        juce::ChildProcess child;
        // The child inherits the variable set above, which makes it write instead of skip.
        ASSERT_TRUE (child.start (juce::StringArray { self, "--gtest_filter=StorageFileCrashChild.*" }, 0));

        auto deadline = juce::Time::getMillisecondCounter() + 30000;

        // Waiting also stops if the child exits, so a broken child fails the marker check instead
        // of holding the loop until the deadline.
        while (! marker.exists() && child.isRunning() && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (1);

        EXPECT_TRUE (marker.exists());

        // A random delay spreads the kills over different points of the child's writes.
        juce::Thread::sleep (random.nextInt (60));
        child.kill();
        child.waitForProcessToFinish (10000);

        auto text = f.file.loadFileAsString();
        EXPECT_TRUE (text == first || text == second) << "a library of " << text.length() << " characters";
    }
}
