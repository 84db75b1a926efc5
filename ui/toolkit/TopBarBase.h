#pragma once

#include "Button.h"
#include "ZVComponent.h"

namespace Components
{
    /** What the four bars of the top bar share: one look for their tab buttons and the preparation
        of their text fields. A bar lists it first among its bases and ZVComponent second. Message thread. */
    class TopBarBase
    {
    public:
        /** Gives the button the framed tab look with the text (faces 13, 14 and 15 by state), makes
            it visible and adds it to the bar. The bar must outlive the button. */
        static void addTabButton (ZVComponent& bar, Button& button, const juce::String& text);

        /** Makes the field's background and outlines transparent, justifies it centred-left, makes it
            visible and adds it to the bar; its font, colour and text come from styleTextField. */
        static void addTextField (ZVComponent& bar, juce::TextEditor& field);

    protected:
        TopBarBase() = default;
        ~TopBarBase() = default;
    };
}
