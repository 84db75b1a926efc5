#include "TestSupport.h"

#include <cstdlib>
#include <unistd.h>

namespace juce
{
    // The Linux message loop's own step; JUCE keeps its declaration private.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace zelvano::test
{
    // ctest runs the tests of one binary as parallel processes: the process id keeps their
    // temporary folders apart, where a bare name would let two of them pick the same one.
    static juce::String uniqueName (const juce::String& prefix)
    {
        return prefix + "-" + juce::String ((int) ::getpid());
    }

    void dispatchPendingMessages()
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }

    std::unique_ptr<ScopedTemporaryFolder> redirectUserFoldersToTemporary()
    {
        // A test that re-runs its own binary as a child (and may kill it) lends the child its folders.
        constexpr auto inheritedMarker = "ZELVANO_TEST_HOME";

        if (std::getenv (inheritedMarker) != nullptr)
            return {};

        auto home = std::make_unique<ScopedTemporaryFolder>();
        const auto& base = home->folder;
        base.getChildFile ("config").createDirectory();
        base.getChildFile ("home").createDirectory();

        ::setenv ("XDG_CONFIG_HOME", base.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
        ::setenv ("HOME", base.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
        ::setenv (inheritedMarker, base.getFullPathName().toRawUTF8(), 1);
        return home;
    }

    ScopedTemporaryFolder::ScopedTemporaryFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile (uniqueName ("zelvano-test"), {}, false))
    {
        folder.createDirectory();
    }

    ScopedTemporaryFolder::~ScopedTemporaryFolder()
    {
        folder.deleteRecursively();
    }
}
