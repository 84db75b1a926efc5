/*
 * Draws one block of an arrangement and edits the part it shows: a building-shaped outline in the
 * shape area, a length box along the bottom and, over the shape, a sounding window between a begin
 * and an end handle, with the rest veiled as muted. refreshInfo copies a part's type, mute range
 * and packed pointer flags from the state into the block. The mouse handlers change those flags,
 * drag the handles or edit the arrangement, and then call commitMute, which writes the range and
 * the flags back under the block's type and fires a reload event so every block is redrawn from
 * the state again. Shared holds the theme, scale and fonts that all blocks use, plus a gate that
 * thins out pointer moves. Menu actions capture the index and type they were built for and
 * re-check both with stillHolds before acting. paint gathers everything into an Appearance, and
 * paintAppearance draws it in layers clipped to the window.
 */
#include "Block.h"

#include "ArrangementDrawing.h"
#include "WindowHandles.h"

#include <engine/EventIds.h>
#include <model/BuildingLevels.h>
#include <ui/toolkit/HoverTarget.h>
#include <ui/toolkit/Icons.h>
#include <ui/toolkit/Menus.h>
#include <ui/toolkit/ThemeColours.h>
#include <ui/toolkit/Typefaces.h>

#include <cmath>

namespace Components
{
    using namespace ArrangementDrawing;

    namespace
    {
        constexpr int maxBlocks = Arrangement::maxBlocks;

        // A grid from a damaged project (0, negative, not finite) would divide by zero when snapping.
        double sanitiseGrid (double grid) noexcept
        {
            if (! std::isfinite (grid) || grid <= 0.0)
                return 1.0;

            // Finite positive grids are kept within 0.001 to 32 bars: 0.0005 becomes 0.001 and 64
            // becomes 32.
            return juce::jlimit (0.001, 32.0, grid);
        }

        int countBlocks (Local::State& state)
        {
            // Counts from a fresh snapshot, so the result reflects the arrangement at the time of
            // the call.
            return (int) state.global->arrangement.getSnapshot().blocks.size();
        }

        // A menu action runs later: act only when the block at index still has the type it had.
        bool stillHolds (Local::State& state, int index, int type)
        {
            const auto snapshot = state.global->arrangement.getSnapshot();
            // The bounds check comes first, so a list shortened since the menu was built is never
            // indexed past its end; a deleted or retyped block makes the action a no-op.
            return juce::isPositiveAndBelow (index, (int) snapshot.blocks.size()) && snapshot.blocks[(size_t) index] == type;
        }
    }

    //==============================================================================
    Block::Description::Description (Local::State& s, Block& owner)
        : state (s), block (owner)
    {
    }

    bool Block::Description::hitTest (int, int)
    {
        // With help texts off the name takes no pointer events, so clicks reach the block.
        return state.global->settings.getShowHelp();
    }

    // Each event is re-expressed in the block's coordinates, so a press or move over the name runs
    // through the block's own handlers at the same position as if the name were not there.
    void Block::Description::mouseMove (const juce::MouseEvent& e)  { block.mouseMove (e.getEventRelativeTo (&block)); }
    void Block::Description::mouseDrag (const juce::MouseEvent& e)  { block.mouseDrag (e.getEventRelativeTo (&block)); }
    void Block::Description::mouseExit (const juce::MouseEvent& e)  { block.mouseExit (e.getEventRelativeTo (&block)); }
    void Block::Description::mouseDown (const juce::MouseEvent& e)  { block.mouseDown (e.getEventRelativeTo (&block)); }
    void Block::Description::mouseUp (const juce::MouseEvent& e)    { block.mouseUp (e.getEventRelativeTo (&block)); }

    //==============================================================================
    bool Block::Shared::passPointerGate() noexcept
    {
        // A move that arrives within 8 of the last accepted one is dropped unless pointerGateOpen
        // is set; every pass closes the gate and records its time. For example, with the last pass
        // at 100, a call at 105 fails and a call at 108 passes.
        const auto now = clock();

        if (! pointerGateOpen && now - lastPointerMoveMs < 8)
            return false;

        pointerGateOpen = false;
        lastPointerMoveMs = now;
        return true;
    }

    void Block::Shared::update (const Local::State& state)
    {
        // The theme is copied on every update; only the fonts are guarded by the check below.
        theme = state.getTheme();
        const auto newScale = sanitiseScale (state.getUiScale());

        // Fonts are made once per scale, not per block and paint: a long key has thousands of blocks.
        if (newScale != scale || regularFont.getTypefacePtr() == nullptr || regularFont.getHeight() != 16.0f * newScale)
        {
            // Both fonts share the same height of 16 * scale, so the single check on regularFont
            // covers boldFont as well.
            regularFont = makeFont (robotoRegular(), 16.0f * newScale);
            boldFont = makeFont (robotoBold(), 16.0f * newScale);
        }

        // Stored only after the comparison above, so that comparison sees the previous scale.
        scale = newScale;
    }

    //==============================================================================
    Block::Block (Local::State& s, int blockIndex, Shared& viewShared)
        : ZVComponent (&s),
          index (blockIndex),
          shared (viewShared)
    {
        HoverTarget::drawsHoverOfItsChildren (*this);
    }

    Block::~Block()
    {
        unsubscribeFromEvents();
    }

    float Block::getScale() const
    {
        // Reads the scale from the state on each call, so it can differ from shared.scale until
        // Shared::update runs again.
        return sanitiseScale (state->getUiScale());
    }

    //==============================================================================
    void Block::refreshInfo (const Local::BlockInfo& info)
    {
        // The type is clamped before the colour lookup, so a type of -3 is coloured as type 0.
        refreshInfo (info, getPartColour (state->getTheme(), juce::jlimit (0, BlockType::count - 1, info.type), info.colourCoded));
    }

    void Block::refreshInfo (const Local::BlockInfo& info, juce::Colour partColour)
    {
        blockType = juce::jlimit (0, BlockType::count - 1, info.type);
        partName = info.partName;
        partMute = info.mute;
        // pointerState packs four flags, one per byte: the low byte is the shape, then the end
        // handle, then the begin handle, and the top byte is the length box. packFlags writes the
        // same layout.
        shapeHovered       = (info.pointerState & 0xff) != 0;
        endHandleHovered   = (info.pointerState & 0xff00) != 0;
        beginHandleHovered = (info.pointerState & 0xff0000) != 0;
        // The top byte makes the int32 negative, so it is tested as unsigned.
        lengthBoxHovered   = ((juce::uint32) info.pointerState & 0xff000000u) != 0;
        // Negative start or length values from the state are clamped to 0; a length of 0 puts
        // every position at the shape's left edge.
        startBar = juce::jmax (0, info.startBar);
        lengthBars = juce::jmax (0, info.lengthBars);
        beatResolution = sanitiseGrid (info.beatResolution);
        colourCoded = info.colourCoded;

        // Set on every refresh so that placeHandle picks the right icon and dragHandleTo applies
        // the right limits.
        beginHandle.isBegin = true;
        endHandle.isBegin = false;

        // NaN compares false too: a damaged range shows as muted and is never written back.
        if (partMute.begin < partMute.end)
        {
            // The handles take the range only when it is valid; otherwise they keep their previous
            // positions.
            beginHandle.position = partMute.begin;
            endHandle.position = partMute.end;
        }
        else
        {
            partMute.muted = true;
        }

        // The name component does not exist until the first layout with a width, so it may be null
        // here.
        if (description != nullptr)
            description->setTooltip (partDescriptions[blockType]);
        colour = partColour;

        // A new block has no size yet: its first layout comes with its bounds.
        if (! getLocalBounds().isEmpty())
        {
            // The outline depends on the type's building heights, so a full layout is needed only
            // when the type has changed; size changes go through resized.
            if (laidOutType != blockType)
                layout (false);

            placeHandles();
            repaint();
        }
    }

    juce::Colour Block::getPartColour (const Theme& theme, int type, bool coded)
    {
        // Blocks without colour coding all use theme colour 6.
        const auto base = themeColour (theme, 6);

        if (! coded)
            return base;

        // Each type shifts the accent hue by (type + 1) / 8, wrapping at 1: type 0 is offset by
        // 0.125 and type 7 by 1.0, which lands back on the accent hue. The tint is half
        // transparent over the base colour.
        const auto hue = std::fmod (accentColour.getHue() + (float) (type + 1) * 0.125f, 1.0f);
        const auto tint = juce::Colour::fromHSV (hue, accentColour.getSaturation(), accentColour.getBrightness(), 1.0f)
                              .withAlpha ((juce::uint8) 128);
        return base.overlaidWith (tint);
    }

    juce::int32 Block::packFlags (bool a, bool b, bool c, bool d) noexcept
    {
        // For example, (true, false, true, false) gives 0x00010001.
        return (juce::int32) ((a ? 1u : 0u) | (b ? 0x100u : 0u) | (c ? 0x10000u : 0u) | (d ? 0x1000000u : 0u));
    }

    void Block::commitMute()
    {
        // Does nothing when hasPart() is false.
        if (! hasPart())
            return;

        // An invalid range is never written back, matching refreshInfo; the pointer flags are
        // written in every case. Both are stored per type, so all blocks of this type share them.
        if (partMute.begin < partMute.end)
            state->setPartMute (blockType, partMute);

        state->setPartPointerState (blockType, packFlags (shapeHovered, endHandleHovered, beginHandleHovered, lengthBoxHovered));
        // A drag may have moved the handles, so their shapes are rebuilt from the new positions.
        placeHandles();
    }

    void Block::notifyPartChanged()
    {
        commitMute();
        // Reloads the blocks of this type so they all show the committed range and hover.
        Events::fire (state->events, EventIds::reloadBlockType[(size_t) blockType]);
    }

    void Block::notifyArrangementChanged()
    {
        // Commits before firing, because the rebuild that follows deletes this block.
        commitMute();

        // The rebuild that follows deletes this block: keep what is needed on the stack.
        auto& global = *state->global;
        Events::fire (global.events, EventIds::arrangement);
    }

    void Block::setAllMutes (bool muted)
    {
        const auto snapshot = state->global->arrangement.getSnapshot();

        // Bounded both by the type count and by the number of lengths in the snapshot. Each range
        // keeps its begin and end; only the muted flag changes.
        for (int type = 0; type < BlockType::count && type < (int) snapshot.lengths.size(); ++type)
        {
            auto range = state->getPartMute (type);
            range.muted = muted;
            state->setPartMute (type, range);
        }

        // A single reload after all types are set, rather than one per type.
        Events::fire (state->events, EventIds::reloadBlocks);
    }

    void Block::setPartLength (int type, int lengthIndex)
    {
        // Returns without any change when the type or the length index is invalid.
        if (! isValidBlockType (type) || ! isValidLength (lengthIndex))
            return;

        state->global->arrangement.setLength (type, lengthIndex);
        // Round-tripping the part mute and the arrangement mute through their setters after the
        // length changes yields the fitted range that is read back below.
        state->setPartMute (type, state->getPartMute (type));
        state->setArrangementMute (state->getArrangementMute());

        // The block's own copy still holds the old length: do not write it back over the fitted range.
        if (type == blockType)
            partMute = state->getPartMute (type);

        // Commits the now-fitted partMute and rebuilds the arrangement.
        notifyArrangementChanged();
    }

    //==============================================================================
    Block::Layout Block::computeLayout (int type, int width, int height, float s, bool forPicture)
    {
        Layout result;
        // Negative sizes are clamped to 0, so every area is at worst empty.
        auto bounds = juce::Rectangle<int> (0, 0, juce::jmax (0, width), juce::jmax (0, height));

        // Slices from the bottom up: a length box of 40*s, then a shape area of 80*s (75*s for a
        // picture), and the remainder is the top area. With s = 1 and a height of 200, the box
        // spans y 160 to 200, the shape 80 to 160 and the top area 0 to 80. With a height of 100,
        // the box spans 60 to 100, the shape takes the remaining 0 to 60 and the top area is
        // empty.
        result.lengthBox = bounds.removeFromBottom (juce::jmin (bounds.getHeight(), (int) (40.0f * s)));
        const auto shapeUnits = forPicture ? 75.0f : 80.0f;
        result.shapeArea = bounds.removeFromBottom (juce::jmin (bounds.getHeight(), (int) (shapeUnits * s)));
        result.topArea = bounds;

        const auto area = result.shapeArea.toFloat();
        // The type's start and end building heights are scaled by the shape area's height.
        const auto left = getBuildingStartHeight (type) * area.getHeight();
        const auto right = getBuildingEndHeight (type) * area.getHeight();
        // The outline is a quadrilateral: bottom-left, up to the left height, a slope to the right
        // height, then down to bottom-right.
        result.outline.startNewSubPath (area.getX(), area.getBottom());
        result.outline.lineTo (area.getX(), area.getBottom() - left);
        result.outline.lineTo (area.getRight(), area.getBottom() - right);
        result.outline.lineTo (area.getRight(), area.getBottom());
        result.outline.closeSubPath();
        return result;
    }

    void Block::layout (bool forPicture)
    {
        const auto s = getScale();
        areas = computeLayout (blockType, getWidth(), getHeight(), s, forPicture);
        // Remembered so that refreshInfo re-lays out only when the type changes.
        laidOutType = blockType;

        // A block of no width (one of thousands) shows no name to hover.
        if (getWidth() <= 0)
        {
            if (description != nullptr)
                description->setBounds ({});

            return;
        }

        // Made with the first width: the thousands of blocks of a long key that get none need none.
        if (description == nullptr)
        {
            description = std::make_unique<Description> (*state, *this);
            description->setTooltip (partDescriptions[blockType]);
            addAndMakeVisible (*description);
        }

        // Uses the shared font when its height matches this scale; otherwise, because Shared has
        // not yet been updated for this scale, it builds a temporary font.
        const auto& font = shared.regularFont.getHeight() == 16.0f * s ? shared.regularFont : makeFont (robotoRegular(), 16.0f * s);
        const auto nameWidth = (int) font.getStringWidthFloat (partName);
        // The name sits at the length box's left edge, 2*s below its top, as wide as the text and
        // one 16*s line tall.
        description->setBounds (areas.lengthBox.getX(), (int) ((float) areas.lengthBox.getY() + 2.0f * s),
                               juce::jmax (0, nameWidth), juce::jmax (0, (int) (16.0f * s)));
    }

    void Block::resized()
    {
        layout (false);
        // The handle positions depend on the shape area's width, so they are re-placed after every
        // layout.
        placeHandles();
    }

    void Block::placeHandle (Handle& handle, int bars, juce::Rectangle<int> shapeArea, float s)
    {
        // The handle size is truncated to whole pixels: s = 1.5 gives 18.
        const auto d = (float) (int) (12.0f * s);
        // Converts the position to a fraction of the length. With 4 bars, a position of 1 and a
        // shape area at x 0 with width 200, the fraction is 0.25 and x is 50.
        const auto fraction = bars > 0 ? (float) (handle.position / bars) : 0.0f;
        // A non-finite fraction, such as one from a NaN position, falls back to the left edge; the
        // clamp keeps huge values out of the transform.
        const auto x = std::isfinite (fraction) ? juce::jlimit (-1.0e6f, 1.0e6f, fraction * (float) shapeArea.getWidth() + (float) shapeArea.getX())
                                                : (float) shapeArea.getX();
        // The handle's bottom sits on the bottom edge of the shape area.
        const auto y = (float) (shapeArea.getY() + shapeArea.getHeight()) - d;

        // The begin handle uses the right-pointing icon and the end handle the left-pointing one;
        // each unit icon is scaled to d and moved to (x, y).
        handle.shape = handle.isBegin ? Icons::handleRight() : Icons::handleLeft();
        handle.shape.applyTransform (juce::AffineTransform::scale (d, d).translated (x, y));
    }

    void Block::placeHandles()
    {
        const auto s = getScale();
        placeHandle (beginHandle, lengthBars, areas.shapeArea, s);
        placeHandle (endHandle, lengthBars, areas.shapeArea, s);
    }

    int Block::getPositionX (double position) const noexcept
    {
        // A zero length would divide by zero, so every position maps to the left edge.
        if (lengthBars <= 0)
            return areas.shapeArea.getX();

        return toPixel (position / lengthBars * areas.shapeArea.getWidth() + areas.shapeArea.getX());
    }

    juce::Rectangle<int> Block::getWindowRectangle() const noexcept
    {
        const auto left = getPositionX (partMute.begin);
        const auto right = getPositionX (partMute.end);
        // The window spans the full height between the begin and end pixels; an inverted range
        // gives it zero width.
        return { left, 0, juce::jmax (0, right - left), getHeight() };
    }

    void Block::clearPointerFlags() noexcept
    {
        shapeHovered = endHandleHovered = beginHandleHovered = lengthBoxHovered = false;
    }

    //==============================================================================
    Block::Handle* Block::getHandleAt (juce::Point<int> p) noexcept
    {
        const auto point = p.toFloat();

        // There is no handle while the part is muted, in the length box, outside the window or off
        // the outline, which is tested with a 1-pixel tolerance.
        if (partMute.muted || areas.lengthBox.contains (p) || ! getWindowRectangle().contains (p)
            || ! areas.outline.contains (point, 1.0f))
            return nullptr;

        return WindowHandles::findAt (point, beginHandle, endHandle, (double) lengthBars);
    }

    void Block::dragHandleTo (int x)
    {
        const auto width = getWidth();

        if (draggedHandle == nullptr || width <= 0)
            return;

        // Converts x to grid steps and rounds to the nearest step with +0.5 and floor. With a
        // width of 200, 4 bars, a resolution of 0.25 and x = 60: 60/200 * 4 = 1.2, divided by 0.25
        // is 4.8, plus 0.5 is 5.3, which gives 5 steps, or 1.25 bars.
        const auto steps = (float) x / (float) width * (float) lengthBars / (float) beatResolution + 0.5f;
        auto p = (double) toPixel (std::floor (steps)) * beatResolution;
        // The begin handle is held between 0 and lengthBars - 1, and the end handle between 1 and
        // lengthBars.
        const auto lower = draggedHandle->isBegin ? 0.0 : 1.0;
        const auto upper = draggedHandle->isBegin ? (double) lengthBars - 1.0 : (double) lengthBars;
        p = p < lower ? lower : juce::jmin (p, upper);
        draggedHandle->position = p;

        // The handles stay at least one grid step apart, and never less than a quarter bar.
        const auto gap = juce::jmax (0.25, beatResolution);

        // The dragged handle pushes the other one away. With 4 bars, a gap of 0.25 and begin at 1,
        // dragging end to 1.25 meets the <= test and sets begin to 1.0.
        if (draggedHandle->isBegin && endHandle.position - beginHandle.position < gap)
            endHandle.position = beginHandle.position + gap;
        else if (! draggedHandle->isBegin && endHandle.position - beginHandle.position <= gap)
            beginHandle.position = endHandle.position - gap;

        // Only the block's own copy changes here; notifyPartChanged commits it to the state later.
        partMute.begin = beginHandle.position;
        partMute.end = endHandle.position;
    }

    void Block::mouseMove (const juce::MouseEvent& e)
    {
        // mouseDrag comes through here too, so moves during a drag are thinned by the same gate.
        if (! shared.passPointerGate())
            return;

        // No hover changes while a menu is open, while collapsed, or when the block has no part.
        if (state->isMenuOpen() || state->isCollapsed() || ! hasPart())
            return;

        // Length-box hover persists only while its menu is open; the lengths display is reset here
        // and turned back on by the length-box branch.
        lengthBoxHovered = lengthMenuOpen;
        state->setShowLengths (false);

        const auto point = juce::Point<float> ((float) e.x, (float) e.y);

        // During a drag the hover flags stay as they were when the press happened; only the
        // dragged handle moves.
        if (draggedHandle != nullptr)
        {
            dragHandleTo (e.x);
        }
        else if (areas.lengthBox.contains (e.x, e.y))
        {
            clearPointerFlags();
            lengthBoxHovered = true;
            state->setShowLengths (true);
        }
        else if (partMute.muted)
        {
            hoveredHandle = nullptr;
            // A muted part shows shape hover but never handles.
            shapeHovered = areas.outline.contains (point, 1.0f);
        }
        else if (getWindowRectangle().contains (e.x, e.y) && areas.outline.contains (point, 1.0f))
        {
            shapeHovered = true;
            hoveredHandle = getHandleAt (e.getPosition());
            endHandleHovered = hoveredHandle == &endHandle;
            beginHandleHovered = hoveredHandle == &beginHandle;
        }
        else
        {
            hoveredHandle = nullptr;
            clearPointerFlags();
        }

        // Every move the gate lets through is committed and fires a reload, so all blocks of this
        // type show the same hover.
        notifyPartChanged();
    }

    void Block::mouseDrag (const juce::MouseEvent& e)
    {
        // Dragging takes exactly the same path as a plain move.
        mouseMove (e);
    }

    void Block::mouseExit (const juce::MouseEvent&)
    {
        // Clears all hover except the length box's while its menu is still open.
        clearPointerFlags();
        lengthBoxHovered = lengthMenuOpen;
        state->setShowLengths (false);
        notifyPartChanged();
    }

    void Block::mouseUp (const juce::MouseEvent& e)
    {
        // The drag ends where the button comes up, whichever of its moves the gate let through.
        if (draggedHandle != nullptr && hasPart() && ! state->isMenuOpen() && ! state->isCollapsed())
            dragHandleTo (e.x);

        // Ends any drag and clears the handle hover; shape hover is left for the next move or
        // exit.
        draggedHandle = nullptr;
        hoveredHandle = nullptr;
        endHandleHovered = beginHandleHovered = false;
        notifyPartChanged();
    }

    void Block::mouseDown (const juce::MouseEvent& e)
    {
        // A collapsed view ignores presses.
        if (state->isCollapsed())
            return;

        // With a menu open, a press only closes it.
        if (state->isMenuOpen())
        {
            state->setMenuOpen (false);
            return;
        }

        if (! hasPart())
            return;

        const auto point = juce::Point<float> ((float) e.x, (float) e.y);
        const auto onShape = areas.outline.contains (point, 1.0f);
        const auto inWindow = getWindowRectangle().contains (e.x, e.y);
        const auto inBox = areas.lengthBox.contains (e.x, e.y);
        const auto ctrl = e.mods.isCtrlDown();
        // Ctrl counts as a popup click, matching right-click.
        const auto popupClick = e.mods.isRightButtonDown() || ctrl;

        // A popup opens only on the shape or the box, and only inside the window.
        if (popupClick && (onShape || inBox) && inWindow)
        {
            // mouseUp runs first, so any drag ends and the handle hover clears before the menu
            // takes over.
            mouseUp (e);
            showContextMenu();
            return;
        }

        // What lies under the press decides, not the hover: that is as old as the last move the gate
        // let through, and a pointer that jumped here from another window brought none at all.
        hoveredHandle = getHandleAt (e.getPosition());

        if (hoveredHandle != nullptr)
        {
            // The drag itself continues in mouseMove and finishes in mouseUp.
            draggedHandle = hoveredHandle;
            shapeHovered = true;
            endHandleHovered = draggedHandle == &endHandle;
            beginHandleHovered = draggedHandle == &beginHandle;
            notifyPartChanged();
            return;
        }

        if (onShape)
        {
            // A Ctrl press on the shape inside the window already opened the popup above, so this
            // insert happens only for Ctrl presses outside the window.
            if (ctrl)
            {
                // Inserts a block of this type just after this one.
                state->insertBlock (blockType, index + 1);
                notifyArrangementChanged();
            }
            else if (e.mods.isShiftDown())
            {
                state->removeBlock (index);
                clearPointerFlags();
                notifyArrangementChanged();
            }
            else if (partMute.muted)
            {
                // Unmutes by resetting the range to the whole block, from 0 to lengthBars, and
                // moves both handles to match.
                partMute = { false, 0.0, (double) lengthBars, (double) lengthBars };
                beginHandle.position = 0.0;
                endHandle.position = (double) lengthBars;
                notifyPartChanged();
            }
            else if (e.mods.isRightButtonDown() || ! inWindow)
            {
            }
            else
            {
                // A press inside the window mutes the part and keeps its begin and end for a later
                // unmute.
                partMute.muted = true;
                notifyPartChanged();
            }
        }
        else if (inBox)
        {
            // Reached for a plain press on the length box; Ctrl or right presses there inside the
            // window opened the popup instead.
            showLengthMenu();
        }
        else if (e.mods.isShiftDown())
        {
            // On the background, Shift mutes every part and Ctrl unmutes them all.
            setAllMutes (true);
        }
        else if (ctrl)
        {
            setAllMutes (false);
        }
    }

    //==============================================================================
    juce::PopupMenu Block::buildContextMenu()
    {
        juce::PopupMenu menu;
        const auto count = countBlocks (*state);
        const auto genre = state->global->getGenre();
        // The actions capture copies of these values and use this block only after checking self.
        auto* localState = state;
        const auto type = blockType;
        const auto at = index;
        juce::Component::SafePointer<Block> self (this);

        // Each action re-checks the block it was built for; the block itself may be gone by then.
        auto onBlock = [localState, at, type, self] (std::function<void (Block&)> action)
        {
            return [=]
            {
                if (self != nullptr && stillHolds (*localState, at, type))
                    action (*self);
            };
        };

        // Duplicate and Add are offered only while the arrangement is below its maximum number of
        // blocks.
        if (count < maxBlocks)
        {
            addMenuItem (menu, "Duplicate", true, onBlock ([] (Block& b)
            {
                b.state->insertBlock (b.blockType, b.index + 1);
                b.notifyArrangementChanged();
            }), ctrlHint + " Click");

            juce::PopupMenu add;

            for (int t = 0; t < BlockType::count; ++t)
                add.addItem (getPartName (genre, t), onBlock ([t] (Block& b)
                {
                    b.state->insertBlock (t, b.index + 1);
                    b.notifyArrangementChanged();
                }));

            menu.addSubMenu ("Add", add);
        }

        juce::PopupMenu change;

        for (int t = 0; t < BlockType::count; ++t)
            change.addItem (getPartName (genre, t), onBlock ([t] (Block& b)
            {
                b.state->setBlockType (b.index, t);
                b.notifyArrangementChanged();
            }));

        menu.addSubMenu ("Change To", change);

        // Swaps the types of this block and a neighbour. The snapshot is taken before either
        // write, so the block's own type is not lost.
        auto swapWith = [] (Block& b, int other)
        {
            const auto snapshot = b.state->global->arrangement.getSnapshot();

            if (! juce::isPositiveAndBelow (other, (int) snapshot.blocks.size()))
                return;

            const auto own = snapshot.blocks[(size_t) b.index];
            b.state->setBlockType (b.index, snapshot.blocks[(size_t) other]);
            b.state->setBlockType (other, own);
            b.notifyArrangementChanged();
        };

        // Move Left is offered only if this is not the first block, and Move Right only if it is
        // not the last.
        if (index > 0)
            menu.addItem ("Move Left", onBlock ([swapWith] (Block& b) { swapWith (b, b.index - 1); }));

        if (index < count - 1)
            menu.addItem ("Move Right", onBlock ([swapWith] (Block& b) { swapWith (b, b.index + 1); }));

        // Delete is offered only when more than one block exists, so the menu gives no way to
        // delete the last block.
        if (count > 1)
        {
            menu.addSeparator();
            addMenuItem (menu, "Delete", true, onBlock ([] (Block& b)
            {
                b.state->removeBlock (b.index);
                b.notifyArrangementChanged();
            }), "Shift Click");
        }

        menu.addSeparator();
        // The hints name the background clicks in mouseDown that do the same thing.
        addMenuItem (menu, "Mute All", true, onBlock ([] (Block& b) { b.setAllMutes (true); }), "Shift Click Bkgd");
        addMenuItem (menu, "Unmute All", true, onBlock ([] (Block& b) { b.setAllMutes (false); }), ctrlHint + " Click Bkgd");
        menu.addSeparator();
        // Cancel closes the menu without changing anything.
        menu.addItem ("Cancel", [] {});
        return menu;
    }

    juce::PopupMenu Block::buildLengthMenu()
    {
        juce::PopupMenu menu;
        menu.addItem ("Cancel", [] {});
        menu.addSeparator();

        auto* localState = state;
        const auto type = blockType;
        const auto at = index;
        juce::Component::SafePointer<Block> self (this);

        for (int i = 0; i < Length::count; ++i)
        {
            // Each item is labelled with a bar count and ticks the current length, but its action
            // passes the length index i, not the bar count.
            juce::PopupMenu::Item item { juce::String (barLengths[(size_t) i]) };
            item.setTicked (barLengths[(size_t) i] == lengthBars);
            item.setAction ([localState, at, type, self, i]
            {
                if (self != nullptr && stillHolds (*localState, at, type))
                    self->setPartLength (type, i);
            });
            menu.addItem (std::move (item));
        }

        return menu;
    }

    void Block::showContextMenu()
    {
        // Set before the menu shows so that painting highlights the block while it is open; the
        // callback clears it only if the block still exists.
        contextMenuOpen = true;
        const auto s = getScale();
        auto options = besideThePress (juce::Desktop::getMousePosition()).withStandardItemHeight ((int) (20.0f * s));

        juce::Component::SafePointer<Block> self (this);
        showMenu (buildContextMenu(), *this, *state, options, [self] (int)
        {
            if (self != nullptr)
                self->onContextMenuClosed();
        });
    }

    void Block::onContextMenuClosed()
    {
        contextMenuOpen = false;
        repaint();
    }

    void Block::showLengthMenu()
    {
        lengthMenuOpen = true;
        const auto s = getScale();
        // The menu is at least as wide as the length box, 40*s.
        const auto boxWidth = (int) (40.0f * s);
        // Centred on the block in its own units, then on the screen (where the host may scale the window).
        const auto target = localAreaToGlobal (juce::Rectangle<int> (getWidth() / 2 - boxWidth / 2, 0, boxWidth, getHeight()));

        auto options = juce::PopupMenu::Options().withTargetScreenArea (target)
                                                 .withMinimumWidth (boxWidth)
                                                 .withStandardItemHeight ((int) (20.0f * s))
                                                 .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards);

        juce::Component::SafePointer<Block> self (this);
        showMenu (buildLengthMenu(), *this, *state, options, [self] (int)
        {
            if (self != nullptr)
                self->onLengthMenuClosed();
        });
    }

    void Block::onLengthMenuClosed()
    {
        // Clears the menu flag, the lengths display and the box hover, then commits so that every
        // block of this type updates.
        lengthMenuOpen = false;
        state->setShowLengths (false);
        lengthBoxHovered = false;
        notifyPartChanged();
    }

    //==============================================================================
    void Block::paint (juce::Graphics& g)
    {
        // A block of a pixel or two (one of a long imported key's thousands) is all frame whatever its
        // state: the outline's stroke and the length box's border cover it whole.
        if ((float) getWidth() <= 2.0f * shared.scale && ! state->isCollapsed())
        {
            paintNarrowColumn (g, shared.theme, areas, shared.scale, getWidth());
            return;
        }

        // The Appearance holds pointers to this block's layout and handles, so it is valid only
        // during this call.
        Appearance look;
        look.theme = &shared.theme;
        look.scale = shared.scale;
        look.regularFont = shared.regularFont;
        look.boldFont = shared.boldFont;
        look.width = getWidth();
        look.height = getHeight();
        look.layout = &areas;
        look.beginHandle = &beginHandle;
        look.endHandle = &endHandle;
        look.colour = colour;
        look.partName = partName;
        look.partMute = partMute;
        look.startBar = startBar;
        look.lengthBars = lengthBars;
        look.shapeHovered = shapeHovered;
        look.endHandleHovered = endHandleHovered;
        look.beginHandleHovered = beginHandleHovered;
        look.lengthBoxHovered = lengthBoxHovered;
        look.contextMenuOpen = contextMenuOpen;
        look.lengthMenuOpen = lengthMenuOpen;
        look.showLengths = state->getShowLengths();
        look.menuOpen = state->isMenuOpen();
        look.collapsed = state->isCollapsed();
        // Passing true counts the name component as part of the block.
        look.pointerOver = isMouseOver (true);

        // The pointer position is read only when the pointer is over the block.
        if (look.pointerOver)
            look.pointer = getMouseXYRelative();

        paintAppearance (g, look);
    }

    void Block::paintNarrowColumn (juce::Graphics& g, const Theme& theme, const Layout& areas, float s, int width)
    {
        // Fills in the frame colour from just above the outline's top, or from the box top if that
        // is higher, down to the box bottom.
        const auto top = juce::jmin (areas.outline.getBounds().getY() - s, (float) areas.lengthBox.getY());
        g.setColour (themeColour (theme, 1));
        g.fillRect (juce::Rectangle<float> (0.0f, top, (float) width, (float) areas.lengthBox.getBottom() - top));
    }

    void Block::drawLengthBoxContent (juce::Graphics& g, const Appearance& look)
    {
        const auto& theme = *look.theme;
        const auto s = look.scale;
        const auto& box = look.layout->lengthBox;
        const auto bars = look.lengthBars;
        const auto b = (int) (4.0f * s);
        // The 4*s inset is limited to half of each side, so inner never goes negative.
        const auto inner = box.reduced (juce::jmin (b, box.getWidth() / 2), juce::jmin (b, box.getHeight() / 2));

        // Too narrow for a letter: a long imported key gives blocks of a pixel or less.
        if (inner.getWidth() < 4)
            return;

        g.setColour (themeColour (theme, 3));
        g.setFont (look.regularFont);
        g.drawText (look.partName, inner, juce::Justification::topLeft, false);
        g.setFont (look.boldFont);

        // Normally shows startBar + lengthBars + 1, bottom right (a start of 8 and a length of 4
        // gives 13); while lengths are shown or the length menu is open, it shows the length,
        // centred.
        if (! look.showLengths && ! look.lengthMenuOpen)
            g.drawText (juce::String (look.startBar + bars + 1), inner, juce::Justification::bottomRight, true);
        else
            g.drawText (juce::String (bars), inner, juce::Justification::centredBottom, true);

        // The arrow appears only while the pointer is on the box, not collapsed and with no menu
        // open, and it reuses the text colour already set.
        if (look.pointerOver && box.contains (look.pointer) && ! look.collapsed && ! look.menuOpen)
        {
            g.fillPath (Icons::arrowDown(), juce::AffineTransform::scale (5.0f * s)
                                                .translated ((float) box.getCentreX() + 14.0f * s,
                                                             (float) box.getBottom() - 12.0f * s));
        }
    }

    void Block::paintAppearance (juce::Graphics& g, const Appearance& look)
    {
        const auto& theme = *look.theme;
        const auto s = look.scale;
        const auto& areas = *look.layout;
        const auto& outline = areas.outline;
        const auto bars = look.lengthBars;

        // Does the same mapping as getPositionX, but from the Appearance's values.
        auto xOf = [&] (double p)
        {
            if (bars <= 0)
                return areas.shapeArea.getX();

            return toPixel (p / bars * areas.shapeArea.getWidth() + areas.shapeArea.getX());
        };

        const auto left = xOf (look.partMute.begin);
        const auto right = xOf (look.partMute.end);
        const auto window = juce::Rectangle<int> (left, 0, juce::jmax (0, right - left), look.height);
        const auto muted = look.partMute.muted;
        // Being in the window is not enough; the pointer must also be on the outline.
        const auto pointerInWindow = look.pointerOver && window.contains (look.pointer)
                                     && outline.contains (look.pointer.toFloat());

        const auto highlighted = look.lengthBoxHovered || look.contextMenuOpen;
        const auto& box = areas.lengthBox;

        // A part sounding over the whole block, without pointer or menu: every veiled layer below would
        // be covered by the sounding one, so only that is drawn (the common case, and a long key's).
        const auto plain = ! muted && left <= 0 && right >= look.width && ! look.shapeHovered && ! highlighted
                           && ! look.beginHandleHovered && ! look.endHandleHovered && ! pointerInWindow;

        // Repeats paint's narrow-block check so that a direct call draws the same result.
        if (! look.collapsed && (float) look.width <= 2.0f * s)
        {
            paintNarrowColumn (g, theme, areas, s, look.width);
            return;
        }

        // In the plain case the block gets its colour fill, a 2*s frame and the box with a 1*s
        // border; a collapsed view draws only the box.
        if (plain)
        {
            if (! look.collapsed)
            {
                g.setColour (look.colour);
                g.fillPath (outline);
                g.setColour (themeColour (theme, 1));
                g.strokePath (outline, juce::PathStrokeType (2.0f * s));
            }

            g.setColour (themeColour (theme, 8));
            g.fillRect (box);
            drawLengthBoxContent (g, look);
            g.setColour (themeColour (theme, 1));
            g.drawRect (box.toFloat(), s);
            return;
        }

        if (! look.collapsed)
        {
            // Veils the whole shape first; the sounding part is then drawn over it, clipped to the
            // window.
            g.setColour (look.colour.overlaidWith (themeColour (theme, 2)));
            g.fillPath (outline);
            g.setColour (themeColour (theme, 2));
            g.fillPath (outline);

            if (! muted)
            {
                juce::Graphics::ScopedSaveState saved (g);
                // Clipping to both the window and the outline keeps the colour and the highlights
                // inside the sounding part of the shape.
                g.reduceClipRegion (window);
                g.reduceClipRegion (outline);
                g.setColour (look.colour);
                g.fillPath (outline);

                // A hovered begin handle is drawn in colour 10, with a 3*s bar along the window's
                // left edge; the end handle gets the same treatment at the right edge.
                if (look.beginHandleHovered && look.beginHandle != nullptr)
                {
                    g.setColour (themeColour (theme, 10));
                    g.fillPath (look.beginHandle->shape, juce::AffineTransform::translation (-1.0f, 0.0f));
                    g.fillRect (left, areas.shapeArea.getY(), (int) (3.0f * s), areas.shapeArea.getHeight());
                }
                else if (look.endHandleHovered && look.endHandle != nullptr)
                {
                    g.setColour (themeColour (theme, 10));
                    g.fillPath (look.endHandle->shape);
                    g.fillRect ((int) ((float) right - 3.0f * s), areas.shapeArea.getY(), (int) (3.0f * s), areas.shapeArea.getHeight());
                }
                else
                {
                    if (look.shapeHovered || look.contextMenuOpen)
                    {
                        g.setColour (themeColour (theme, 7));
                        // The 6*s stroke is clipped to the outline, so only its inner half shows
                        // as a hover border.
                        g.strokePath (outline, juce::PathStrokeType (6.0f * s));
                        g.drawRect (window, (int) (3.0f * s));
                    }

                    // Both handles are shown in colour 9 while the pointer is in the window and no
                    // menu is open.
                    if (pointerInWindow && ! look.menuOpen && look.beginHandle != nullptr && look.endHandle != nullptr)
                    {
                        g.setColour (themeColour (theme, 9));
                        g.fillPath (look.beginHandle->shape, juce::AffineTransform::translation (-1.0f, 0.0f));
                        g.fillPath (look.endHandle->shape);
                    }
                }
            }
            else if ((look.shapeHovered || look.contextMenuOpen) && ! look.beginHandleHovered && ! look.endHandleHovered)
            {
                juce::Graphics::ScopedSaveState saved (g);
                g.reduceClipRegion (outline);
                g.setColour (themeColour (theme, 7));
                g.strokePath (outline, juce::PathStrokeType (6.0f * s));
            }

            g.setColour (themeColour (theme, 1));
            // The frame is stroked last, so it lies over every layer above it.
            g.strokePath (outline, juce::PathStrokeType (2.0f * s));

            if ((look.beginHandleHovered || look.endHandleHovered) && look.pointerOver && ! look.menuOpen)
            {
                const auto p = look.beginHandleHovered ? look.partMute.begin : look.partMute.end;
                g.setFont (look.regularFont);
                g.setColour (themeColour (theme, 3));
                // While a handle is hovered, its position is shown in the top area, truncated to
                // two decimals: 1.257 over 4 bars reads as 1.25 / 4.
                g.drawText (formatBars (std::trunc (p * 100.0) / 100.0) + " / " + juce::String (bars),
                            areas.topArea, juce::Justification::centred, false);
            }
        }

        // The box is veiled the same way as the shape, then redrawn unveiled inside the window
        // below.
        g.setColour (themeColour (theme, 8).overlaidWith (themeColour (theme, 2)));
        g.fillRect (box);
        drawLengthBoxContent (g, look);
        g.setColour (themeColour (theme, 2));
        g.fillRect (box);

        const auto thick = (int) (3.0f * s);

        if (! muted)
        {
            {
                juce::Graphics::ScopedSaveState saved (g);
                // Only the part of the box inside the window is drawn unveiled.
                g.reduceClipRegion (window);
                g.reduceClipRegion (box);
                g.setColour (themeColour (theme, 8));
                g.fillRect (box);
                drawLengthBoxContent (g, look);
            }

            if (highlighted)
            {
                juce::Graphics::ScopedSaveState saved (g);
                g.reduceClipRegion (window);
                // The highlighted window outline extends 1.5*s past each side so that its 3*s
                // border straddles the window's edges.
                const auto e = (int) (1.5f * s);
                g.setColour (themeColour (theme, 7));
                g.drawRect (box, thick);
                g.drawRect (juce::Rectangle<int> (left - e, 0, juce::jmax (0, right - left + 2 * e), look.height), thick);
            }
        }
        else if (highlighted)
        {
            // When muted, the highlight covers only the box.
            g.setColour (themeColour (theme, 7));
            g.drawRect (box, thick);
        }

        g.setColour (themeColour (theme, 1));
        // The box border is drawn last in every non-narrow case.
        g.drawRect (box.toFloat(), s);
    }
}
