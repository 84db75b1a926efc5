#include <platform/PopupWatch.h>

namespace Platform
{
    // On Windows the framework's menus take the keyboard and close when the user goes elsewhere;
    // the drop-down lists read the mouse buttons and the window in front themselves.
    struct PopupWatch::Pimpl {};

    PopupWatch::PopupWatch (void*) {}
    PopupWatch::~PopupWatch() = default;

    bool PopupWatch::wasPressedOutside()    { return false; }
    bool PopupWatch::hasLostKeyboard()      { return false; }
}
