#include "MidiBlock.h"

#include "InputText.h"

#include <algorithm>
#include <array>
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

    for (auto& chord : chords)
        if (chord->dirty.load())
            chord->rebuildEvents();

    std::vector<juce::MidiMessage> laidOut;
    collectEvents (length.load(), laidOut, maxEvents);

    // In time order already: every event goes to the end of the sequence.
    for (const auto& message : laidOut)
        events.addEvent (message);

    events.updateMatchedPairs();
}

void MidiBlock::collectEvents (double rowLength, std::vector<juce::MidiMessage>& into, int maxCount)
{
    into.clear();

    if (chords.empty() || ! (rowLength > 0.0) || maxCount <= 0)
        return;

    double lengthSum = 0.0;

    for (auto& chord : chords)
        lengthSum += chord->length.load();

    if (lengthSum == 0.0)
        return;

    // A pattern whose end does not lie after the row's start would never reach the row's end.
    const auto patternEnd = getEndTime (chords);
    const auto repeats = loop.load() && std::isfinite (patternEnd) && patternEnd > 0.0;

    double offset = 0.0;
    int visits = 0;
    bool full = false;
    juce::MidiMessageSequence scratch;

    for (int pass = 0; pass < maxPatternPasses && ! full; ++pass)
    {
        bool reachedEnd = false;

        for (auto& chord : chords)
        {
            // A pattern of tiny chords would otherwise take a thousand passes over every chord.
            if (++visits > maxChordVisits)
                break;

            // A dirty chord's own events are stale: its events are made afresh, and it stays dirty.
            const auto* chordEvents = &chord->events;

            if (chord->dirty.load())
            {
                chord->makeEvents (scratch);
                chordEvents = &scratch;
            }

            // Whole chords or none: a cut never parts a note-on from its note-off.
            if ((int) into.size() + chordEvents->getNumEvents() > maxCount)
            {
                full = true;
                break;
            }

            const auto start = chord->pos.load() + offset;

            for (auto* event : *chordEvents)
            {
                const auto time = start + event->message.getTimeStamp();

                if (time >= 0.0 && time < rowLength)
                {
                    into.push_back (event->message);
                    into.back().setTimeStamp (time);
                }
            }

            if (start + chord->length.load() >= rowLength)
                reachedEnd = true;
        }

        if (reachedEnd || ! repeats || visits > maxChordVisits)
            break;

        offset += patternEnd;
    }

    // Events of equal time keep the order in which they were made, as in a MIDI sequence.
    std::stable_sort (into.begin(), into.end(), [] (const juce::MidiMessage& a, const juce::MidiMessage& b)
    {
        return a.getTimeStamp() < b.getTimeStamp();
    });

    pairNotes (into, rowLength - MidiChord::noteOffLead);
}

void MidiBlock::pairNotes (std::vector<juce::MidiMessage>& events, double lastOffTime)
{
    std::array<bool, MidiChord::numNotes> sounding {};
    size_t kept = 0;

    for (auto& message : events)
    {
        const auto note = (size_t) (message.getNoteNumber() & 0x7f);

        if (message.isNoteOn())
        {
            // A note that starts too late to end inside the row, or that sounds already, is left out.
            if (sounding[note] || message.getTimeStamp() > lastOffTime)
                continue;

            sounding[note] = true;
        }
        else if (message.isNoteOff())
        {
            // The note-off of a note that does not sound: a host reports it as spurious.
            if (! sounding[note])
                continue;

            sounding[note] = false;

            // A chord that overshoots the row by less than the lead still ends where the row's notes end.
            if (message.getTimeStamp() > lastOffTime)
                message.setTimeStamp (lastOffTime);
        }

        events[kept++] = message;
    }

    events.erase (events.begin() + (std::ptrdiff_t) kept, events.end());

    // What a cut chord leaves sounding ends with the row.
    for (int note = 0; note < MidiChord::numNotes; ++note)
    {
        if (sounding[(size_t) note])
        {
            events.push_back (juce::MidiMessage::noteOff (1, note, (juce::uint8) MidiChord::velocity));
            events.back().setTimeStamp (lastOffTime);
        }
    }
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
    const auto numChords = juce::jmin (node.getNumChildren(), maxChords);
    newChords.reserve ((size_t) numChords);

    for (int i = 0; i < numChords; ++i)
    {
        auto chord = MidiChord::create();
        chord->fromValueTree (node.getChildWithName (getChordNodeType (i)));
        newChords.push_back (std::move (chord));
    }

    const auto newLength = InputText::readDouble (node.getProperty (lengthProperty), 0.0);

    {
        const juce::ScopedLock sl (lock);
        length.exchange (std::isfinite (newLength) && newLength > 0.0 ? newLength : 0.0);
        loop.exchange (InputText::readBool (node.getProperty (loopProperty), false));
        chords.swap (newChords);
        dirty.exchange (true);
    }
}
