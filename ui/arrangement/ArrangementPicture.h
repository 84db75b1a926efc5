#pragma once

#include <engine/LocalState.h>

#include <juce_graphics/juce_graphics.h>

namespace Components
{
    /** The arrangement as a picture of 2140 x 280 pixels: the blocks over a sky, every part unmuted,
        the lengths in the length boxes, one block colour, hue 0.

        Drawn privately from the given block layout and a copy of the instance's theme: a render never
        changes the instance's mutes, hue or chord track, the current arrangement or the audio, and it
        looks the same at every UI scale. Message thread (fonts and the cached sky). */
    class ArrangementPicture
    {
    public:
        static constexpr int width = 2140;
        static constexpr int height = 280;

        /** The undecorated picture of a layout, in the genre's part names. */
        static juce::Image render (const Local::State&, const Arrangement::Snapshot&, int genre);

        /** The undecorated picture of the current arrangement. */
        static juce::Image renderCurrent (const Local::State&);

        /** Logo, the left text at the top left and "- name -" at the top centre, in theme colour 3. */
        static void decorate (juce::Image&, const Local::State&, const juce::String& leftText, const juce::String& name);
    };
}
