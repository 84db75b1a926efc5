#pragma once

// The framework's X11 declarations: its loaded X library.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace Platform
{
    /** X errors go to one handler for the whole process, and a host's may end the process on the
        first one (GTK's does, so Ardour's). Our requests on windows that another client may destroy
        at any moment run under this trap: errors on its display are noted and dropped, errors of
        other connections go on to the handler that was there, and that handler is put back as soon
        as the requests have been answered. Message thread; one trap at a time. */
    class XErrorTrap
    {
    public:
        explicit XErrorTrap (::Display* displayToTrap);
        ~XErrorTrap();

        /** Whether a request made so far under this trap failed. */
        bool failed();

    private:
        static int onError (::Display*, ::XErrorEvent*);

        ::Display* const display;

        // Xlib may call the handler on any thread that has a connection.
        static inline std::atomic<::Display*> trappedDisplay { nullptr };
        static inline std::atomic<bool> errorSeen { false };
        static inline std::atomic<::XErrorHandler> previousHandler { nullptr };

        JUCE_DECLARE_NON_COPYABLE (XErrorTrap)
    };
}
