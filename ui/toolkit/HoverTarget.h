#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Components
{
    /** Which view the pointer's hover repaints: the view under the pointer, unless a view holding it
        draws the hover of its children. Such a view draws its hover from where the pointer is and
        takes the pointer's events through children of its own (a block through its name, a combo
        box through its label); it says so once, and the pointer over any of its children repaints
        all of it. Message thread only. */
    namespace HoverTarget
    {
        /** Says that the view draws the hover of its children. */
        void drawsHoverOfItsChildren (juce::Component& view);

        /** The view that the pointer over `under` repaints: the nearest view that draws the hover of
            its children, holds `under` and lies inside `window`, or else `under` itself. */
        juce::Component& find (juce::Component& under, const juce::Component& window);
    }
}
