#include "TestSupport.h"

#include <cstdlib>

namespace zelvano::test
{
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
