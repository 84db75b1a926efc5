// The framework's X11 declarations: its display connection and its loaded X library.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <platform/NativeWindow.h>
#include <platform/linux/WindowTree.h>
#include <platform/linux/XErrorTrap.h>

namespace Platform
{
    namespace
    {
        ::Display* getDisplay()
        {
            auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
            return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
        }

        /** Whether a window is the given one or lies inside it; false when the tree cannot be read. */
        bool isInside (::Display* display, ::Window window, ::Window other)
        {
            return isWithinWindow (display, other, [window] (::Window w) { return w == window; });
        }
    }

    bool isWindowOnScreen (void* nativeWindow)
    {
        auto* display = getDisplay();

        if (display == nullptr || nativeWindow == nullptr)
            return true;

        auto* x = juce::X11Symbols::getInstance();
        ::XWindowAttributes attributes {};
        bool known = false;
        {
            const juce::XWindowSystemUtilities::ScopedXLock xLock;
            XErrorTrap trap (display);

            // Viewable: mapped, and so is every window that holds it; an iconified one is not.
            known = x->xGetWindowAttributes (display, (::Window) nativeWindow, &attributes) != 0 && ! trap.failed();
        }

        if (! known)
            return false;   // gone

        return attributes.map_state == IsViewable && attributes.width > 0 && attributes.height > 0;
    }

    std::optional<std::uintptr_t> getKeyboardOwnerElsewhere (void* nativeWindow)
    {
        auto* display = getDisplay();

        if (display == nullptr || nativeWindow == nullptr)
            return {};

        const juce::XWindowSystemUtilities::ScopedXLock xLock;
        XErrorTrap trap (display);

        auto* x = juce::X11Symbols::getInstance();
        ::Window focus = 0;
        int revertTo = 0;
        x->xGetInputFocus (display, &focus, &revertTo);

        // Nobody's (none, the window under the pointer, the root): nothing to hand back to.
        if (focus == None || focus == PointerRoot || focus == x->xDefaultRootWindow (display)
            || isInside (display, (::Window) nativeWindow, focus))
            return {};

        return (std::uintptr_t) focus;
    }

    void giveKeyboardBack (void* nativeWindow, std::uintptr_t owner)
    {
        auto* display = getDisplay();

        if (display == nullptr || nativeWindow == nullptr)
            return;

        auto* x = juce::X11Symbols::getInstance();
        const juce::XWindowSystemUtilities::ScopedXLock xLock;
        XErrorTrap trap (display);

        ::Window focus = 0;
        int revertTo = 0;
        x->xGetInputFocus (display, &focus, &revertTo);

        // An owner that has gone meanwhile answers with an error, which the trap takes.
        if (isInside (display, (::Window) nativeWindow, focus))
            x->xSetInputFocus (display, (::Window) owner, RevertToParent, CurrentTime);
    }
}
