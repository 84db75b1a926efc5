#pragma once

#include <juce_graphics/juce_graphics.h>

/** The window's three typefaces, made from the Roboto font files compiled into the library once
    while the framework runs, and shared by every window. Message thread. */
juce::Typeface::Ptr robotoRegular();
juce::Typeface::Ptr robotoLight();
juce::Typeface::Ptr robotoBold();

/** A font of one of the typefaces at a height in pixels (units times the UI scale). */
juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height);
