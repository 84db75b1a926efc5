#pragma once

#include <model/ChordTable.h>
#include <model/MidiTrack.h>

#include <memory>

/** A chord track as a restore read it, laid out: shared, never changed again. */
struct RestoredTrack
{
    std::shared_ptr<const MidiTrack> track;
    std::shared_ptr<const ChordTable> table;
};

/** The state chunk restored last, with what it was read into. Every instance of a project saves
    the process-wide part and, until their chords are edited apart, the same chords, so a project
    of many instances hands most of them the same bytes: those are parsed and laid out once, and
    the instances share one chord table. Any thread. */
class RestoredStates
{
public:
    struct Chunk
    {
        juce::MemoryBlock bytes;
        juce::ValueTree tree;     // never changed once here
        RestoredTrack track;      // empty when the tree holds no chord track
    };

    /** The chunk last remembered when it holds exactly these bytes. */
    std::shared_ptr<const Chunk> find (const void* data, size_t size) const;

    void remember (std::shared_ptr<const Chunk> chunk);

private:
    mutable juce::SpinLock lock;
    std::shared_ptr<const Chunk> last;
};
