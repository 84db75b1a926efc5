#include "TestSupport.h"

#include <cstdlib>

namespace juce
{
    // The Linux message loop's own step; JUCE keeps its declaration private.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace zelvano::test
{
    void dispatchPendingMessages()
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }

    void redirectUserFoldersToTemporary()
    {
        auto base = juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getNonexistentChildFile ("zelvano-test-home", {}, false);
        base.getChildFile ("config").createDirectory();
        base.getChildFile ("home").createDirectory();

        ::setenv ("XDG_CONFIG_HOME", base.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
        ::setenv ("HOME", base.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
    }

    ScopedTemporaryFolder::ScopedTemporaryFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("zelvano-test", {}, false))
    {
        folder.createDirectory();
    }

    ScopedTemporaryFolder::~ScopedTemporaryFolder()
    {
        folder.deleteRecursively();
    }
}
