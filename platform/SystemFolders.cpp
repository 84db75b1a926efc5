#include "SystemFolders.h"

namespace Platform
{
    juce::File getUserConfigurationFolder()
    {
       #if ZELVANO_TEST_HOOKS
        const auto path = juce::SystemStats::getEnvironmentVariable ("ZELVANO_TEST_CONFIG_FOLDER", {});

        if (path.isNotEmpty())
            return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
       #endif

        return Native::getUserConfigurationFolder();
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

        // Not TemporaryFile's own overwrite: it deletes the target before it moves the new file in,
        // and a crash between the two would lose the file. The temporary file goes with its object.
        return Native::moveFileOver (temporary.getFile(), target);
    }
}
