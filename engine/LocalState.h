#pragma once

#include "GlobalState.h"

#include <model/ChordTable.h>
#include <model/MidiTrack.h>
#include <model/MuteMask.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace juce { class LookAndFeel; }

namespace Local
{
    /** What a block view asks the state about its block. */
    struct BlockInfo
    {
        int type = BlockType::Verse;
        juce::String partName;
        MuteMask mute;
        juce::int32 pointerState = 0;
        int startBar = 0;
        int lengthBars = 0;
        double beatResolution = 1.0;
        bool hasNotes = false;
        bool colourCoded = false;
    };

    /** The state of one plug-in instance: its lock, its chord track, its part mutes, its tinted theme
        and its window flags, plus the operations through which its views change shared state.

        Threads: the audio loop tries `instanceLock` for a whole block and reads the chord table, the
        mutes (through copyMutesForAudio) and the grid. The message thread runs the view operations;
        the host's thread saves and restores the state. Chord edits replace the track and its table
        on the message thread; a restore rewrites the track's rows in place on the host's thread and
        frees their old chords. So views read the track only through copies (copyMidiTrack,
        blockHasNotes) and keep no chord of it; the audio loop sees a table, swapped only under
        `instanceLock`. The mute ranges are guarded by a spin lock that the audio loop only tries. */
    class State
    {
    public:
        State();
        ~State();

        /** Held by the audio loop for a whole block (tried, never waited for) and by every swap
            of the chord track. Declared first so it outlives everything it guards. */
        juce::CriticalSection instanceLock;

        std::shared_ptr<Global::State> global;

        /** Events to this instance's views only. */
        Events::ChannelMap events;

        /** Set by the editor to hand out its look-and-feel, emptied when the editor goes. */
        std::function<juce::LookAndFeel*()> lookAndFeelProvider;

        //==============================================================================
        /** The live track, for tests and for code that knows that no restore runs: a chord edit
            replaces it (message thread) and a restore rewrites its rows in place, freeing their
            chords (the host's thread). Views take copyMidiTrack instead. */
        MidiTrack& getMidiTrack() noexcept                 { return *midiTrack; }
        const MidiTrack& getMidiTrack() const noexcept     { return *midiTrack; }

        /** The chord track as last laid out, what the audio loop sends: hold instanceLock. It is laid
            out anew whenever the track is replaced or restored; edits made in place reach it with
            the copy into all instances that ends every chord edit. */
        const ChordTable& getChordTable() const noexcept     { return *chordTable; }

        /** A copy of the chord track, safe from any thread. */
        std::unique_ptr<MidiTrack> copyMidiTrack() const;

        /** Replaces this instance's chord track by a copy of the given one. */
        void setMidiTrack (const MidiTrack& track);

        /** Gives every registered instance a copy of this instance's chord track, then fires "MidiWindow". */
        void copyMidiTrackToAllTracks();

        /** Empty chord track, fresh part ranges and pointer words, hue 0. */
        void resetTrack();

        //==============================================================================
        /** The whole-arrangement range, re-anchored to the current total. */
        MuteMask getArrangementMute() const;
        void setArrangementMute (const MuteMask& range);

        /** The range of a block type, re-anchored to that type's current bars. */
        MuteMask getPartMute (int blockType) const;
        void setPartMute (int blockType, const MuteMask& range);

        /** Copies the stored ranges for the audio loop without waiting; false when they are being written. */
        bool copyMutesForAudio (MuteMask& whole, std::array<MuteMask, BlockType::count>& parts) const noexcept;

        juce::int32 getPartPointerState (int blockType) const noexcept;
        void setPartPointerState (int blockType, juce::int32 word) noexcept;

        //==============================================================================
        Theme getTheme() const;
        float getHue() const noexcept                        { return hue.load(); }
        void setHue (float newHue);

        double getBeatResolution() const noexcept            { return beatResolution.load(); }
        void setBeatResolution (double bars) noexcept        { beatResolution.store (bars); }

        bool isCollapsed() const noexcept                    { return collapsed.load(); }
        void setCollapsed (bool shouldBeCollapsed) noexcept  { collapsed.store (shouldBeCollapsed); }
        bool isMenuOpen() const noexcept                     { return menuOpen.load(); }
        void setMenuOpen (bool isOpen) noexcept              { menuOpen.store (isOpen); }
        bool getShowLengths() const noexcept                 { return showLengths.load(); }
        void setShowLengths (bool shouldShow) noexcept       { showLengths.store (shouldShow); }

        //==============================================================================
        // Arrangement edits; the caller fires "Arrangement".
        void insertBlock (int blockType, int index);
        void removeBlock (int index);
        void setBlockType (int index, int blockType);

        int getBlockStart (int index) const;
        int getBlockIndexAt (double bars) const;
        BlockInfo getBlockInfo (int index) const;
        bool blockHasNotes (int blockType) const;

        //==============================================================================
        // The library.
        void loadStoredArrangement (const ShareKey& entry);
        void saveStoredArrangement (const ShareKey& entry);
        void deleteStoredArrangement (const ShareKey& entry);

        /** Removes every stored entry named as oldEntry and stores newEntry, in one change of the
            library file; newEntry keeps its name when that is then free, else it is numbered. The
            stored entry becomes the current arrangement. */
        void replaceStoredArrangement (const ShareKey& oldEntry, const ShareKey& newEntry);
        int countStoredWithBaseName (const ShareKey& entry) const;

        //==============================================================================
        void applyTheme (const Theme& newTheme);

        /** Acts on the import field's hidden codes; true when the text was one of them. */
        bool applyHiddenCode (const juce::String& text);

        bool getGuiSync() const;
        float getUiScale() const;
        void setUiScale (float scale);

        /** Deletes earlier export files (MIDI, WAV and JPEG files) from the product data folder. */
        void deleteTemporaryFiles();

        //==============================================================================
        juce::ValueTree getStateTree() const;

        /** Applies a state tree; false when it is not one. A chord track already read from this
            tree's "MidiTrack" node can be passed as known: this instance then takes a copy of it and
            shares its table. Otherwise the node is read, and when read is given it receives what
            the node was read into. */
        bool setStateTree (const juce::ValueTree& tree, const RestoredTrack* known = nullptr, RestoredTrack* read = nullptr);

        juce::ValueTree toValueTree() const;
        void fromValueTree (const juce::ValueTree& node, const RestoredTrack* known = nullptr, RestoredTrack* read = nullptr);

    private:
        MuteMask getPartMute (const Arrangement::Snapshot& snapshot, int blockType) const;
        /** Lays the track out unless given the table of an equal track. */
        void replaceMidiTrack (std::unique_ptr<MidiTrack> newTrack, std::shared_ptr<const ChordTable> newTable = {});

        /** Puts a table laid out from the current track in place; hold trackSwapLock. */
        void replaceChordTable (std::shared_ptr<const ChordTable> newTable);
        void fitPartMutesToCurrentLengths (bool muteAll);
        void fireArrangementChanged();

        /** Guards the track pointer against replacement for the host's save and restore threads,
            which must not take instanceLock: that would make the audio loop skip a block. */
        mutable juce::CriticalSection trackSwapLock;
        std::unique_ptr<MidiTrack> midiTrack;

        /** Replaced under trackSwapLock and instanceLock together, read by the audio loop under
            instanceLock. Instances restored from the same state share one; the audio loop never
            copies the pointer, so it never frees a table. */
        std::shared_ptr<const ChordTable> chordTable = std::make_shared<const ChordTable>();

        mutable juce::SpinLock mutesLock;
        MuteMask arrangementMute;
        std::array<MuteMask, BlockType::count> partMutes;

        std::array<std::atomic<juce::int32>, BlockType::count> partPointerState {};

        mutable juce::CriticalSection themeLock;
        Theme theme;

        std::atomic<float> hue { 0.0f };
        std::atomic<double> beatResolution { 1.0 };
        std::atomic<bool> collapsed { false };
        std::atomic<bool> menuOpen { false };
        std::atomic<bool> showLengths { false };

        // Lets a popup menu's late closing callback find out that the instance is gone (message thread).
        JUCE_DECLARE_WEAK_REFERENCEABLE (State)
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (State)
    };
}
