// The framework's X11 declarations, for its loaded X library; kept apart from the benchmarks, whose
// names the X headers' macros would break.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

namespace bench
{
   #if JUCE_LINUX
    namespace
    {
        int ignoreXError (::Display*, ::XErrorEvent*)    { return 0; }

        ::Display* getDisplay()    { return juce::XWindowSystem::getInstance()->getDisplay(); }
    }

    /** A bare virtual display without a window manager refuses some of the framework's window
        properties; a host ignores such errors, and so does a benchmark that opens a window. */
    void ignoreXErrors()
    {
        if (getDisplay() != nullptr)
            juce::X11Symbols::getInstance()->xSetErrorHandler (ignoreXError);
    }

    /** A window as a Linux host lends one to a plug-in's editor, shown; nullptr without a display. */
    void* createHostWindow (int width, int height)
    {
        auto* display = getDisplay();

        if (display == nullptr)
            return nullptr;

        auto& x = *juce::X11Symbols::getInstance();
        const auto window = x.xCreateWindow (display, x.xDefaultRootWindow (display), 0, 0, (unsigned int) width, (unsigned int) height,
                                             0, CopyFromParent, InputOutput, nullptr, 0, nullptr);
        x.xMapWindow (display, window);
        x.xSync (display, False);
        return (void*) (juce::pointer_sized_uint) window;
    }

    /** Shows or hides the host's window, as a host does instead of closing the editor. */
    void showHostWindow (void* window, bool show)
    {
        if (auto* display = getDisplay(); display != nullptr && window != nullptr)
        {
            auto& x = *juce::X11Symbols::getInstance();
            const auto w = (::Window) (juce::pointer_sized_uint) window;
            show ? x.xMapWindow (display, w) : x.xUnmapWindow (display, w);
            x.xSync (display, False);
        }
    }

    /** Puts the real pointer at a point of a window, as where a person's hand left it. */
    void warpPointer (void* window, int x, int y)
    {
        if (auto* display = getDisplay(); display != nullptr && window != nullptr)
        {
            auto& xlib = *juce::X11Symbols::getInstance();
            xlib.xWarpPointer (display, 0, (::Window) (juce::pointer_sized_uint) window, 0, 0, 0, 0, x, y);
            xlib.xSync (display, False);
        }
    }

    void destroyHostWindow (void* window)
    {
        if (auto* display = getDisplay(); display != nullptr && window != nullptr)
        {
            juce::X11Symbols::getInstance()->xDestroyWindow (display, (::Window) (juce::pointer_sized_uint) window);
            juce::X11Symbols::getInstance()->xSync (display, False);
        }
    }
   #else
    void ignoreXErrors() {}
    void* createHostWindow (int, int)      { return nullptr; }
    void showHostWindow (void*, bool)      {}
    void warpPointer (void*, int, int)     {}
    void destroyHostWindow (void*)         {}
   #endif
}
