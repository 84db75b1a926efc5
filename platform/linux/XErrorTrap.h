#pragma once

// The framework's X11 declarations: its loaded X library.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

namespace Platform
{
    /** X errors go to one handler for the whole process, and a host's may end the process on the
        first one (GTK's does, so Ardour's). Our requests on windows that another client may destroy
        at any moment run under this trap, the framework's own (patched in): while it is in scope,
        the errors of its display are noted and dropped on the display itself, so that a host's
        thread swapping the process's handler meanwhile changes nothing. */
    using XErrorTrap = juce::XWindowSystemUtilities::ScopedErrorTrap;
}
