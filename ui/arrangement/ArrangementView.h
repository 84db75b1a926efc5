#pragma once

#include "Block.h"
#include "MuteCurtain.h"
#include "PositionMarker.h"

#include <memory>
#include <vector>

namespace Components
{
    /** The arrangement view: one Block per entry of the current arrangement, side by side in proportion
        to their lengths, with the mute curtain and the play-position marker on top. The main window
        places it; it rebuilds its blocks on "Arrangement" from any instance of the process.

        Message thread only. Block information is worked out once per refresh from one snapshot, and one
        pointer gate lets a move through to the blocks every 8 ms at most, so an arrangement of thousands
        of blocks (a long imported key) stays responsive. */
    class ArrangementView : public ZVComponent
    {
    public:
        ArrangementView (Local::State&, DawInfo*);
        ~ArrangementView() override;

        /** Deletes and remakes every block from the current arrangement, then lays them out. */
        void rebuildBlocks();

        /** Hands fresh records to the blocks of one block type, or to all with -1. */
        void refreshBlocks (int blockType = -1);

        int getNumBlocks() const noexcept               { return (int) blocks.size(); }
        Block* getBlock (int i) const noexcept          { return juce::isPositiveAndBelow (i, (int) blocks.size()) ? blocks[(size_t) i].get() : nullptr; }
        MuteCurtain& getMuteCurtain() noexcept          { return muteCurtain; }
        PositionMarker& getPositionMarker() noexcept    { return positionMarker; }

        /** Lets the next pointer move through at once; for tests that move the pointer faster than 8 ms. */
        void openPointerGate() noexcept                 { shared.pointerGateOpen = true; }

        /** The clock the pointer gate reads; a test stops it to see what the gate drops. */
        void setPointerGateClock (juce::uint32 (*clock)() noexcept) noexcept   { shared.clock = clock; }

        void resized() override;

        /** Reads the theme and the scale once for all the blocks painted after it. */
        void paint (juce::Graphics&) override;

        void subscribeToEvents() override;

    private:
        Block::Shared shared;
        std::vector<std::unique_ptr<Block>> blocks;
        MuteCurtain muteCurtain;
        PositionMarker positionMarker;
        Events::Subscriber blockEvents;
        int totalBars = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrangementView)
    };
}
