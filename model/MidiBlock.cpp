#include "MidiBlock.h"

#include <cmath>

namespace
{
    const juce::Identifier loopProperty { "loop" };
    const juce::Identifier lengthProperty { "length" };

    MidiBlock::ChordList copyChords (const MidiBlock::ChordList& source)
    {
        MidiBlock::ChordList copies;
        copies.reserve (source.size());

        for (auto& chord : source)
            if (chord != nullptr)
                copies.push_back (std::make_unique<MidiChord> (*chord));

        return copies;
    }
}

MidiBlock::MidiBlock (const MidiBlock& other)
{
    const juce::ScopedLock sl (other.lock);

    events = other.events;
    chords = copyChords (other.chords);
    length.store (other.length.load());
    loop.store (other.loop.load());
    dirty.store (other.dirty.load());
}

MidiBlock& MidiBlock::operator= (const MidiBlock& other)
{
    if (this == &other)
        return *this;

    // Copied outside the lock, so the audio thread finds the row busy only for the swap.
    auto newEvents = other.events;
    auto newChords = copyChords (other.chords);

    {
        const juce::ScopedLock sl (lock);
        events.swapWith (newEvents);
        chords.swap (newChords);
        length.exchange (other.length.load());
        loop.exchange (other.loop.load());
        dirty.exchange (other.dirty.load());
        ++revision;
    }

    return *this;
}

void MidiBlock::rebuildEvents()
{
    const juce::ScopedLock sl (lock);

    dirty.exchange (false);
    events.clear();
    ++revision;

    const auto rowLength = length.load();

    if (chords.empty() || ! (rowLength > 0.0))
        return;

    double lengthSum = 0.0;

    for (auto& chord : chords)
        lengthSum += chord->length.load();

    if (lengthSum == 0.0)
        return;

    // A pattern whose end does not lie after the row's start would never reach the row's end.
    const auto patternEnd = getEndTime (chords);
    const auto repeats = loop.load() && std::isfinite (patternEnd) && patternEnd > 0.0;
    const auto rowEndOff = rowLength - MidiChord::noteOffLead;

    double offset = 0.0;

    for (int pass = 0; pass < maxPatternPasses; ++pass)
    {
        bool reachedEnd = false;

        for (auto& chord : chords)
        {
            if (chord->dirty.load())
                chord->rebuildEvents();

            const auto start = chord->pos.load() + offset;
            const auto chordReachesEnd = start + chord->length.load() >= rowLength;

            for (auto* event : chord->events)
            {
                const auto time = start + event->message.getTimeStamp();

                if (time >= 0.0 && time < rowLength)
                    events.addEvent (event->message, start);
            }

            if (chordReachesEnd)
            {
                reachedEnd = true;

                for (int note = 0; note < MidiChord::numNotes; ++note)
                    if (chord->notes[(size_t) note].load())
                        events.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8) MidiChord::velocity),
                                         rowEndOff);
            }
        }

        if (reachedEnd || ! repeats)
            break;

        offset += patternEnd;
    }

    events.updateMatchedPairs();
}

bool MidiBlock::needsRebuild() const noexcept
{
    if (dirty.load())
        return true;

    for (auto& chord : chords)
        if (chord->dirty.load())
            return true;

    return false;
}

MidiChord* MidiBlock::insertChord (int index, std::unique_ptr<MidiChord> chord)
{
    if (chord == nullptr)
        return nullptr;

    auto* inserted = chord.get();

    const juce::ScopedLock sl (lock);
    const auto at = juce::jlimit (0, (int) chords.size(), index);
    chords.insert (chords.begin() + at, std::move (chord));
    return inserted;
}

void MidiBlock::removeChord (int index)
{
    std::unique_ptr<MidiChord> removed;

    {
        const juce::ScopedLock sl (lock);

        if (! juce::isPositiveAndBelow (index, (int) chords.size()))
            return;

        removed = std::move (chords[(size_t) index]);
        chords.erase (chords.begin() + index);
    }
}

void MidiBlock::setChords (ChordList& newChords)
{
    ChordList old;

    {
        const juce::ScopedLock sl (lock);
        old.swap (chords);
    }

    for (auto& chord : newChords)
    {
        if (chord == nullptr)
            continue;

        const juce::ScopedLock sl (lock);
        chords.push_back (std::move (chord));
    }

    dirty.exchange (true);
}

double MidiBlock::getEndTime (const ChordList& list) noexcept
{
    if (list.empty() || list.back() == nullptr)
        return 0.0;

    return list.back()->pos.load() + list.back()->length.load();
}

juce::Identifier MidiBlock::getChordNodeType (int index)
{
    return "MidiChord" + juce::String (index);
}

juce::ValueTree MidiBlock::toValueTree (const juce::Identifier& nodeType) const
{
    juce::ValueTree node (nodeType);

    {
        const juce::ScopedLock sl (lock);

        for (size_t i = 0; i < chords.size(); ++i)
            node.appendChild (chords[i]->toValueTree (getChordNodeType ((int) i)), nullptr);
    }

    node.setProperty (loopProperty, loop.load(), nullptr);
    node.setProperty (lengthProperty, length.load(), nullptr);
    return node;
}

void MidiBlock::fromValueTree (const juce::ValueTree& node)
{
    if (! node.isValid())
        return;

    ChordList newChords;
    newChords.reserve ((size_t) node.getNumChildren());

    for (int i = 0; i < node.getNumChildren(); ++i)
    {
        auto chord = MidiChord::create();
        chord->fromValueTree (node.getChildWithName (getChordNodeType (i)));
        newChords.push_back (std::move (chord));
    }

    const auto newLength = (double) node.getProperty (lengthProperty, 0.0);

    {
        const juce::ScopedLock sl (lock);
        length.exchange (std::isfinite (newLength) && newLength > 0.0 ? newLength : 0.0);
        loop.exchange ((bool) node.getProperty (loopProperty, false));
        chords.swap (newChords);
        dirty.exchange (true);
    }
}
