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

    void redirectUserFoldersToTemporary()
    {
        auto base = juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getNonexistentChildFile (uniqueName ("zelvano-test-home"), {}, false);
        base.getChildFile ("config").createDirectory();
        base.getChildFile ("home").createDirectory();

        ::setenv ("XDG_CONFIG_HOME", base.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
        ::setenv ("HOME", base.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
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
