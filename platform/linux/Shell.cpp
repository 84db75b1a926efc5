#include <platform/Shell.h>
#include <platform/linux/MessageThreadDeletion.h>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace Platform
{
    namespace
    {
        /** Programs started for the user (the browser opener, the file browser opener) that may still
            run: each is waited for once it ends, so that none is left behind as a zombie. Message thread. */
        class Children : private juce::Timer
        {
        public:
            ~Children() override    { stopTimer(); }

            void add (std::unique_ptr<juce::ChildProcess> child)
            {
                running.push_back (std::move (child));
                startTimer (1000);
            }

            /** Off the message thread, as the launcher goes: a look already taken does nothing. */
            void leave()
            {
                left = true;
                stopTimer();
            }

        private:
            void timerCallback() override
            {
                if (left)
                    return;

                // isRunning collects the exit status of a child that ended.
                running.erase (std::remove_if (running.begin(), running.end(),
                                               [] (const auto& child) { return ! child->isRunning(); }),
                               running.end());

                if (running.empty())
                    stopTimer();
            }

            std::vector<std::unique_ptr<juce::ChildProcess>> running;
            std::atomic<bool> left { false };   // written by the thread that deletes the launcher
        };

        /** Released with the framework's singletons, on whichever thread lets the last instance go:
            the children's timer goes on the message thread (platform/linux/MessageThreadDeletion.h). */
        class Launcher : private juce::DeletedAtShutdown
        {
        public:
            ~Launcher() override
            {
                children->leave();
                deleteOnMessageThread (std::move (children));
                clearSingletonInstance();
            }

            /** Starts a program from an argument list, never through a shell. */
            bool start (const juce::StringArray& arguments)
            {
                auto child = std::make_unique<juce::ChildProcess>();

                if (! child->start (arguments, 0))
                    return false;

                children->add (std::move (child));
                return true;
            }

            JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (Launcher)

        private:
            std::unique_ptr<Children> children = std::make_unique<Children>();
        };

        JUCE_IMPLEMENT_SINGLETON (Launcher)

        bool isOpenableWebAddress (const juce::String& address)
        {
            if (! (address.startsWithIgnoreCase ("http://") || address.startsWithIgnoreCase ("https://")))
                return false;

            // One plain argument: no spaces or control characters that a program could read otherwise.
            for (auto c : address)
                if (c <= ' ' || c == 0x7f)
                    return false;

            return address.fromFirstOccurrenceOf ("://", false, false).isNotEmpty();
        }

        juce::File readDesktopFromXdgUserDirs()
        {
            juce::ChildProcess child;

            if (! child.start (juce::StringArray { "xdg-user-dir", "DESKTOP" }, juce::ChildProcess::wantStdOut))
                return {};

            const auto output = child.readAllProcessOutput().trim();

            if (! juce::File::isAbsolutePath (output))
                return {};

            return juce::File (output);
        }
    }

    juce::File getDesktopFolder()
    {
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        const auto fromXdg = readDesktopFromXdgUserDirs();

        // xdg-user-dir answers the home folder itself when no desktop is configured.
        if (fromXdg.isDirectory() && fromXdg != home)
            return fromXdg;

        const auto desktop = home.getChildFile ("Desktop");

        if (juce::File::isAbsolutePath (home.getFullPathName()) && desktop.isDirectory())
            return desktop;

        return {};
    }

    bool openWebPage (const juce::String& address)
    {
        if (! isOpenableWebAddress (address))
            return false;

        return Launcher::getInstance()->start ({ "xdg-open", address });
    }

    bool revealFile (const juce::File& file)
    {
        if (! file.exists())
            return false;

        const auto folder = file.isDirectory() ? file : file.getParentDirectory();
        return Launcher::getInstance()->start ({ "xdg-open", folder.getFullPathName() });
    }
}
