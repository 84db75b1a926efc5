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

    /** Delivers messages until the condition holds or the time is up (a second by default: menus
        close on timers). A test waiting for a state it needs gives it generousWaitMs. */
    template <typename Condition>
    bool runMessagesUntil (Condition&& condition, juce::uint32 timeoutMs = 1000)
    {
        const auto end = juce::Time::getMillisecondCounter() + timeoutMs;

        while (! condition() && juce::Time::getMillisecondCounter() < end)
        {
            dispatchPendingMessages();
            juce::Thread::sleep (5);
        }

        return condition();
    }

    /** What a window may take to react on a loaded machine: only a failing test waits this long.
        A sanitizer slows this process, not the X server or the window manager it waits on, several
        times over. */
   #if defined (__SANITIZE_THREAD__) || defined (__SANITIZE_ADDRESS__)
    constexpr juce::uint32 generousWaitMs = 60000;
   #else
    constexpr juce::uint32 generousWaitMs = 20000;
   #endif

    /** A program started by this process that ends with it, however this process ends (a crash, a
        kill on ctest's time limit): the system kills it when its parent thread goes, and the object
        ends it when it goes. Linux only; elsewhere it starts nothing. */
    class ChildThatDiesWithUs
    {
    public:
        /** Starts the program (found on PATH); keepFd stays open in it. isRunning tells whether it started. */
        explicit ChildThatDiesWithUs (const juce::StringArray& arguments, int keepFd = -1);
        ~ChildThatDiesWithUs();

        bool isRunning() const;

        /** Its process id while it runs; -1 once it has ended or when it never started. */
        int getProcessId() const    { return isRunning() ? pid : -1; }

    private:
        mutable int pid = -1;

        JUCE_DECLARE_NON_COPYABLE (ChildThatDiesWithUs)
    };

    /** A virtual X display of this process's own, started when the environment asks for one
        (ctest sets ZELVANO_TEST_OWN_DISPLAY for the window tests): DISPLAY points at it for this
        process and its children. The X focus, the pointer, the clipboard and the window manager
        are then this test's alone, however many tests run at once. nullptr when not asked; a
        display that cannot start ends the process with a message. Call it first in main, before
        any thread or X connection exists. */
    std::unique_ptr<ChildThatDiesWithUs> startOwnDisplayIfAsked();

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
