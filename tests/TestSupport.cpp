#include "TestSupport.h"

#include <cstdlib>

#if JUCE_WINDOWS
 #include <process.h>
 #include <windows.h>
#else
 #include <unistd.h>
#endif

namespace juce
{
    // The message loop's own step; JUCE keeps its declaration private.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace zelvano::test
{
    // ctest runs the tests of one binary as parallel processes: the process id keeps their
    // temporary folders apart, where a bare name would let two of them pick the same one.
    static juce::String uniqueName (const juce::String& prefix)
    {
       #if JUCE_WINDOWS
        return prefix + "-" + juce::String ((int) ::_getpid());
       #else
        return prefix + "-" + juce::String ((int) ::getpid());
       #endif
    }

    void dispatchPendingMessages()
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }

    void setEnvironmentVariable (const std::string& name, const char* value)
    {
       #if JUCE_WINDOWS
        // The C library's copy, which getenv reads, and the system's, which children inherit.
        ::_putenv_s (name.c_str(), value != nullptr ? value : "");
        ::SetEnvironmentVariableA (name.c_str(), value);
       #else
        if (value != nullptr)
            ::setenv (name.c_str(), value, 1);
        else
            ::unsetenv (name.c_str());
       #endif
    }

    ScopedEnvironment::~ScopedEnvironment()
    {
        for (auto& [name, value] : saved)
            setEnvironmentVariable (name, value.has_value() ? value->c_str() : nullptr);
    }

    void ScopedEnvironment::set (const std::string& name, const char* value)
    {
        if (saved.count (name) == 0)
        {
            auto* old = std::getenv (name.c_str());
            saved[name] = old != nullptr ? std::optional<std::string> (old) : std::nullopt;
        }

        setEnvironmentVariable (name, value);
    }

    std::unique_ptr<ScopedTemporaryFolder> redirectUserFoldersToTemporary()
    {
        // A test that re-runs its own binary as a child (and may kill it) lends the child its folders.
        constexpr auto inheritedMarker = "ZELVANO_TEST_HOME";

        if (std::getenv (inheritedMarker) != nullptr)
            return {};

        auto home = std::make_unique<ScopedTemporaryFolder>();
        const auto& base = home->folder;
        const auto config = base.getChildFile ("config");
        config.createDirectory();
        base.getChildFile ("home").createDirectory();

        // The system's own folders where it has them, and the test hook for the one that cannot be
        // moved (the roaming application-data folder of Windows).
        setEnvironmentVariable ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8());
        setEnvironmentVariable ("HOME", base.getChildFile ("home").getFullPathName().toRawUTF8());
        setEnvironmentVariable (configurationFolderVariable, config.getFullPathName().toRawUTF8());
        setEnvironmentVariable (inheritedMarker, base.getFullPathName().toRawUTF8());
        return home;
    }

    ScopedTemporaryFolder::ScopedTemporaryFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile (uniqueName ("zelvano-test"), {}, false))
    {
        folder.createDirectory();
    }

    ScopedTemporaryFolder::~ScopedTemporaryFolder()
    {
        folder.deleteRecursively();
    }
}
