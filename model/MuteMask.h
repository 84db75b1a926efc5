#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** A part's mute range: a muted flag for the whole part and a sounding window [begin, end) in bars,
    stored with the part length it was drawn for. Plain data; the owner decides who may touch it. */
struct MuteMask
{
    bool muted = false;
    double begin = 0.0;
    double end = 0.0;
    double length = 0.0;

    /** Re-anchors one edge from oldLength to newLength, keeping its distance from the nearer end. */
    static void fitPosition (double& position, double oldLength, double newLength) noexcept;

    /** A copy with begin and end re-anchored from length to newLength, and length = newLength. */
    MuteMask fittedTo (double newLength) const noexcept;

    /** A range that sounds over a whole part of the given length. */
    static MuteMask spanning (double partLength) noexcept { return { false, 0.0, partLength, partLength }; }

    juce::ValueTree toValueTree (const juce::Identifier& type) const;
    void fromValueTree (const juce::ValueTree& node);

    bool operator== (const MuteMask& other) const noexcept
    {
        return muted == other.muted && begin == other.begin && end == other.end && length == other.length;
    }

    bool operator!= (const MuteMask& other) const noexcept { return ! operator== (other); }
};
