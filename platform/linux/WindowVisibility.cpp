// The framework's X11 declarations: its display connection and its loaded X library.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <platform/WindowVisibility.h>

namespace Platform
{
    namespace
    {
        int trappedErrors = 0;

        int trapError (::Display*, ::XErrorEvent*)
        {
            ++trappedErrors;
            return 0;
        }
    }

    bool isWindowOnScreen (void* nativeHandle)
    {
        const auto window = (::Window) (juce::pointer_sized_uint) nativeHandle;
        auto* system = juce::XWindowSystem::getInstanceWithoutCreating();

        if (window == 0 || system == nullptr || system->getDisplay() == nullptr)
            return true;

        auto* x = juce::X11Symbols::getInstance();
        auto* display = system->getDisplay();

        // The host may destroy the window it lent us before it closes the editor: a stray error must
        // not reach a handler that ends the host. IsViewable needs the window and all its ancestors
        // mapped, so a host that hides its own window is seen here, and so is an iconified one.
        ::XWindowAttributes attributes {};
        bool known = false;
        {
            juce::XWindowSystemUtilities::ScopedXLock xLock;
            trappedErrors = 0;
            const auto previous = x->xSetErrorHandler (trapError);
            known = x->xGetWindowAttributes (display, window, &attributes) != 0;
            x->xSetErrorHandler (previous);
            known = known && trappedErrors == 0;
        }

        // Waiting for the answer reads the events that came meanwhile into Xlib's queue, where the
        // run loop, which waits on the connection, would not see them until the next event.
        if (x->xEventsQueued (display, QueuedAlready) > 0)
        {
            juce::MessageManager::callAsync ([fd = x->xConnectionNumber (display)]
            {
                juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
            });
        }

        if (! known)
            return true;

        return attributes.map_state == IsViewable && attributes.width > 0 && attributes.height > 0;
    }
}
