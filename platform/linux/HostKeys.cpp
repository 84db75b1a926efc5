// The framework's X11 declarations: its display connection and its loaded X library.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <platform/HostKeys.h>
#include <platform/linux/XErrorTrap.h>

namespace Platform
{
    void letKeysPassToHost (void* nativeWindow, bool pass)
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

        if (display == nullptr || nativeWindow == nullptr)
            return;

        auto* x = juce::X11Symbols::getInstance();
        const auto window = (::Window) nativeWindow;
        const juce::XWindowSystemUtilities::ScopedXLock xLock;
        XErrorTrap trap (display);

        // What the framework asks for of this window, less or plus the keys; a window that went
        // meanwhile answers with an error, which the trap takes.
        ::XWindowAttributes attributes {};

        if (x->xGetWindowAttributes (display, window, &attributes) == 0 || trap.failed())
            return;

        constexpr long keys = KeyPressMask | KeyReleaseMask;
        const auto mask = pass ? (attributes.your_event_mask & ~keys) : (attributes.your_event_mask | keys);

        if (mask != attributes.your_event_mask)
            x->xSelectInput (display, window, mask);
    }
}
