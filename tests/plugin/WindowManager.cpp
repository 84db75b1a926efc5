#include "WindowManager.h"

#include <TestSupport.h>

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
}

bool WindowManager::ensureRunning (juce::String& whyNot)
{
    // Ended with the process however it ends: one left behind by a test killed on its time limit
    // would frame the windows of every later test on that display.
    static std::unique_ptr<zelvano::test::ChildThatDiesWithUs> started;

    if (isWindowManagerRunning())
        return true;

    // No session manager, and its own configuration folder (the temporary home of the tests).
    started = std::make_unique<zelvano::test::ChildThatDiesWithUs> (juce::StringArray { "openbox", "--sm-disable" });

    if (! started->isRunning())
    {
        whyNot = "openbox could not be started (tools/setup.sh installs it)";
        return false;
    }

    const auto end = juce::Time::getMillisecondCounter() + 10000;

    while (juce::Time::getMillisecondCounter() < end)
    {
        if (isWindowManagerRunning())
            return true;

        if (! started->isRunning())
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
