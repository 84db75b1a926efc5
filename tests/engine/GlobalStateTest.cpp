#include "StateFixture.h"

#include <model/DefaultArrangements.h>

#include <atomic>
#include <thread>

using GlobalStateTest = StateTest;

TEST_F (GlobalStateTest, FirstRunInAnEmptyHomeSeedsTheLibraryAndStartsWithDefault)
{
    {
        Local::State instance;
        const auto& global = *instance.global;

        EXPECT_TRUE (getSettingsFile().existsAsFile());
        EXPECT_EQ (readLibraryLines().size(), 65);  // written at once, not at the end
        EXPECT_EQ (global.storedArrangements.size(), 65u);

        EXPECT_EQ (global.arrangement.getName(), "Default");
        EXPECT_EQ (global.arrangement.getGenre(), 0);
        EXPECT_TRUE (global.arrangement.getComment().isEmpty());
        EXPECT_EQ (global.arrangement.getSnapshot().blocks.size(), 13u);
        EXPECT_EQ (global.arrangement.getSnapshot().getTotalBars(), 104);
        EXPECT_FALSE (global.arrangement.isModified());
        EXPECT_EQ (global.getTheme().name, "Normal");
        EXPECT_FALSE (global.sendMidi.load());
    }

    EXPECT_EQ (readLibraryLines().size(), 65);
}

TEST_F (GlobalStateTest, NormalisationNumbersEveryBaseNameFromOne)
{
    struct Case
    {
        juce::StringArray stored;
        juce::StringArray expected;
    };

    const Case cases[] = {
        { { "X", "X (1)", "X (3)" },           { "X", "X (1)", "X (2)" } },
        { { "Y (~)" },                         { "Y" } },
        { { "Y", "Y (1)", "Y (~)" },           { "Y", "Y (1)", "Y (2)" } },
        // The counter starts again for each base name: no gap after another group.
        { { "A", "A (1)", "B", "B (7)" },      { "A", "A (1)", "B", "B (1)" } },
        { { "C (~)", "D", "D (5)" },           { "C", "D", "D (1)" } },
    };

    for (const auto& c : cases)
    {
        juce::StringArray keys;

        for (int i = 0; i < c.stored.size(); ++i)
            keys.add (keyNamed (c.stored[i], i % BlockType::count));

        writeLibrary (keys);

        Local::State instance;
        EXPECT_EQ (namesOf (instance.global->storedArrangements), c.expected) << c.stored.joinIntoString (", ");
    }
}

TEST_F (GlobalStateTest, LibraryShowsADuplicatedKeyOnceAndSkipsInvalidLines)
{
    const auto key = keyNamed ("Twice");
    writeLibrary ({ key, "not a key$", key, keyNamed ("Other") });

    Local::State instance;
    EXPECT_EQ (namesOf (instance.global->storedArrangements), juce::StringArray ({ "Other", "Twice" }));
}

TEST_F (GlobalStateTest, SetShareKeyRefusesBadKeysAndKeepsTheArrangement)
{
    Local::State instance;
    auto& global = *instance.global;
    const auto before = global.arrangement.encodeShareKey (Arrangement::ownComment);

    for (const auto* bad : { "", "nonsense", "Demo_Song$Zelvano$", "Demo_Song$Other$2kaj46PJDREXHdr$", "x$Zelvano$1$" })
    {
        EXPECT_NE (global.setShareKey (bad), 0) << bad;
        EXPECT_EQ (global.arrangement.encodeShareKey (Arrangement::ownComment), before) << bad;
    }

    EXPECT_EQ (global.setShareKey ("Demo_Song$Zelvano$2kaj46PJDREXHdr$"), 0);
    EXPECT_EQ (global.arrangement.getName(), "Demo Song");
    EXPECT_EQ (global.getGenre(), 2);
}

TEST_F (GlobalStateTest, InstancesShareOneStateThatReadsAndWritesTheFilesOnce)
{
    auto first = std::make_unique<Local::State>();

    // A change on disk while the state lives is not read again by a second instance.
    writeLibrary ({ keyNamed ("Outsider") });
    auto second = std::make_unique<Local::State>();

    EXPECT_EQ (first->global, second->global);
    EXPECT_EQ (second->global->storedArrangements.size(), 65u);

    first->insertBlock (BlockType::Air, 0);
    EXPECT_EQ (second->global->arrangement.getSnapshot().blocks.front(), BlockType::Air);

    first.reset();
    EXPECT_EQ (second->global->storedArrangements.size(), 65u);

    second.reset();
    EXPECT_EQ (readLibraryLines().size(), 65);  // the last one out writes what it holds

    writeLibrary ({ keyNamed ("Fresh") });
    Local::State third;
    EXPECT_EQ (namesOf (third.global->storedArrangements), juce::StringArray ({ "Fresh" }));
}

TEST_F (GlobalStateTest, AnUnreadableLibraryIsNeverOverwritten)
{
    // A folder where the file should be cannot be read, even by root.
    getLibraryFile().createDirectory();
    const auto marker = getLibraryFile().getChildFile ("user data");
    marker.replaceWithText ("keep me");

    {
        Local::State instance;
        instance.saveStoredArrangement (ShareKey (keyNamed ("Mine")));
    }

    EXPECT_TRUE (getLibraryFile().isDirectory());
    EXPECT_EQ (marker.loadFileAsString(), "keep me");
}

TEST_F (GlobalStateTest, StateIsRebuiltOnlyAfterThePreviousOneIsGone)
{
    // Instances come and go on two threads; each must find a whole state, never one being destroyed.
    // The other thread leaves work in flight, whose drains the message thread delivers meanwhile,
    // before or after the state they came from is gone.
    auto churn = [] (bool onMessageThread)
    {
        for (int i = 0; i < 20; ++i)
        {
            Local::State instance;
            EXPECT_EQ (instance.global->storedArrangements.size(), 65u);

            if (onMessageThread)
                zelvano::test::dispatchPendingMessages();
            else
                instance.global->jobs.submit (std::make_unique<JJS::Job>());
        }
    };

    std::thread other (churn, false);
    churn (true);
    other.join();
    zelvano::test::dispatchPendingMessages();

    EXPECT_EQ (readLibraryLines().size(), 65);
}

#if ZELVANO_TEST_HOOKS
namespace
{
    /** Holds the job system's next drain on the message thread, after the drain was taken from
        the queue and before it runs, until the test lets it go. */
    struct HeldDrain
    {
        static void hold()
        {
            if (armed.exchange (false))
            {
                held.signal();
                released.wait (20000);
            }
        }

        static inline std::atomic<bool> armed { false };
        static inline juce::WaitableEvent held { false }, released { false };
    };
}

TEST_F (GlobalStateTest, ADrainTakenBeforeTheLastInstanceGoesOnAnotherThreadFindsNothingFreed)
{
    // Hosts may delete the last instance on their own thread while the plug-in's message thread
    // has already taken the job system's drain and is about to run it.
    JJS::JobSystem::beforeDrain = HeldDrain::hold;

    for (int round = 0; round < 3; ++round)
    {
        std::atomic<bool> done { false };
        HeldDrain::armed = true;

        std::thread host ([&done]
        {
            auto first = std::make_unique<Local::State>();
            auto second = std::make_unique<Local::State>();

            // Work in flight, so that a drain is due.
            first->global->jobs.submit (std::make_unique<JJS::Job>());
            EXPECT_TRUE (HeldDrain::held.wait (20000));

            first.reset();
            second.reset();
            HeldDrain::released.signal();
            done = true;
        });

        while (! done)
        {
            zelvano::test::dispatchPendingMessages();
            juce::Thread::sleep (1);
        }

        host.join();
        zelvano::test::dispatchPendingMessages();

        // The next state is whole, whichever thread makes it.
        Local::State next;
        EXPECT_EQ (next.global->storedArrangements.size(), 65u);
    }

    JJS::JobSystem::beforeDrain = nullptr;
}
#endif

TEST_F (GlobalStateTest, WithoutAProductFolderTheLibraryLivesInMemoryAndNothingIsWritten)
{
    const auto workingFolder = home.folder.getChildFile ("working");
    ASSERT_TRUE (workingFolder.createDirectory());
    const auto plainFile = home.folder.getChildFile ("plain");
    ASSERT_TRUE (plainFile.replaceWithText ("x"));

    const auto previousWorkingFolder = juce::File::getCurrentWorkingDirectory();
    workingFolder.setAsCurrentWorkingDirectory();

    // Not found (no absolute base), and found but not to be made (its base is a plain file).
    const auto underPlainFile = plainFile.getFullPathName();
    const char* const bases[] = { "relative", underPlainFile.toRawUTF8() };

    for (auto* base : bases)
    {
        SCOPED_TRACE (base);
        environment.set (zelvano::test::configurationFolderVariable, base);

        {
            Local::State instance;
            auto& global = *instance.global;

            EXPECT_EQ (global.storedArrangements.size(), 65u);
            EXPECT_EQ (global.arrangement.getName(), "Default");

            instance.setUiScale (1.25f);
            EXPECT_FLOAT_EQ (instance.getUiScale(), 1.25f);
        }

        // The children of an invalid folder lie in the root of the file system.
        for (auto name : { "Zelvano", "Zelvano.settings", "Zelvano.arrangements" })
            EXPECT_FALSE (juce::File().getChildFile (name).exists()) << name;

        EXPECT_EQ (workingFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
        EXPECT_EQ (home.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2);
        EXPECT_EQ (plainFile.loadFileAsString(), "x");
    }

    previousWorkingFolder.setAsCurrentWorkingDirectory();
}

TEST_F (GlobalStateTest, ClearCacheDeletesBothFilesAndSeedsTheFactoryLibraryAgain)
{
    writeLibrary ({ keyNamed ("Mine") });
    Local::State instance;
    auto& global = *instance.global;
    global.settings.setGuiSync (false);
    ASSERT_TRUE (global.settings.save());

    global.clearCache();

    EXPECT_FALSE (getSettingsFile().exists());
    EXPECT_TRUE (global.settings.getGuiSync());
    EXPECT_EQ (global.storedArrangements.size(), 65u);
    EXPECT_EQ (readLibraryLines().size(), 65);
    EXPECT_FALSE (readLibraryLines().joinIntoString ("\n").contains (keyNamed ("Mine")));
}

TEST_F (GlobalStateTest, ClearCacheNeverRemovesAFolderOfUserDataInTheLibrarysPlace)
{
    getLibraryFile().createDirectory();
    const auto marker = getLibraryFile().getChildFile ("user data");
    marker.replaceWithText ("keep me");

    {
        Local::State instance;
        instance.global->clearCache();
        EXPECT_EQ (instance.global->storedArrangements.size(), 65u);
    }

    EXPECT_EQ (marker.loadFileAsString(), "keep me");

    // An empty folder there is no user data: it goes, and the library is written in its place.
    ASSERT_TRUE (marker.deleteFile());

    {
        Local::State instance;
        instance.global->clearCache();
    }

    EXPECT_TRUE (getLibraryFile().existsAsFile());
    EXPECT_EQ (readLibraryLines().size(), 65);
}
