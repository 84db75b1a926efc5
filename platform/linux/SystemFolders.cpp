/*
 * Finds the per-user configuration folder from the environment and moves files into place.
 * XDG_CONFIG_HOME wins when absolute, then HOME plus .config, else an empty File that callers must
 * check for.
 */
#include "../SystemFolders.h"

#include <cstdio>

namespace Platform::Native
{
    static juce::File getAbsoluteFolderFromEnvironment (const char* name)
    {
        auto value = juce::SystemStats::getEnvironmentVariable (name, {});

        // A relative value would resolve against the working directory, so it counts as unset.
        if (value.isEmpty() || ! juce::File::isAbsolutePath (value))
            return {};

        return juce::File (value);
    }

    juce::File getUserConfigurationFolder()
    {
        auto configHome = getAbsoluteFolderFromEnvironment ("XDG_CONFIG_HOME");

        if (configHome != juce::File())
            return configHome;

        auto home = getAbsoluteFolderFromEnvironment ("HOME");

        if (home != juce::File())
            return home.getChildFile (".config");

        return {};
    }

    bool moveFileOver (const juce::File& source, const juce::File& target)
    {
        // rename() replaces an existing file in one step and refuses a folder as the target.
        return std::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
    }
}
