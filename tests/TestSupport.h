#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zelvano::test
{
    /** Points the configuration and home folders of this process at a fresh temporary folder,
        which is removed with the returned object. Children of the process share it. */
    struct ScopedTemporaryFolder;
    std::unique_ptr<ScopedTemporaryFolder> redirectUserFoldersToTemporary();

    /** Delivers every message posted to the message thread so far (the test thread is that thread). */
    void dispatchPendingMessages();

    /** Delivers messages until the condition holds or a second has passed (menus close on timers). */
    template <typename Condition>
    bool runMessagesUntil (Condition&& condition)
    {
        const auto end = juce::Time::getMillisecondCounter() + 1000;

        while (! condition() && juce::Time::getMillisecondCounter() < end)
        {
            dispatchPendingMessages();
            juce::Thread::sleep (5);
        }

        return condition();
    }

    /** A temporary folder that is removed with the object. */
    struct ScopedTemporaryFolder
    {
        ScopedTemporaryFolder();
        ~ScopedTemporaryFolder();

        juce::File folder;
    };

    /** Sets (value not null) or removes an environment variable of this process and its children. */
    void setEnvironmentVariable (const std::string& name, const char* value);

    /** Sets or removes environment variables for one test and puts the old values back. */
    class ScopedEnvironment
    {
    public:
        ~ScopedEnvironment();
        void set (const std::string& name, const char* value);

    private:
        std::map<std::string, std::optional<std::string>> saved;
    };

    /** The variable that, in builds with test hooks, replaces the system's configuration folder
        (platform/SystemFolders.h); a relative path stands for a failed lookup. */
    constexpr auto configurationFolderVariable = "ZELVANO_TEST_CONFIG_FOLDER";
}
