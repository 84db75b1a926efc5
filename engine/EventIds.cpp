/*
 * Defines the identifiers declared in EventIds.h as namespace-scope constants, each built once
 * from its text during static initialisation of the library. A juce::Identifier compares by its
 * pooled string, so the text here is what subscribers and firers must agree on: a mistyped name
 * quietly yields a different channel rather than an error.
 */
#include "EventIds.h"

namespace EventIds
{
    const juce::Identifier arrangement  { "Arrangement" };
    const juce::Identifier resize       { "Resize" };
    const juce::Identifier collapse     { "Collapse" };
    const juce::Identifier expand       { "Expand" };
    const juce::Identifier goToHome     { "GoToHome" };
    const juce::Identifier goToImport   { "GoToImport" };
    const juce::Identifier goToExport   { "GoToExport" };
    const juce::Identifier goToMidi     { "GoToMidi" };
    const juce::Identifier goToAbout    { "GoToAbout" };
    const juce::Identifier midiWindow   { "MidiWindow" };

    const juce::Identifier collapsed    { "Collapsed" };
    const juce::Identifier muteCurtain  { "MuteCurtain" };
    const juce::Identifier beatRes      { "BeatRes" };
    const juce::Identifier reloadBlocks { "reloadBlocks" };

    // Spelled out rather than built from blockTypeCodeNames: that table lives in another
    // translation unit and may not be constructed yet while these are.
    const std::array<juce::Identifier, BlockType::count> reloadBlockType {
        juce::Identifier ("reloadVerse"),     juce::Identifier ("reloadChorus"),
        juce::Identifier ("reloadBreak"),     juce::Identifier ("reloadBridge"),
        juce::Identifier ("reloadPreChorus"), juce::Identifier ("reloadIntro"),
        juce::Identifier ("reloadOutro"),     juce::Identifier ("reloadAir")
    };
}
