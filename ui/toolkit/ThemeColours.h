#pragma once

#include <engine/LocalState.h>

/** The painted colour of a role of the instance's theme copy, read now, so that a theme switch or a
    hue change shows at the next repaint. An unknown role gives transparent black. Message thread. */
juce::Colour themeColour (const Local::State& state, int role);

/** A theme colour with its alpha byte replaced (not multiplied). */
juce::Colour themeColour (const Local::State& state, int role, juce::uint8 alpha);

/** The painted colour of a role of a theme already fetched, for drawing code that reads many roles. */
juce::Colour themeColour (const Theme& theme, int role);
