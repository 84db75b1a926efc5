/*
 * Draws the arrangement as a row of building outlines, one per block scaled by its bar share, and
 * reports clicks on them. rebuildOutlines turns an arrangement snapshot into cached paths on
 * "Arrangement", on resize and when the selection changes; paint and getRowAt read only that
 * cache. paint fills blocks by hover and selection, strokes each outline and draws a line under
 * blocks of rows that hold notes. A left click selects the row under it and calls onRowClicked; a
 * right click calls onRowMenu. The marker child fills the map and gets the total bar count.
 */
#include "MiniMap.h"

#include <engine/EventIds.h>
#include <model/BuildingLevels.h>
#include <ui/toolkit/ThemeColours.h>

#include <array>

namespace Components
{
    MiniMap::MiniMap (Local::State& instanceState, DawInfo* dawInfo)
        : ZVComponent (&instanceState),
          marker (dawInfo)
    {
        addAndMakeVisible (marker);
        subscribeToEvents();
    }

    MiniMap::~MiniMap()
    {
        unsubscribeFromEvents();
    }

    void MiniMap::subscribeToEvents()
    {
        // Blocks and lengths change with "Arrangement" only.
        Events::subscribe (state->global->events, EventIds::arrangement, subscriber, [this] { rebuildOutlines(); });
    }

    void MiniMap::rebuildOutlines()
    {
        // One snapshot, so the total and the blocks come from the same arrangement.
        const auto snapshot = state->global->arrangement.getSnapshot();
        const auto total = snapshot.getTotalBars();
        const auto w = (float) getWidth();
        const auto h = (float) getHeight();

        outlines.clear();
        // The marker gets the total even when the early return below leaves no outlines.
        marker.setTotalBars (total);

        // A collapsed window gives the map no width: nothing to scale the blocks into.
        if (total <= 0 || w <= 0.0f || h <= 0.0f)
            return;

        outlines.reserve (snapshot.blocks.size());

        for (size_t i = 0; i < snapshot.blocks.size(); ++i)
        {
            const auto type = snapshot.blocks[i];
            const auto start = (float) snapshot.getBlockStart ((int) i);
            const auto bars = (float) snapshot.getBlockBars ((int) i);
            // Example: 64 total bars, a width of 320 and a block at bar 16 lasting 8 bars give
            // left = 80 and right = 120.
            const auto left = start / (float) total * w;
            const auto right = (start + bars) / (float) total * w;

            Outline outline;
            outline.blockType = type;
            // Every block of the selected row is marked, not only the one clicked.
            outline.selected = type == selectedRow;
            outline.outline.startNewSubPath (left, h);
            // The path runs from the bottom left up to the block type's start height, across to
            // its end height and back down; the heights are fractions of the map's height.
            outline.outline.lineTo (left, h * (1.0f - getBuildingStartHeight (type)));
            outline.outline.lineTo (right, h * (1.0f - getBuildingEndHeight (type)));
            outline.outline.lineTo (right, h);
            outline.outline.closeSubPath();
            outlines.push_back (std::move (outline));
        }
    }

    int MiniMap::getRowAt (juce::Point<float> point) const
    {
        // The first outline that holds the point wins, with a 1-pixel tolerance; -1 means no
        // block.
        for (const auto& outline : outlines)
            if (outline.outline.contains (point, 1.0f))
                return outline.blockType;

        return -1;
    }

    void MiniMap::paint (juce::Graphics& g)
    {
        if (outlines.empty())
            return;

        const auto s = state->getUiScale();
        const auto theme = state->getTheme();
        const auto mouse = getMouseXYRelative().toFloat();

        for (const auto& outline : outlines)
        {
            const auto hovered = outline.outline.contains (mouse, 1.0f);
            g.setColour (themeColour (theme, hovered ? 25 : (outline.selected ? 26 : 6)));

            // Filling is skipped for an empty clip or an empty path; the stroke still runs.
            if (! g.isClipEmpty() && ! outline.outline.isEmpty())
                g.fillPath (outline.outline);

            g.setColour (themeColour (theme, 0));
            g.strokePath (outline.outline, juce::PathStrokeType (outlineThickness * s));
        }

        // Asked once per row, not per block: each answer takes the track's and the row's locks.
        std::array<int, BlockType::count> hasNotes {};
        // -1 means not asked yet, 0 no notes, 1 notes.
        hasNotes.fill (-1);

        g.setColour (themeColour (theme, 8));

        for (const auto& outline : outlines)
        {
            // Invalid block types are skipped, so the index into hasNotes stays in range.
            if (! isValidBlockType (outline.blockType))
                continue;

            auto& known = hasNotes[(size_t) outline.blockType];

            if (known < 0)
                known = state->blockHasNotes (outline.blockType) ? 1 : 0;

            if (known == 1)
            {
                const auto box = outline.outline.getBounds();
                // The line runs along the bottom of the block's box, 6 scaled pixels thick.
                g.drawLine (box.getX(), box.getBottom(), box.getRight(), box.getBottom(), 6.0f * s);
            }
        }
    }

    void MiniMap::resized()
    {
        marker.setBounds (getLocalBounds());
        rebuildOutlines();
    }

    void MiniMap::mouseDown (const juce::MouseEvent& e)
    {
        const auto row = getRowAt (e.position);

        // A click between or beside the blocks does nothing.
        if (row < 0)
            return;

        // The right button opens the menu whatever the keys; a ctrl + left click chooses the row.
        if (e.mods.isRightButtonDown())
        {
            if (onRowMenu != nullptr)
                onRowMenu (row);

            return;
        }

        // The selection is shown at once, before the owner hears of it; true marks it as chosen by
        // the user.
        selectedRow = row;
        rebuildOutlines();

        if (onRowClicked != nullptr)
            onRowClicked (row, true);
    }
}
