#include "../SystemFolders.h"

namespace Platform
{
    static juce::File getAbsoluteFolderFromEnvironment (const char* name)
    {
        auto value = juce::SystemStats::getEnvironmentVariable (name, {});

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

    bool replaceFileThroughTemporary (const juce::File& target,
                                      const std::function<bool (juce::OutputStream&)>& writeContent,
                                      size_t bufferSize)
    {
        if (target == juce::File() || writeContent == nullptr)
            return false;

        if (! target.getParentDirectory().createDirectory().wasOk())
            return false;

        juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
        int64_t bytesWritten = 0;

        {
            juce::FileOutputStream stream (temporary.getFile(), bufferSize);

            if (! stream.openedOk())
                return false;

            if (! writeContent (stream))
                return false;

            // flush() swallows a short write of its buffer, so the size is checked below as well.
            stream.flush();

            if (stream.getStatus().failed())
                return false;

            bytesWritten = stream.getPosition();
        }

        if (temporary.getFile().getSize() != bytesWritten)
            return false;

        return temporary.overwriteTargetFileWithTemporary();
    }
}
