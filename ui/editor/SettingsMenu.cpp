#include "TopBar.h"

#include <ui/toolkit/Menus.h>

namespace Components
{
    juce::PopupMenu TopBar::buildSettingsMenu()
    {
        return {};
    }

    void TopBar::showSettingsMenu()
    {
        showMenu (buildSettingsMenu(), *this, *state);
    }

    void TopBar::askClearCache()
    {
        juce::ignoreUnused (confirmationWindow, aboutWindow);
    }
}
