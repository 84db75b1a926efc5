#include "../SystemFolders.h"

#include <windows.h>
#include <shlobj.h>

namespace Platform::Native
{
    juce::File getUserConfigurationFolder()
    {
        // The roaming folder, as the shell names it; it is not created here when it is missing.
        WCHAR path[MAX_PATH + 1] = {};

        if (! SHGetSpecialFolderPathW (nullptr, path, CSIDL_APPDATA, FALSE))
            return {};

        const juce::String folder (path);

        if (folder.isEmpty() || ! juce::File::isAbsolutePath (folder))
            return {};

        return juce::File (folder);
    }

    bool moveFileOver (const juce::File& source, const juce::File& target)
    {
        // One rename that replaces the target, flushed before it returns. It fails, leaving the
        // target as it was, when another program holds the target open without sharing deletion.
        return MoveFileExW (source.getFullPathName().toWideCharPointer(),
                            target.getFullPathName().toWideCharPointer(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    }
}
