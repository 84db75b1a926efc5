// The framework's X11 declarations: its display connection and its loaded X library.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <platform/NativeWindow.h>

namespace Platform
{
    namespace
    {
        int ignoreXError (::Display*, ::XErrorEvent*)
        {
            return 0;
        }

        /** Our X calls on windows that another client may destroy at any moment. A GTK host (Ardour)
            ends on any X error it does not expect, so for their duration errors are ignored, and
            the host's handler is back as soon as they have been answered. */
        class XErrorTrap
        {
        public:
            explicit XErrorTrap (::Display* d)
                : display (d),
                  previous (juce::X11Symbols::getInstance()->xSetErrorHandler (ignoreXError))
            {
            }

            ~XErrorTrap()
            {
                auto* x = juce::X11Symbols::getInstance();
                x->xSync (display, False);
                x->xSetErrorHandler (previous);
            }

        private:
            ::Display* display;
            ::XErrorHandler previous;

            JUCE_DECLARE_NON_COPYABLE (XErrorTrap)
        };

        ::Display* getDisplay()
        {
            auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
            return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
        }

        /** Whether a window is the given one or lies inside it; false when the tree cannot be read. */
        bool isInside (::Display* display, ::Window window, ::Window other)
        {
            auto* x = juce::X11Symbols::getInstance();

            // PointerRoot and None are no windows.
            for (auto current = other; current > PointerRoot;)
            {
                if (current == window)
                    return true;

                ::Window root = 0, parent = 0;
                ::Window* children = nullptr;
                unsigned int numChildren = 0;

                if (x->xQueryTree (display, current, &root, &parent, &children, &numChildren) == 0)
                    return false;

                if (children != nullptr)
                    x->xFree (children);

                if (parent == root)
                    return parent == window;

                current = parent;
            }

            return false;
        }
    }

    bool isWindowShown (void* nativeWindow)
    {
        auto* display = getDisplay();

        if (display == nullptr || nativeWindow == nullptr)
            return true;

        const juce::XWindowSystemUtilities::ScopedXLock xLock;
        const XErrorTrap trap (display);

        // Viewable: mapped, and so is every window that holds it.
        ::XWindowAttributes attributes {};

        if (juce::X11Symbols::getInstance()->xGetWindowAttributes (display, (::Window) nativeWindow, &attributes) == 0)
            return false;   // gone

        return attributes.map_state == IsViewable;
    }

    std::optional<std::uintptr_t> getKeyboardOwnerElsewhere (void* nativeWindow)
    {
        auto* display = getDisplay();

        if (display == nullptr || nativeWindow == nullptr)
            return {};

        const juce::XWindowSystemUtilities::ScopedXLock xLock;
        const XErrorTrap trap (display);

        ::Window focus = 0;
        int revertTo = 0;
        juce::X11Symbols::getInstance()->xGetInputFocus (display, &focus, &revertTo);

        if (isInside (display, (::Window) nativeWindow, focus))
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
        const XErrorTrap trap (display);

        ::Window focus = 0;
        int revertTo = 0;
        x->xGetInputFocus (display, &focus, &revertTo);

        // An owner that has gone meanwhile answers with an error, which the trap takes.
        if (isInside (display, (::Window) nativeWindow, focus))
            x->xSetInputFocus (display, (::Window) owner, RevertToParent, CurrentTime);
    }
}
