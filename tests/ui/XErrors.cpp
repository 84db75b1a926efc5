// GoogleTest before the X headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

// The framework's X11 declarations, for its loaded X library.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX
namespace
{
    int ignoreXError (::Display*, ::XErrorEvent*)
    {
        return 0;
    }

    /** A plug-in leaves X errors to its host, and hosts survive them. Without a window manager
        (a bare virtual display) the framework's windows name atoms that do not exist, and Xlib's
        own handler would end the test process: this one ignores them, as a host does. */
    struct XErrorsAsInAHost : public ::testing::Environment
    {
        void SetUp() override
        {
            if (juce::XWindowSystem::getInstance()->getDisplay() != nullptr)
                juce::X11Symbols::getInstance()->xSetErrorHandler (ignoreXError);
        }
    };

    [[maybe_unused]] auto* const xErrors = ::testing::AddGlobalTestEnvironment (new XErrorsAsInAHost);
}
#endif
