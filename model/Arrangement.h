#pragma once

#include "MuteMask.h"
#include "ShareKey.h"
#include "Vocabulary.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

/** The song layout: a named row of typed blocks with one length per block type.

    Threads: the block list and the lengths are guarded by `lock`, a spin lock that the audio thread
    takes only to copy them into a Snapshot. Name, genre, comment and key are guarded by `infoLock`,
    which the audio thread never takes; they are written on the message thread and read there and by
    the host's state save. Whoever needs both takes infoLock first, then lock, and holds both: a key
    is encoded from, and applied as, one arrangement. */
class Arrangement
{
public:
    /** A plain copy of the block list and the length indices: all the audio thread ever sees. */
    struct Snapshot
    {
        std::vector<int> blocks;
        std::vector<int> lengths;

        /** Start in bars of every block and, last, the total: filled by Arrangement::getSnapshot
            (or updateStarts) so that the lookups below take a search instead of a walk over the
            blocks. A snapshot whose starts do not match its blocks is walked. */
        std::vector<int> starts {};

        /** Room for the largest arrangement (ShareKey::maxBlocks blocks, eight lengths), so that
            copying any arrangement into it allocates nothing. */
        void reserve();

        /** Fills starts from blocks and lengths; allocates nothing in a reserved snapshot. */
        void updateStarts() noexcept;

        /** Bars of block i. */
        int getBlockBars (int index) const noexcept;

        /** Start of block i in bars (0 for i < 1, the total for i >= the number of blocks). */
        int getBlockStart (int index) const noexcept;

        int getTotalBars() const noexcept;

        /** The first block whose end lies beyond the position; the block count at or past the end. */
        int getBlockIndexAt (double position) const noexcept;

        /** True when the track is muted at x: whole is already fitted to the total, parts are as stored. */
        bool isMutedAt (const MuteMask& whole,
                        const std::array<MuteMask, BlockType::count>& parts,
                        double x) const noexcept;
    };

    static inline const juce::String ownComment { "@!" };

    Arrangement (const juce::String& name, int genre, std::vector<int> blocks, std::vector<int> lengths);
    Arrangement (const Arrangement& other);
    Arrangement& operator= (const Arrangement&) = delete;
    ~Arrangement();

    //==============================================================================
    /** The key text of the record; ownComment embeds its own comment, any other text is embedded instead. */
    juce::String encodeShareKey (const juce::String& commentArgument) const;

    /** Re-encodes the record with its own comment and keeps the result as its key. */
    ShareKey refreshShareKey();

    /** Takes a parsed key over; 0 accepted, otherwise the record is left exactly as it was. */
    int applyShareKey (const ShareKey& key);

    /** A copy of the record's own key. */
    ShareKey getShareKey() const;

    //==============================================================================
    Snapshot getSnapshot() const;

    /** Copies into existing storage: allocates nothing into a reserved snapshot, since no
        arrangement holds more than ShareKey::maxBlocks blocks. */
    void getSnapshot (Snapshot& into) const noexcept;

    //==============================================================================
    juce::String getName() const;
    void setName (const juce::String& newName);
    int getGenre() const;
    void setGenre (int newGenre);
    juce::String getComment() const;
    void setComment (const juce::String& newComment);

    bool isModified() const noexcept                { return modified.load(); }
    void setModified (bool shouldBeModified) noexcept { modified.store (shouldBeModified); }

    //==============================================================================
    /** Edits under the spin lock; each returns true when it changed the record (and sets modified). */
    bool insertBlock (int blockType, int index);
    bool removeBlock (int index);
    bool setBlockType (int index, int blockType);
    bool setLength (int blockType, int lengthIndex);

    static constexpr int minBlocks = 1;
    static constexpr int maxBlocks = 32;

    //==============================================================================
    /** The record as an entry of the preset table. */
    juce::String toSourceText() const;

    /** The audio guide track: one channel following each part's level shape.
        Empty when the arrangement has no bars or the track would be absurdly large. */
    juce::AudioBuffer<float> renderGuideTrack (double sampleRate, double tempo, bool halfRange) const;

    /** More samples than this are refused by renderGuideTrack (half a gigabyte of floats). */
    static constexpr juce::int64 maxGuideTrackSamples = juce::int64 (1) << 27;

private:
    mutable juce::CriticalSection infoLock;
    juce::String name;
    int genre = 0;
    juce::String comment;
    std::unique_ptr<ShareKey> key;

    mutable juce::SpinLock lock;
    std::vector<int> blocks;
    std::vector<int> lengths;
    bool destroyed = false;

    std::atomic<bool> modified { false };

    JUCE_LEAK_DETECTOR (Arrangement)
};
