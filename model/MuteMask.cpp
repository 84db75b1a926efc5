/*
 * Re-anchors a part's mute window when the part changes length, and stores the mask as properties
 * of a ValueTree node. fittedTo runs fitPosition on both edges against the length the mask was
 * drawn for, and the property names below are shared by toValueTree and fromValueTree.
 */
#include "MuteMask.h"

#include "InputText.h"

namespace
{
    const juce::Identifier mutedId  { "muted" };
    const juce::Identifier beginId  { "begin" };
    const juce::Identifier endId    { "end" };
    const juce::Identifier lengthId { "length" };
}

void MuteMask::fitPosition (double& position, double oldLength, double newLength) noexcept
{
    position = position < 0.0 ? 0.0 : juce::jmin (position, oldLength);

    // An edge in the first half keeps its distance from the start, even beyond a shorter part.
    if (position < oldLength / 2.0)
        return;

    // An edge past the middle keeps its distance from the end. With old length 8 and new length 4,
    // an edge at 6 moves to 4 - 2 = 2, and an edge exactly at the middle, 4, goes to the new
    // middle, 2.
    auto fitted = position > oldLength / 2.0 ? newLength - (oldLength - position)
                                             : newLength / 2.0;

    position = juce::jlimit (0.0, juce::jmax (0.0, newLength), fitted);
}

MuteMask MuteMask::fittedTo (double newLength) const noexcept
{
    auto copy = *this;
    // Both edges are fitted against the old length, so length is overwritten only after them.
    fitPosition (copy.begin, length, newLength);
    fitPosition (copy.end, length, newLength);
    copy.length = newLength;
    return copy;
}

juce::ValueTree MuteMask::toValueTree (const juce::Identifier& type) const
{
    juce::ValueTree node (type);
    node.setProperty (mutedId, muted, nullptr);
    node.setProperty (beginId, begin, nullptr);
    node.setProperty (endId, end, nullptr);
    node.setProperty (lengthId, length, nullptr);
    return node;
}

void MuteMask::fromValueTree (const juce::ValueTree& node)
{
    // Each reader is given the value a fresh mask holds as its fallback.
    muted  = InputText::readBool (node.getProperty (mutedId), false);
    begin  = InputText::readDouble (node.getProperty (beginId), 0.0);
    end    = InputText::readDouble (node.getProperty (endId), 0.0);
    length = InputText::readDouble (node.getProperty (lengthId), 0.0);
}
