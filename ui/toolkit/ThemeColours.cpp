/*
 * Looks roles up in a theme's colour list; the other overloads fetch the instance's theme first.
 */
#include "ThemeColours.h"

juce::Colour themeColour (const Theme& theme, int role)
{
    // Negative roles and roles at or past the list's size end here.
    if (! juce::isPositiveAndBelow (role, (int) theme.colours.size()))
        return juce::Colours::transparentBlack;

    return theme.colours[(size_t) role].colour;
}

juce::Colour themeColour (const Local::State& state, int role)
{
    return themeColour (state.getTheme(), role);
}

juce::Colour themeColour (const Local::State& state, int role, juce::uint8 alpha)
{
    return themeColour (state, role).withAlpha (alpha);
}
