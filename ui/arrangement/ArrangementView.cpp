/*
 * Keeps one Block child for each entry of the global arrangement. rebuildBlocks remakes the
 * blocks, on the message thread, whenever the arrangement changes. refreshBlocks builds one record
 * per block type from a single snapshot and gives each block its own start bar. resized then
 * places the blocks by start and length. The curtain and the marker are kept above the blocks, and
 * shared carries the theme and scale that paint and resized read.
 */
#include "ArrangementView.h"

#include "ArrangementDrawing.h"

#include <engine/EventIds.h>

namespace Components
{
    ArrangementView::ArrangementView (Local::State& s, DawInfo* dawInfo)
        : ZVComponent (&s),
          muteCurtain (s),
          positionMarker (dawInfo)
    {
        // Filled before the first blocks are made from it.
        shared.update (s);
        addAndMakeVisible (muteCurtain);
        addAndMakeVisible (positionMarker);
        rebuildBlocks();
        subscribeToEvents();
    }

    ArrangementView::~ArrangementView()
    {
        // Unsubscribing here stops any callback from reaching a view that has been deleted.
        unsubscribeFromEvents();
    }

    void ArrangementView::subscribeToEvents()
    {
        // Arrangement and resize come from the process-wide events; the block events below come
        // from this instance's events.
        Events::subscribe (state->global->events, EventIds::arrangement, subscriber, [this] { rebuildBlocks(); });

        // A theme switch changes the part colours, which the blocks keep between refreshes.
        Events::subscribe (state->global->events, EventIds::resize, subscriber, [this] { refreshBlocks (-1); });

        // One subscription per event for all blocks, in place of one per block.
        for (const auto& id : { EventIds::collapsed, EventIds::reloadBlocks, EventIds::beatRes })
            Events::subscribe (state->events, id, subscriber, [this] { refreshBlocks (-1); });

        // Each type gets its own subscription, with the type captured, so a reload refreshes only
        // that type's blocks.
        for (int type = 0; type < BlockType::count; ++type)
            Events::subscribe (state->events, EventIds::reloadBlockType[(size_t) type], subscriber, [this, type] { refreshBlocks (type); });
    }

    void ArrangementView::rebuildBlocks()
    {
        // "Arrangement" may come from another thread; the host's restore posts it, but be safe.
        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && ! mm->isThisTheMessageThread())
        {
            // The SafePointer turns the posted call into a no-op when the view is deleted before
            // it runs.
            juce::Component::SafePointer<ArrangementView> self (this);
            juce::MessageManager::callAsync ([self] { if (self != nullptr) self->rebuildBlocks(); });
            return;
        }

        // Removing from the end of the child list keeps this linear for thousands of blocks; the
        // curtain and the marker are added again on top.
        removeAllChildren();
        // Cleared only after removal, so the child list never holds a deleted block.
        blocks.clear();
        addAndMakeVisible (muteCurtain);
        addAndMakeVisible (positionMarker);

        const auto snapshot = state->global->arrangement.getSnapshot();
        totalBars = snapshot.getTotalBars();
        blocks.reserve (snapshot.blocks.size());

        for (size_t i = 0; i < snapshot.blocks.size(); ++i)
        {
            auto block = std::make_unique<Block> (*state, (int) i, shared);
            addAndMakeVisible (*block);
            blocks.push_back (std::move (block));
        }

        // toFront (false) raises the child without taking keyboard focus.
        muteCurtain.toFront (false);
        positionMarker.setTotalBars (totalBars);
        positionMarker.toFront (false);

        // The refresh comes first because resized reads each block's start and length, which
        // refreshInfo sets.
        refreshBlocks (-1);
        resized();
    }

    void ArrangementView::refreshBlocks (int blockType)
    {
        if (blocks.empty())
            return;

        const auto snapshot = state->global->arrangement.getSnapshot();
        const auto numInSnapshot = (int) snapshot.blocks.size();

        // One record per block type, then only the start bar differs from block to block.
        std::array<Local::BlockInfo, BlockType::count> perType;
        std::array<juce::Colour, BlockType::count> colours;
        std::array<bool, BlockType::count> known {};
        const auto theme = state->getTheme();

        // The first valid block of each wanted type supplies that type's record, colour included.
        for (int i = 0; i < numInSnapshot; ++i)
        {
            const auto type = snapshot.blocks[(size_t) i];

            if (isValidBlockType (type) && ! known[(size_t) type] && (blockType < 0 || type == blockType))
            {
                perType[(size_t) type] = state->getBlockInfo (i);
                // A record whose type does not match is not used, so blocks of that type get an
                // empty record below.
                known[(size_t) type] = perType[(size_t) type].type == type;
                colours[(size_t) type] = Block::getPartColour (theme, type, perType[(size_t) type].colourCoded);
            }
        }

        int start = 0;

        for (int i = 0; i < (int) blocks.size(); ++i)
        {
            // A block past the end of a shrunk arrangement waits for its rebuild with an empty record.
            const auto type = i < numInSnapshot ? snapshot.blocks[(size_t) i] : -1;

            // Blocks of other types keep their records, but their bars still count. For example,
            // with A of 4 bars, B of 8 and A of 4, refreshing A gives its blocks starts of 0 and
            // 12.
            if (blockType >= 0 && type != blockType && type >= 0)
            {
                start += snapshot.getBlockBars (i);
                continue;
            }

            Local::BlockInfo info;
            auto colour = Block::getPartColour (theme, 0, false);

            if (type >= 0 && isValidBlockType (type) && known[(size_t) type])
            {
                info = perType[(size_t) type];
                info.startBar = start;
                start += info.lengthBars;
                colour = colours[(size_t) type];
            }
            else
            {
                // An unknown or trailing block gets zero length and the base colour, so resized
                // gives it no width.
                info.lengthBars = 0;
            }

            blocks[(size_t) i]->refreshInfo (info, colour);
        }
    }

    void ArrangementView::paint (juce::Graphics&)
    {
        // Draws nothing itself; the children, painted after their parent, read the updated values.
        shared.update (*state);
    }

    void ArrangementView::resized()
    {
        shared.update (*state);

        const auto w = getWidth();
        const auto h = getHeight();
        muteCurtain.setBounds (0, 0, w, h);
        positionMarker.setBounds (0, 0, w, h);

        if (blocks.empty())
            return;

        const auto total = totalBars;
        // With no bars, the scale is 0 and every block gets zero width. For example, 800 pixels
        // over 16 bars put a block ending at bar 4 at x = 200.
        const auto perBar = total > 0 ? (double) w / total : 0.0;
        int left = 0;

        for (auto& block : blocks)
        {
            const auto end = block->getStartBar() + block->getLengthBars();
            const auto right = total > 0 ? (int) juce::jlimit (0.0, (double) w, perBar * end) : left;
            // jmin and jmax keep the width from going negative when the right edge falls left of
            // the previous one.
            block->setBounds (juce::jmin (left, right), 0, juce::jmax (0, right - left), h);
            // The next block starts where this one ends, so truncation never opens a gap.
            left = block->getRight();
        }

        // The last block is stretched to the view's right edge.
        auto& last = *blocks.back();
        last.setBounds (last.getX(), 0, juce::jmax (0, w - last.getX()), h);
    }
}
