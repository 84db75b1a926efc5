// The framework's X11 declarations: its display connection and its loaded X library.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <platform/ForegroundWindow.h>
#include <platform/linux/WindowTree.h>
#include <platform/linux/XErrorTrap.h>

#include <optional>

#include <unistd.h>

namespace Platform
{
    namespace
    {
        /** The process id that the window in front carries; nothing when there is no window in
            front, it names none or cannot be read. */
        std::optional<unsigned long> foregroundProcess()
        {
            auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

            if (windowSystem == nullptr)
                return {};

            auto* display = windowSystem->getDisplay();

            if (display == nullptr)
                return {};

            auto* x = juce::X11Symbols::getInstance();
            const juce::XWindowSystemUtilities::ScopedXLock xLock;

            const auto activeWindowAtom = x->xInternAtom (display, "_NET_ACTIVE_WINDOW", True);
            const auto pidAtom = x->xInternAtom (display, "_NET_WM_PID", True);

            if (activeWindowAtom == None || pidAtom == None)
                return {};

            // The window in front belongs to another client, which may close it between two
            // requests of ours.
            std::optional<unsigned long> pid;
            {
                XErrorTrap trap (display);
                const auto active = readProperty (display, x->xDefaultRootWindow (display), activeWindowAtom, XA_WINDOW);

                if (active.has_value() && *active != 0)
                    pid = readProperty (display, (::Window) *active, pidAtom, XA_CARDINAL);
            }

            if (! pid.has_value() || *pid == 0)
                return {};

            return pid;
        }
    }

    bool isForegroundWindowOfAnotherProcess()
    {
        const auto pid = foregroundProcess();
        return pid.has_value() && (::pid_t) *pid != ::getpid();
    }

    bool isForegroundWindowOfThisProcess()
    {
        const auto pid = foregroundProcess();
        return pid.has_value() && (::pid_t) *pid == ::getpid();
    }
}
