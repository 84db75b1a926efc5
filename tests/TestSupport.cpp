#include "TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#if JUCE_WINDOWS
 #include <process.h>
 #include <windows.h>
#else
 #include <unistd.h>
#endif

#if JUCE_LINUX
 #include <csignal>
 #include <fcntl.h>
 #include <poll.h>
 #include <sys/prctl.h>
 #include <sys/wait.h>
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

    //==============================================================================
   #if JUCE_LINUX
    ChildThatDiesWithUs::ChildThatDiesWithUs (const juce::StringArray& arguments, int keepFd)
    {
        // All the child needs is made before the fork: in a process with threads, the child may
        // only make async-signal-safe calls until its exec.
        std::vector<std::string> strings;

        for (const auto& argument : arguments)
            strings.push_back (argument.toStdString());

        std::vector<char*> argv;

        for (auto& string : strings)
            argv.push_back (string.data());

        argv.push_back (nullptr);

        const auto parent = ::getpid();
        const auto devNull = ::open ("/dev/null", O_RDWR | O_CLOEXEC);

        pid = ::fork();

        if (pid == 0)
        {
            // Killed when the thread that started it goes: call this on a thread that lives as
            // long as the process (main's).
            ::prctl (PR_SET_PDEATHSIG, SIGKILL);

            if (::getppid() != parent)
                ::_exit (127);

            if (keepFd >= 0)
                ::fcntl (keepFd, F_SETFD, 0);

            if (devNull >= 0)
            {
                ::dup2 (devNull, STDOUT_FILENO);
                ::dup2 (devNull, STDERR_FILENO);
            }

            ::execvp (argv[0], argv.data());
            ::_exit (127);
        }

        if (devNull >= 0)
            ::close (devNull);
    }

    ChildThatDiesWithUs::~ChildThatDiesWithUs()
    {
        if (! isRunning())
            return;

        // A polite end first, so that an X server removes its lock file.
        ::kill (pid, SIGTERM);

        for (int i = 0; i < 200; ++i)
        {
            if (::waitpid (pid, nullptr, WNOHANG) != 0)
                return;

            juce::Thread::sleep (10);
        }

        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
    }

    bool ChildThatDiesWithUs::isRunning() const
    {
        // Once reaped, its number may go to another process: never signalled again.
        if (pid > 0 && ::waitpid (pid, nullptr, WNOHANG) != 0)
            pid = -1;

        return pid > 0;
    }

    std::unique_ptr<ChildThatDiesWithUs> startOwnDisplayIfAsked()
    {
        constexpr auto askedFor = "ZELVANO_TEST_OWN_DISPLAY";

        if (std::getenv (askedFor) == nullptr)
            return {};

        // Children of this process (a test re-running its binary) share this display.
        setEnvironmentVariable (askedFor, nullptr);

        const auto fail = [] (const char* why)
        {
            std::fprintf (stderr, "Cannot start a display of this test's own (Xvfb, tools/setup.sh installs it): %s\n", why);
            std::exit (1);
        };

        // Xvfb picks a free display number itself and writes it to the pipe once it takes clients.
        int numberPipe[2] {};

        if (::pipe2 (numberPipe, O_CLOEXEC) != 0)
            fail ("no pipe");

        auto server = std::make_unique<ChildThatDiesWithUs> (juce::StringArray { "Xvfb", "-displayfd", juce::String (numberPipe[1]),
                                                                                   "-screen", "0", "1280x1024x24",
                                                                                   "-nolisten", "tcp", "-noreset" },
                                                              numberPipe[1]);
        ::close (numberPipe[1]);

        std::string number;
        const auto end = juce::Time::getMillisecondCounter() + 60000;

        while (number.empty() || number.back() != '\n')
        {
            pollfd readable { numberPipe[0], POLLIN, 0 };
            const auto left = (int) (end - juce::Time::getMillisecondCounter());
            char c = 0;

            if (left <= 0 || ::poll (&readable, 1, left) <= 0 || ::read (numberPipe[0], &c, 1) != 1)
                break;

            number += c;
        }

        ::close (numberPipe[0]);

        if (number.empty() || number.back() != '\n' || ! server->isRunning())
            fail ("Xvfb did not start");

        number.pop_back();
        setEnvironmentVariable ("DISPLAY", (":" + number).c_str());
        return server;
    }
   #else
    ChildThatDiesWithUs::ChildThatDiesWithUs (const juce::StringArray&, int) {}
    ChildThatDiesWithUs::~ChildThatDiesWithUs() = default;
    bool ChildThatDiesWithUs::isRunning() const { return false; }

    // Under wine the window tests run one at a time, each under a display that tools/test-windows.sh gives.
    std::unique_ptr<ChildThatDiesWithUs> startOwnDisplayIfAsked()
    {
        return {};
    }
   #endif
}
