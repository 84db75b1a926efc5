#pragma once

#include <juce_core/juce_core.h>

namespace zelvano::test
{
    /** Points the configuration and home folders of this process at a fresh temporary folder. */
    void redirectUserFoldersToTemporary();

    /** A temporary folder that is removed with the object. */
    struct ScopedTemporaryFolder
    {
        ScopedTemporaryFolder();
        ~ScopedTemporaryFolder();

        juce::File folder;
    };
}
