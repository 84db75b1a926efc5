#pragma once

#include "../model/Vocabulary.h"

#include <juce_core/juce_core.h>

#include <array>

/** The identifiers of the named events, made once when the library is loaded. */
namespace EventIds
{
    // Process-wide map.
    extern const juce::Identifier arrangement;
    extern const juce::Identifier resize;
    extern const juce::Identifier collapse;
    extern const juce::Identifier expand;
    extern const juce::Identifier goToHome;
    extern const juce::Identifier goToImport;
    extern const juce::Identifier goToExport;
    extern const juce::Identifier goToMidi;
    extern const juce::Identifier goToAbout;
    extern const juce::Identifier midiWindow;

    // Per-instance maps.
    extern const juce::Identifier collapsed;
    extern const juce::Identifier muteCurtain;
    extern const juce::Identifier beatRes;
    extern const juce::Identifier reloadBlocks;

    /** "reload" followed by the block type's code name, indexed by BlockType. */
    extern const std::array<juce::Identifier, BlockType::count> reloadBlockType;
}
