// GoogleTest before the X headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

// The framework's X11 declarations, for its loaded X library.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX
#include <dlfcn.h>

namespace
{
    int ignoreXError (::Display*, ::XErrorEvent*)
    {
        return 0;
    }

    /** Gives the window tests the X library as a host has it.

        A plug-in leaves X errors to its host, and hosts survive them. Without a window manager (a
        bare virtual display) the framework's windows name atoms that do not exist, and Xlib's own
        handler would end the test process: this one ignores them, as a host does.

        The framework loads the X library itself and unloads it when it shuts down; in a host the
        library stays loaded. Kept loaded here too, so that what the library still holds at exit
        is not reported as leaked by LeakSanitizer. */
    struct XLibraryAsInAHost : public ::testing::Environment
    {
        void SetUp() override
        {
            if (juce::XWindowSystem::getInstance()->getDisplay() == nullptr)
                return;

            dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NODELETE);
            juce::X11Symbols::getInstance()->xSetErrorHandler (ignoreXError);
        }
    };

    [[maybe_unused]] auto* const xLibrary = ::testing::AddGlobalTestEnvironment (new XLibraryAsInAHost);
}
#endif
