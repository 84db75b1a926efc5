#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <vector>

/** The orange of theme entry 8 and the first colour of colour-coded blocks. */
inline const juce::Colour accentColour { 0xffaf4a0bu };

/** One entry of a theme: the colour as defined (base) and the colour the views paint with. */
struct ThemeColour
{
    bool dynamic = false;       // follows the instance's hue
    juce::Colour colour;        // painted; equals base unless dynamic and tinted
    juce::Colour base;

    /** A child node of the given type holding the base colour's components and the dynamic flag. */
    juce::ValueTree toValueTree (const juce::Identifier& type) const;

    /** Sets base and colour from a node; missing properties read as 0 or false. */
    void fromValueTree (const juce::ValueTree&);
};

/** A named list of 30 colour entries, addressed by role index. A value: owners copy and assign it. */
struct Theme
{
    static constexpr int numColours = 30;

    Theme();
    virtual ~Theme() = default;

    Theme (const Theme&) = default;
    Theme& operator= (const Theme&) = default;

    /** Repaints every dynamic entry from its base, turned by a fraction of the colour circle. */
    void applyHue (float hue);

    /** The node "theme": one child "Color<i>" per entry. The name is not stored. */
    juce::ValueTree toValueTree() const;

    /** A theme with an empty name built from a node "theme"; any other node gives fresh entries. */
    static Theme fromValueTree (const juce::ValueTree&);

    juce::String name;
    std::vector<ThemeColour> colours;
};

namespace Themes
{
    struct Normal : public Theme
    {
        Normal();
    };

    /** Normal with other faces for buttons, combo boxes and bars (entries 11 to 20). */
    struct Modern : public Normal
    {
        Modern();
    };
}
