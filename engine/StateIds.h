#pragma once

#include <juce_core/juce_core.h>

/** Node and property names of the plug-in state tree, shared by the process-wide and instance state. */
namespace StateIds
{
    inline const juce::Identifier state ("ZelvanoState");
    inline const juce::Identifier global ("Global");
    inline const juce::Identifier local ("Local");

    inline const juce::Identifier key ("key");
    inline const juce::Identifier theme ("theme");
    inline const juce::Identifier sendMidi ("sendMidi");

    inline const juce::Identifier hue ("Hue");
    inline const juce::Identifier beatResolution ("BeatResolution");
    inline const juce::Identifier collapsed ("Collapsed");
    inline const juce::Identifier numBlocks ("NumBlocks");
    inline const juce::Identifier bigMuteMask ("BigMuteMask");
    inline const juce::Identifier midiTrack ("MidiTrack");
}
