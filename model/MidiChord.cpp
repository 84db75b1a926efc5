/*
 * Models one chord as 128 atomic note flags plus a start and length in bars, and turns them into a
 * note-on and note-off per held note. Edits are atomic exchanges that set dirty. rebuildEvents
 * clears dirty and regenerates the chord's own events, while makeEvents writes the same events
 * into another sequence and leaves the chord unchanged. Restoring from a ValueTree clamps the
 * start and length and marks the chord dirty, so the next row build regenerates its events.
 */
#include "MidiChord.h"

#include "InputText.h"
#include "Vocabulary.h"

#include <array>
#include <cmath>

namespace
{
    // Made once: every chord node holds one per note, and a project's restore reads thousands.
    const juce::Identifier& getNoteProperty (int note)
    {
        // The table is built on the first call only; note must lie in [0, numNotes), which every
        // caller's loop keeps.
        static const auto names = []
        {
            std::array<juce::Identifier, MidiChord::numNotes> result;

            for (int i = 0; i < MidiChord::numNotes; ++i)
                result[(size_t) i] = "note" + juce::String (i);

            return result;
        }();

        return names[(size_t) note];
    }

    const juce::Identifier posProperty { "pos" };
    const juce::Identifier lengthProperty { "length" };
    const juce::Identifier silentProperty { "silent" };
}

MidiChord::MidiChord (const MidiChord& other)
    : events (other.events)
{
    for (int i = 0; i < numNotes; ++i)
        notes[(size_t) i].store (other.notes[(size_t) i].load());

    pos.store (other.pos.load());
    length.store (other.length.load());
    silent.store (other.silent.load());
    dirty.store (other.dirty.load());
}

std::unique_ptr<MidiChord> MidiChord::create()
{
    return std::make_unique<MidiChord>();
}

std::unique_ptr<MidiChord> MidiChord::makeTriad (const juce::String& rootName, bool major,
                                                 double start, double chordLength)
{
    auto chord = create();
    // indexOf gives -1 for a name that is not in noteNames, which leaves the chord without notes.
    const auto root = noteNames.indexOf (rootName);

    if (root >= 0)
    {
        // With root index r, the chord holds 60 + r, then 63 + r for minor or 64 + r for major,
        // then 67 + r: for r = 2, major gives 62, 66 and 69.
        chord->notes[(size_t) (60 + root)].exchange (true);
        chord->notes[(size_t) (63 + root + (major ? 1 : 0))].exchange (true);
        chord->notes[(size_t) (67 + root)].exchange (true);
    }

    chord->pos.exchange (start);
    chord->length.exchange (chordLength);
    return chord;
}

void MidiChord::rebuildEvents()
{
    // Cleared before the events are made, so an edit that sets dirty during the build is not lost
    // and causes another rebuild.
    dirty.exchange (false);
    makeEvents (events);
}

void MidiChord::makeEvents (juce::MidiMessageSequence& into) const
{
    into.clear();

    if (silent.load())
        return;

    // For a 1-bar chord this is 1 - 1/1024 = 0.9990234375. The note-off then comes before the next
    // chord's note-on at bar 1, so the row's note pairing keeps both.
    const auto offTime = length.load() - noteOffLead;

    for (int note = 0; note < numNotes; ++note)
    {
        if (! notes[(size_t) note].load())
            continue;

        into.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), 0.0);
        into.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8) velocity), offTime);
    }

    // Links each note-on to its note-off in the sequence.
    into.updateMatchedPairs();
}

int MidiChord::getQuality() const noexcept
{
    int lowest = -1;

    for (int note = 0; note < numNotes; ++note)
    {
        if (! notes[(size_t) note].load())
            continue;

        if (lowest < 0)
        {
            lowest = note;
            continue;
        }

        // Only the gap between the two lowest held notes decides: for 60, 63 and 67 the gap is 3,
        // giving Minor. A chord with fewer than two notes reaches the final return and gives
        // Other.
        switch (note - lowest)
        {
            case 4:  return ChordQuality::Major;
            case 3:  return ChordQuality::Minor;
            default: return ChordQuality::Other;
        }
    }

    return ChordQuality::Other;
}

juce::ValueTree MidiChord::toValueTree (const juce::Identifier& nodeType) const
{
    juce::ValueTree node (nodeType);

    for (int note = 0; note < numNotes; ++note)
        node.setProperty (getNoteProperty (note), notes[(size_t) note].load(), nullptr);

    node.setProperty (posProperty, pos.load(), nullptr);
    node.setProperty (lengthProperty, length.load(), nullptr);
    node.setProperty (silentProperty, silent.load(), nullptr);
    return node;
}

void MidiChord::fromValueTree (const juce::ValueTree& node)
{
    if (! node.isValid())
        return;

    for (int note = 0; note < numNotes; ++note)
        notes[(size_t) note].exchange (InputText::readBool (node.getProperty (getNoteProperty (note)), false));

    const auto start = InputText::readDouble (node.getProperty (posProperty), 0.0);
    const auto span = InputText::readDouble (node.getProperty (lengthProperty), 0.0);

    // A start of -2 or NaN becomes 0, and a length of 0 or infinity becomes 1 bar.
    pos.exchange (std::isfinite (start) && start > 0.0 ? start : 0.0);
    length.exchange (std::isfinite (span) && span > 0.0 ? span : 1.0);
    silent.exchange (InputText::readBool (node.getProperty (silentProperty), false));
    dirty.exchange (true);
}
