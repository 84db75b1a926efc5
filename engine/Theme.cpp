/*
 * Stores a theme as numColours entries, each with a base colour, the colour in use and a dynamic
 * flag. applyHue retints only dynamic entries, always starting from base. A theme becomes one
 * "theme" value tree node with one child per entry, named "Color" plus its index. fromValueTree
 * reads it back and clamps every component. The Normal and Modern presets fill their entries
 * through setEntry before copying the combo-box entries, so the copies see the filled palette.
 */
#include "Theme.h"

#include <model/InputText.h>

#include <cmath>

namespace
{
    const juce::Identifier themeType { "theme" };
    const juce::Identifier redProperty { "r" };
    const juce::Identifier greenProperty { "g" };
    const juce::Identifier blueProperty { "b" };
    const juce::Identifier alphaProperty { "a" };
    const juce::Identifier dynamicProperty { "dynamic" };

    juce::Identifier getColourType (int index)
    {
        // Index 7 gives the child name "Color7"; toValueTree and fromValueTree both rely on this
        // naming.
        return "Color" + juce::String (index);
    }

    void setEntry (Theme& theme, int index, juce::uint32 argb, bool dynamic = false)
    {
        auto& entry = theme.colours[(size_t) index];
        entry.dynamic = dynamic;
        entry.base = juce::Colour (argb);
        // colour is reset to base, dropping any hue applied earlier.
        entry.colour = entry.base;
    }

    // The combo boxes take the faces of other entries of the same palette.
    void copyComboBoxEntries (Theme& theme)
    {
        // Entries 18 to 20 are copied whole, dynamic flag included, so this must run after the
        // palette is set.
        theme.colours[18] = theme.colours[17];
        theme.colours[19] = theme.colours[13];
        theme.colours[20] = theme.colours[14];
    }
}

juce::ValueTree ThemeColour::toValueTree (const juce::Identifier& type) const
{
    juce::ValueTree node (type);
    node.setProperty (redProperty, base.getFloatRed(), nullptr);
    node.setProperty (greenProperty, base.getFloatGreen(), nullptr);
    node.setProperty (blueProperty, base.getFloatBlue(), nullptr);
    node.setProperty (alphaProperty, base.getFloatAlpha(), nullptr);
    node.setProperty (dynamicProperty, dynamic, nullptr);
    return node;
}

void ThemeColour::fromValueTree (const juce::ValueTree& node)
{
    // The components come from a restored project: read through the checked conversions, and kept
    // finite, since fromFloatRGBA does not clamp NaN.
    auto component = [&node] (const juce::Identifier& property)
    {
        const auto value = InputText::readDouble (node.getProperty (property), 0.0);
        // For example, 1.7 becomes 1.0, -0.2 becomes 0.0, and NaN or infinity becomes 0.0.
        return std::isfinite (value) ? (float) juce::jlimit (0.0, 1.0, value) : 0.0f;
    };

    base = juce::Colour::fromFloatRGBA (component (redProperty), component (greenProperty),
                                        component (blueProperty), component (alphaProperty));
    colour = base;
    dynamic = InputText::readBool (node.getProperty (dynamicProperty), false);
}

//==============================================================================
Theme::Theme()
    : colours ((size_t) numColours)
{
}

void Theme::applyHue (float hue)
{
    for (auto& entry : colours)
    {
        if (! entry.dynamic)
            continue;

        // Always from the base, so tints do not accumulate.
        float h = 0.0f, s = 0.0f, b = 0.0f;
        entry.base.getHSB (h, s, b);
        // The offset is added to the base's hue; saturation, brightness and alpha stay the base's.
        entry.colour = juce::Colour (h + hue, s, b, entry.base.getAlpha());
    }
}

juce::ValueTree Theme::toValueTree() const
{
    juce::ValueTree node (themeType);

    for (int i = 0; i < numColours; ++i)
        node.appendChild (colours[(size_t) i].toValueTree (getColourType (i)), nullptr);

    return node;
}

Theme Theme::fromValueTree (const juce::ValueTree& node)
{
    Theme theme;

    // A node of any other type gives the theme as Theme() leaves it.
    if (! node.hasType (themeType))
        return theme;

    for (int i = 0; i < numColours; ++i)
        theme.colours[(size_t) i].fromValueTree (node.getChildWithName (getColourType (i)));

    return theme;
}

//==============================================================================
namespace Themes
{
    Normal::Normal()
    {
        name = "Normal";

        const juce::uint32 palette[numColours] = {
            0xff152330, 0xff152330, 0xb2152330, 0xffffffff, 0xff000000,
            0x40000000, 0xffffffff, 0xffffd91c, accentColour.getARGB(), 0xff152330,
            0xffffd91c, 0xffffffff, 0xffffffff, 0xff40576f, 0xff152330,
            0xff101a24, 0xffff0000, 0xffffffff, 0,          0,
            0,          0xffffd91c, 0xffffd91c, 0xffffffff, 0xff000000,
            0xffffd91c, 0xff009bf5, 0xffff1e1e, 0xff009bf5, 0xfff51414
        };

        for (int i = 0; i < numColours; ++i)
            setEntry (*this, i, palette[i], i == 8);

        copyComboBoxEntries (*this);
    }

    Modern::Modern()
    {
        name = "Modern";

        const juce::uint32 faces[] = { 0xffffffff, 0xff40576f, 0xff152330, 0xff101a24, 0xff0a1218, 0xffff0000, 0xff40576f };

        // Only entries 11 to 17 are set here, none of them dynamic; the rest keep what Theme()
        // gave them.
        for (int i = 0; i < (int) std::size (faces); ++i)
            setEntry (*this, 11 + i, faces[i]);

        copyComboBoxEntries (*this);
    }
}
