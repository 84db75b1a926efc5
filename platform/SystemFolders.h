#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace Platform
{
    /** The folder where per-user configuration lives: $XDG_CONFIG_HOME when it is set and absolute,
        else $HOME/.config. Returns an invalid juce::File when no absolute base can be found, so that
        nothing is ever written relative to the working directory.
    */
    juce::File getUserConfigurationFolder();

    /** Replaces a file with new content through a hidden temporary file in the same folder.

        The target is only replaced when writeContent returned true and every byte reached the
        temporary file; otherwise the target is left exactly as it was and the temporary file is
        removed. Creates the target's folder when it is missing.
    */
    bool replaceFileThroughTemporary (const juce::File& target,
                                      const std::function<bool (juce::OutputStream&)>& writeContent,
                                      size_t bufferSize = 16384);
}
