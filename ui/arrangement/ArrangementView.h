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
        8 ms timer opens the pointer gate for all blocks, so an arrangement of thousands of blocks (a long
        imported key) stays responsive. The timer runs only while the pointer is over the view. */
    class ArrangementView : public ZVComponent,
                            private juce::Timer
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

        /** Opens the pointer gate as the timer does; for tests that move the pointer faster than 8 ms. */
        void openPointerGate() noexcept                 { shared.pointerGate = true; }

        void resized() override;

        /** Reads the theme and the scale once for all the blocks painted after it. */
        void paint (juce::Graphics&) override;

        void subscribeToEvents() override;

    private:
        void timerCallback() override                   { shared.pointerGate = true; }

        /** Starts the gate's timer when the pointer comes over the view and stops it when it leaves. */
        struct PointerWatch : public juce::MouseListener
        {
            explicit PointerWatch (ArrangementView& v) : view (v) {}
            void mouseEnter (const juce::MouseEvent&) override;
            void mouseExit (const juce::MouseEvent&) override;
            ArrangementView& view;
        };

        PointerWatch pointerWatch { *this };

        Block::Shared shared;
        std::vector<std::unique_ptr<Block>> blocks;
        MuteCurtain muteCurtain;
        PositionMarker positionMarker;
        Events::Subscriber blockEvents;
        int totalBars = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrangementView)
    };
}
