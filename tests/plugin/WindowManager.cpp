#include "WindowManager.h"

#if JUCE_LINUX
 #include <X11/Xlib.h>

#include <memory>

namespace
{
    // Any ICCCM window manager owns the selection WM_S<screen>.
    bool isWindowManagerRunning()
    {
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return false;

        const auto selection = "WM_S" + juce::String (DefaultScreen (display));
        const auto owner = XGetSelectionOwner (display, XInternAtom (display, selection.toRawUTF8(), False));
        XCloseDisplay (display);
        return owner != None;
    }

    struct StartedWindowManager
    {
        juce::ChildProcess process;

        ~StartedWindowManager()
        {
            if (process.isRunning())
                process.kill();
        }
    };
}

bool WindowManager::ensureRunning (juce::String& whyNot)
{
    static std::unique_ptr<StartedWindowManager> started;

    if (isWindowManagerRunning())
        return true;

    started = std::make_unique<StartedWindowManager>();

    // No session manager, and its own configuration folder (the temporary home of the tests).
    if (! started->process.start (juce::StringArray { "openbox", "--sm-disable" }, 0))
    {
        whyNot = "openbox could not be started (tools/setup.sh installs it)";
        return false;
    }

    const auto end = juce::Time::getMillisecondCounter() + 10000;

    while (juce::Time::getMillisecondCounter() < end)
    {
        if (isWindowManagerRunning())
            return true;

        if (! started->process.isRunning())
            break;

        juce::Thread::sleep (20);
    }

    whyNot = "openbox did not take the display";
    return false;
}

#else

bool WindowManager::ensureRunning (juce::String&)
{
    return true;
}

#endif
