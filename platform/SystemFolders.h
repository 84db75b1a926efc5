#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace Platform
{
    /** The folder where per-user configuration lives: on Windows the roaming application-data
        folder, on Linux $XDG_CONFIG_HOME when it is set and absolute, else $HOME/.config. Returns an
        invalid juce::File when no absolute folder can be found, so that nothing is ever written
        relative to the working directory or the root.

        Builds with test hooks take the folder from $ZELVANO_TEST_CONFIG_FOLDER when it is not empty
        (a value that is not an absolute path then stands for a failed lookup), so that tests never
        touch the user's own files.
    */
    juce::File getUserConfigurationFolder();

    /** Replaces a file with new content through a hidden temporary file in the same folder.

        The target is only replaced when writeContent returned true and every byte reached the
        temporary file; otherwise the target is left exactly as it was and the temporary file is
        removed. The replacement itself is one rename, so the target holds either its old or its
        new content at every moment, also when the process dies. Creates the target's folder when
        it is missing.
    */
    bool replaceFileThroughTemporary (const juce::File& target,
                                      const std::function<bool (juce::OutputStream&)>& writeContent,
                                      size_t bufferSize = 16384);

    /** The calls above that each system makes its own way (platform/linux, platform/windows). */
    namespace Native
    {
        /** The system's own answer for getUserConfigurationFolder, without the test hook. */
        juce::File getUserConfigurationFolder();

        /** Renames source over target in one step, replacing a file there; false, with both left
            as they were, when that cannot be done (target is a folder or held open by a program
            that forbids it, ...). */
        bool moveFileOver (const juce::File& source, const juce::File& target);
    }
}
