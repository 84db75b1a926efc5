#include <juce_core/juce_core.h>

#if JUCE_LINUX
 #include <dlfcn.h>

namespace
{
    /** The framework loads the X libraries itself and unloads them when the process ends; what they
        still hold then (display and input-method records) would become unreachable and the leak
        checker would report the framework's windows as leaking. One more reference, never dropped,
        keeps them loaded to the end, as in a host that links them. */
    struct PinnedXLibraries
    {
        PinnedXLibraries()
        {
            for (auto* name : { "libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXinerama.so.1",
                                "libXrandr.so.2", "libXrender.so.1" })
                ::dlopen (name, RTLD_LAZY | RTLD_GLOBAL | RTLD_NODELETE);
        }
    };

    const PinnedXLibraries pinnedXLibraries;
}
#endif
