#pragma once

// The framework's X11 declarations: its loaded X library.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace Platform
{
    /** The first 32-bit item of a window's property of the given type, or nothing. */
    inline std::optional<unsigned long> readProperty (::Display* display, ::Window window, ::Atom property, ::Atom type)
    {
        auto* x = juce::X11Symbols::getInstance();

        ::Atom actualType = None;
        int actualFormat = 0;
        unsigned long numItems = 0, bytesAfter = 0;
        unsigned char* data = nullptr;

        const auto status = x->xGetWindowProperty (display, window, property, 0, 1, False, type,
                                                   &actualType, &actualFormat, &numItems, &bytesAfter, &data);

        std::optional<unsigned long> result;

        if (status == Success && data != nullptr && actualType == type && actualFormat == 32 && numItems >= 1)
            result = *reinterpret_cast<const unsigned long*> (data);   // format 32 arrives as longs

        if (data != nullptr)
            x->xFree (data);

        return result;
    }

    /** Whether a window, or one of the windows it lies in up to the root, is one that `matches`
        accepts; false when the tree cannot be read (a window gone meanwhile: run it under an
        XErrorTrap). None and PointerRoot are no windows. */
    template <typename Matches>
    bool isWithinWindow (::Display* display, ::Window window, Matches&& matches)
    {
        auto* x = juce::X11Symbols::getInstance();

        for (auto current = window; current > PointerRoot;)
        {
            if (matches (current))
                return true;

            ::Window root = 0, parent = 0;
            ::Window* children = nullptr;
            unsigned int numChildren = 0;

            if (x->xQueryTree (display, current, &root, &parent, &children, &numChildren) == 0)
                return false;

            if (children != nullptr)
                x->xFree (children);

            if (current == root)
                return false;

            current = parent;
        }

        return false;
    }
}
