#pragma once

#include <juce_graphics/juce_graphics.h>

/** The window's vector icons in unit coordinates (about -1..1, y downwards), made once per process.
    Users scale them, for example by 0.22 × a button's height, and move them to where they go. */
namespace Icons
{
    /** (r cos a, -r sin a) in single precision: angles run counter-clockwise on screen. */
    juce::Point<float> polarPoint (float angle, float radius);

    /** Closed triangle pointing left: the end handle of a sounding window. */
    const juce::Path& handleLeft();

    /** Closed triangle pointing right: the begin handle of a sounding window. */
    const juce::Path& handleRight();

    /** Open V with its tip at (0, 0.85). */
    const juce::Path& chevronDown();

    /** chevronDown turned a quarter; tip at (-0.85, 0). */
    const juce::Path& chevronLeft();

    /** chevronDown turned three quarters; tip at (0.85, 0). */
    const juce::Path& chevronRight();

    /** chevronDown closed into a triangle, for filling. */
    const juce::Path& arrowDown();

    /** The line (-1, 0) to (1, 0). */
    const juce::Path& minusSign();

    /** minusSign and the line (0, -1) to (0, 1). */
    const juce::Path& plusSign();
}

/** Words of the popup menus' shortcut hints; menus append " Click". */
extern const juce::String ctrlHint;
extern const juce::String altHint;
