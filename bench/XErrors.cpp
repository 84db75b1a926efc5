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
    }

    /** A bare virtual display without a window manager refuses some of the framework's window
        properties; a host ignores such errors, and so does a benchmark that opens a window. */
    void ignoreXErrors()
    {
        if (juce::XWindowSystem::getInstance()->getDisplay() != nullptr)
            juce::X11Symbols::getInstance()->xSetErrorHandler (ignoreXError);
    }
   #else
    void ignoreXErrors() {}
   #endif
}
