/*
 * Installs a process-wide X error handler while a trap lives, then restores the one it replaced.
 * The static onError shares the display, the seen flag and the previous handler with the trap: it
 * drops errors from the trapped display and passes any other to the replaced handler.
 */
#include "XErrorTrap.h"

namespace Platform
{
    XErrorTrap::XErrorTrap (::Display* displayToTrap)
        : display (displayToTrap)
    {
        trappedDisplay = display;
        errorSeen = false;
        previousHandler = juce::X11Symbols::getInstance()->xSetErrorHandler (onError);
    }

    XErrorTrap::~XErrorTrap()
    {
        // Synced first, so that the errors of our requests arrive while the trap is in place.
        auto* x = juce::X11Symbols::getInstance();
        x->xSync (display, False);
        x->xSetErrorHandler (previousHandler);
        trappedDisplay = nullptr;
    }

    bool XErrorTrap::failed()
    {
        // Syncing makes the server report errors for requests already sent, so the flag covers
        // them.
        juce::X11Symbols::getInstance()->xSync (display, False);
        return errorSeen;
    }

    int XErrorTrap::onError (::Display* errorDisplay, ::XErrorEvent* event)
    {
        if (errorDisplay == trappedDisplay)
        {
            errorSeen = true;
            return 0;
        }

        const auto previous = previousHandler.load();
        return previous != nullptr ? previous (errorDisplay, event) : 0;
    }
}
