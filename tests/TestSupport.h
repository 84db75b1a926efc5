#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace zelvano::test
{
    /** Points the configuration and home folders of this process at a fresh temporary folder,
        which is removed with the returned object. */
    struct ScopedTemporaryFolder;
    std::unique_ptr<ScopedTemporaryFolder> redirectUserFoldersToTemporary();

    /** Delivers every message posted to the message thread so far (the test thread is that thread). */
    void dispatchPendingMessages();

    /** A temporary folder that is removed with the object. */
    struct ScopedTemporaryFolder
    {
        ScopedTemporaryFolder();
        ~ScopedTemporaryFolder();

        juce::File folder;
    };
}
