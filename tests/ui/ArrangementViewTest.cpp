/*
 * Drives an ArrangementView built on the fixture's shared state by calling its blocks' mouse
 * handlers directly. Each test then checks block bounds and outlines, pointer flags, the part's
 * audio range read back through audioRangeOf, the shared arrangement's block list and the popup
 * menus. makeView gives every view a height of 140 pixels, so handles lie around y 88 and length
 * boxes around y 120 in each test. move opens the pointer gate before every hover so that no move
 * is dropped, while press goes straight to mouseDown. Most cases reset mutes with setPartMute and
 * build a fresh view so that each case starts from the state it set. The last test needs a real
 * display and moves the native pointer.
 */
#include "ArrangementFixture.h"

#include "MouseInput.h"
#include "NativeWindows.h"

#include <ui/arrangement/ArrangementView.h>
#include <ui/toolkit/PopupOwner.h>

using Components::ArrangementView;
using Components::Block;

namespace
{
    // Flattens only the top level of a menu into item texts, with "-" for each separator, so that
    // a whole menu can be compared against one StringArray.
    juce::StringArray menuTexts (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (it.getItem().isSeparator ? juce::String ("-") : it.getItem().text);

        return texts;
    }

    // Searches depth first into submenus (the true argument) and returns the first item whose text
    // matches, or nullptr. An item inside an earlier submenu therefore wins over a later top-level
    // item of the same text. The pointer is valid only while menu lives.
    const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text)
                return &it.getItem();

        return nullptr;
    }

    // Returns the block types of the shared arrangement's current snapshot, in order, for
    // comparison against expected vectors.
    std::vector<int> blocksOf (Local::State& state)
    {
        return state.global->arrangement.getSnapshot().blocks;
    }
}

class ArrangementViewTest : public ArrangementFixture
{
protected:
    /** A view of the given width at scale 1, 140 pixels high: shapes from y 20 to 100, length boxes below. */
    std::unique_ptr<ArrangementView> makeView (int width = 1200)
    {
        // The view keeps a pointer to the fixture's dawInfo, which outlives every view that a test
        // creates locally.
        auto view = std::make_unique<ArrangementView> (*state, &dawInfo);
        view->setBounds (0, 0, width, 140);
        return view;
    }

    void move (ArrangementView& view, int blockIndex, float x, float y, juce::ModifierKeys mods = {})
    {
        // Opening the gate first means this move is always handled, whatever the gate's clock
        // says.
        view.openPointerGate();
        auto& block = *view.getBlock (blockIndex);
        block.mouseMove (mouseAt (block, x, y, mods));
    }

    // Unlike move, press does not open the gate and does not hover first; it goes straight to
    // mouseDown in block-local coordinates.
    void press (ArrangementView& view, int blockIndex, float x, float y, juce::ModifierKeys mods = left)
    {
        auto& block = *view.getBlock (blockIndex);
        block.mouseDown (mouseAt (block, x, y, mods));
    }

    DawInfo dawInfo;
};

TEST_F (ArrangementViewTest, TilesBlocksByTheirBarsAtAnyWidth)
{
    // Each case gives a view width, the bar lengths and the expected bounds of the three blocks.
    struct Case { int width; std::vector<int> lengths; std::vector<juce::Rectangle<int>> expected; };

    // Verse 4, Chorus 8, Verse 4 bars (T = 16); the last block takes the remainder.
    const std::vector<int> lengths { Length::Four, Length::Eight, 3, 3, 3, 3, 3, 3 };

    // Block edges fall at floor(width × startBar / 16). At 1070, 1070 × 4 / 16 = 267.5 gives 267
    // and 1070 × 12 / 16 = 802.5 gives 802, so the widths are 267, 535 and the remaining 268. At 7
    // the edges fall at 1 and 5, giving widths 1, 4 and 2. At 0 every block is empty.
    const Case cases[] {
        { 1070, lengths, { { 0, 0, 267, 140 }, { 267, 0, 535, 140 }, { 802, 0, 268, 140 } } },
        { 1000, lengths, { { 0, 0, 250, 140 }, { 250, 0, 500, 140 }, { 750, 0, 250, 140 } } },
        { 7,    lengths, { { 0, 0, 1, 140 },   { 1, 0, 4, 140 },     { 5, 0, 2, 140 } } },
        { 0,    lengths, { { 0, 0, 0, 140 },   { 0, 0, 0, 140 },     { 0, 0, 0, 140 } } },
    };

    // The lengths are indexed by block type: Verse is type 0 and takes Four, Chorus is type 1 and
    // takes Eight.
    setArrangement ({ BlockType::Verse, BlockType::Chorus, BlockType::Verse }, lengths);

    for (const auto& c : cases)
    {
        auto view = makeView (c.width);
        ASSERT_EQ (view->getNumBlocks(), 3);

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (view->getBlock (i)->getBounds(), c.expected[(size_t) i]) << "width " << c.width << ", block " << i;
    }

    // With a single block in the arrangement, that block fills the whole width, here an odd 999
    // pixels.
    setArrangement ({ BlockType::Bridge }, std::vector<int> (8, Length::Thirtytwo));
    auto single = makeView (999);
    EXPECT_EQ (single->getBlock (0)->getBounds(), juce::Rectangle<int> (0, 0, 999, 140));
}

TEST_F (ArrangementViewTest, DrawsEachBlockAsItsBuilding)
{
    setArrangement ({ BlockType::Chorus, BlockType::Intro, BlockType::Outro });
    auto view = makeView (1200);

    // Shape area from y 20 to 100 (80 high) at scale 1; the outline's top at each edge.
    auto topAt = [] (const Block& block, float x)
    {
        // Scans the column downwards in quarter-pixel steps and returns the first y inside the
        // outline. It returns the shape's bottom, 100, when the column is empty.
        const auto& outline = block.getLayout().outline;

        for (float y = 0.0f; y < 100.0f; y += 0.25f)
            if (outline.contains (x, y))
                return y;

        return 100.0f;
    };

    // Three blocks of equal length make each block 400 pixels wide. The Chorus is flat, with its
    // top at y 20 at both edges.
    EXPECT_NEAR (topAt (*view->getBlock (0), 1.0f), 20.0f, 0.5f);
    EXPECT_NEAR (topAt (*view->getBlock (0), 398.0f), 20.0f, 0.5f);
    // The Intro's top rises from 2/7 of the 80-pixel height (y ≈ 77.1) at its left edge to 3/7 (y
    // ≈ 65.7) at its right edge. The Outro mirrors this.
    EXPECT_NEAR (topAt (*view->getBlock (1), 0.5f), 100.0f - 80.0f * 2.0f / 7.0f, 0.5f);
    EXPECT_NEAR (topAt (*view->getBlock (1), 399.5f), 100.0f - 80.0f * 3.0f / 7.0f, 0.5f);
    EXPECT_NEAR (topAt (*view->getBlock (2), 0.5f), 100.0f - 80.0f * 3.0f / 7.0f, 0.5f);
    EXPECT_NEAR (topAt (*view->getBlock (2), 399.5f), 100.0f - 80.0f * 2.0f / 7.0f, 0.5f);
}

TEST_F (ArrangementViewTest, HoverReachesEveryBlockOfThePartOncePerTick)
{
    setArrangement ({ BlockType::Verse, BlockType::Chorus, BlockType::Verse });
    auto view = makeView();

    // A move right after one that was handled (above the shapes) is dropped: the clock stands still
    // however slowly the test runs.
    view->setPointerGateClock ([]() noexcept { return (juce::uint32) 1000; });
    move (*view, 0, 200, 5);
    auto& first = *view->getBlock (0);
    // This call bypasses move and so does not open the gate. It is dropped, and the other Verse
    // block gets no hover flag.
    first.mouseMove (mouseAt (first, 200, 90));
    EXPECT_FALSE (view->getBlock (2)->getPointerFlags()[0]);

    // Through the gate, the hover reaches both Verse blocks, because they are the same part, but
    // not the Chorus.
    move (*view, 0, 200, 90);
    EXPECT_TRUE (view->getBlock (0)->getPointerFlags()[0]);
    EXPECT_TRUE (view->getBlock (2)->getPointerFlags()[0]);
    EXPECT_FALSE (view->getBlock (1)->getPointerFlags()[0]);
    EXPECT_NE (state->getPartPointerState (BlockType::Verse), 0);

    // The begin handle's triangle hangs from the shape's bottom at the window's begin.
    move (*view, 0, 3, 88);
    // The begin-handle flag also appears on the other Verse block, so handle hover is shared by
    // the whole part.
    EXPECT_TRUE (view->getBlock (2)->getPointerFlags()[2]);

    // Over a length box every block shows its length.
    move (*view, 1, 200, 120);
    EXPECT_TRUE (state->getShowLengths());
    EXPECT_TRUE (view->getBlock (1)->getPointerFlags()[3]);

    // Leaving the block clears the lengths display and the part's pointer state together.
    view->getBlock (1)->mouseExit (mouseAt (*view->getBlock (1), -5, -5));
    EXPECT_FALSE (state->getShowLengths());
    EXPECT_EQ (state->getPartPointerState (BlockType::Chorus), 0);
}

TEST_F (ArrangementViewTest, HandleDragsSnapToTheGridAndReachTheAudioLoop)
{
    // The grid is in bars; dragTo is a block-local x; begin and end are the expected window in
    // bars.
    struct Case { double grid; bool beginHandle; float dragTo; double begin, end; };

    // The Verse block is 400 pixels for 4 bars, so 100 pixels make one bar. On a half-bar grid,
    // 150 pixels is 1.5 bars. On a quarter-bar grid, 140 pixels is 1.4 bars and snaps to 1.5 as
    // the nearer line. A begin dragged to 399 stops at bar 3, and ends dragged towards 0 stop at
    // bar 1.
    const Case cases[] {
        { 1.0,   true,  399.0f, 3.0, 4.0 },    // stops at the last bar, end stays at 4
        { 1.0,   false, 0.0f,   0.0, 1.0 },    // stops at 1, begin at 0
        { 0.5,   true,  150.0f, 1.5, 4.0 },
        { 0.25,  false, 140.0f, 0.0, 1.5 },
        { 0.001, false, 2.0f,   0.0, 1.0 },    // end at least 1
    };

    setArrangement ({ BlockType::Verse, BlockType::Chorus });

    for (const auto& c : cases)
    {
        // Each case starts from the full window 0 to 4, unmuted.
        state->setPartMute (BlockType::Verse, MuteMask::spanning (4.0));
        state->setBeatResolution (c.grid);
        // The grid change is announced on the events before the view is built.
        Events::fire (state->events, EventIds::beatRes);
        auto view = makeView (800);   // the Verse block is 400 pixels wide

        // x 3 and x 396 fall inside the 12-pixel handles at the two edges of the 400-pixel block.
        const auto handleX = c.beginHandle ? 3.0f : 396.0f;
        move (*view, 0, handleX, 88);
        press (*view, 0, handleX, 88);
        move (*view, 0, c.dragTo, 88, left);
        view->getBlock (0)->mouseUp (mouseAt (*view->getBlock (0), c.dragTo, 88));

        const auto range = audioRangeOf (BlockType::Verse);
        EXPECT_NEAR (range.begin, c.begin, 1e-9) << "grid " << c.grid << " drag to " << c.dragTo;
        EXPECT_NEAR (range.end, c.end, 1e-9) << "grid " << c.grid << " drag to " << c.dragTo;
        // A handle drag only moves the window and never mutes the part.
        EXPECT_FALSE (range.muted);
    }
}

TEST_F (ArrangementViewTest, FreeGridKeepsAQuarterBarOpen)
{
    setArrangement ({ BlockType::Verse, BlockType::Chorus });
    state->setBeatResolution (0.001);
    // The braces read muted, begin, end, length: an unmuted window of the last bar of 4.
    state->setPartMute (BlockType::Verse, { false, 3.0, 4.0, 4.0 });
    auto view = makeView (800);

    move (*view, 0, 396, 88);
    press (*view, 0, 396, 88);
    // 305 pixels is 3.05 bars, but the end is held a quarter bar past the begin at 3.0.
    move (*view, 0, 305, 88, left);

    const auto range = audioRangeOf (BlockType::Verse);
    EXPECT_NEAR (range.end - range.begin, 0.25, 1e-9);
}

TEST_F (ArrangementViewTest, OverlappingHandlesGoToTheNearerEdgeUnlessOnlyTheOtherCanWiden)
{
    // The Verse block is 100 pixels for 4 bars: a quarter-bar window lies under both 12-pixel handles.
    struct Case { const char* what; MuteMask start; bool nearerBegin; float dragTo; MuteMask range; };

    // At 25 pixels per bar, the first two drags move the grabbed edge to bar 1 and bar 3. In the
    // last two cases the nearer handle cannot widen the window, because the window sits at the
    // part's end or at 0. The other edge is taken instead and dragged to 50 pixels, which is bar
    // 2.
    const Case cases[] {
        { "nearer the begin",                    { false, 2.0, 2.25, 4.0 }, true,  25.0f, { false, 1.0, 2.25, 4.0 } },
        { "nearer the end",                      { false, 2.0, 2.25, 4.0 }, false, 75.0f, { false, 2.0, 3.0, 4.0 } },
        { "nearer the end, which is at the end", { false, 3.75, 4.0, 4.0 }, false, 50.0f, { false, 2.0, 4.0, 4.0 } },
        { "nearer the begin, which is at 0",     { false, 0.0, 0.25, 4.0 }, true,  50.0f, { false, 0.0, 2.0, 4.0 } },
    };

    setArrangement ({ BlockType::Verse, BlockType::Chorus });
    state->setBeatResolution (0.25);

    for (const auto& c : cases)
    {
        state->setPartMute (BlockType::Verse, c.start);
        auto view = makeView (200);
        auto& block = *view->getBlock (0);

        const auto beginArea = block.getBeginHandle().shape.getBounds();
        const auto endArea = block.getEndHandle().shape.getBounds();
        // Guards the premise: without overlapping handles the cases would test nothing.
        ASSERT_TRUE (beginArea.intersects (endArea)) << c.what;
        // One pixel inside the outer edge of the chosen handle's area.
        const auto x = c.nearerBegin ? beginArea.getX() + 1.0f : endArea.getRight() - 1.0f;

        press (*view, 0, x, beginArea.getCentreY());
        move (*view, 0, c.dragTo, beginArea.getCentreY(), left);
        block.mouseUp (mouseAt (block, c.dragTo, beginArea.getCentreY()));
        EXPECT_EQ (audioRangeOf (BlockType::Verse), c.range) << c.what;
    }
}

TEST_F (ArrangementViewTest, PressGoesByWhereItLandsWhateverTheHoverWas)
{
    // The Verse block is 400 pixels for 4 bars: the begin handle lies at x 0 to 12, the end handle
    // at 388 to 400, both around y 88. A hover of -1 is none: the pointer jumped in from elsewhere
    // and the gate let no move through before the press.
    struct Case { const char* what; float hoverX; bool mutedAfterHover; float pressX; bool dragThroughGate; MuteMask range; };

    // Each case names the hover, the press position and the way the drag arrives, with the window
    // expected after the release at x 200, which is bar 2. A press on a handle moves that handle
    // whatever was hovered. A press inside the window mutes it and keeps the window. A press on a
    // part muted after the hover unmutes it over the whole part without dragging.
    const Case cases[] {
        { "no hover, press on the end handle",          -1.0f, false, 396.0f, true,  { false, 0.0, 2.0, 4.0 } },
        { "no hover, nor a move until the release",     -1.0f, false, 396.0f, false, { false, 0.0, 2.0, 4.0 } },
        { "end handle hovered, press on the begin one", 396.0f, false, 3.0f, true,   { false, 2.0, 4.0, 4.0 } },
        { "end handle hovered, press inside",           396.0f, false, 200.0f, true, { true, 0.0, 4.0, 4.0 } },
        { "handle hovered, then the part muted",        396.0f, true,  396.0f, true, { false, 0.0, 4.0, 4.0 } },
    };

    setArrangement ({ BlockType::Verse, BlockType::Chorus });

    for (const auto& c : cases)
    {
        state->setPartMute (BlockType::Verse, MuteMask::spanning (4.0));
        auto view = makeView (800);
        auto& block = *view->getBlock (0);

        // A hoverX of -1 skips the hover completely.
        if (c.hoverX >= 0.0f)
            move (*view, 0, c.hoverX, 88);

        if (c.mutedAfterHover)
        {
            state->setPartMute (BlockType::Verse, { true, 0.0, 4.0, 4.0 });
            // Makes the view pick up the mute that was set behind its back after the hover.
            view->refreshBlocks();
        }

        press (*view, 0, c.pressX, 88);

        // Dragged to the middle, through the gate or with every move held back until the release.
        if (c.dragThroughGate)
            move (*view, 0, 200, 88, left);
        else
            block.mouseDrag (mouseAt (block, 200, 88));

        block.mouseUp (mouseAt (block, 200, 88));
        EXPECT_EQ (audioRangeOf (BlockType::Verse), c.range) << c.what;
    }
}

TEST_F (ArrangementViewTest, ClicksMuteUnmuteDuplicateAndRemove)
{
    setArrangement ({ BlockType::Verse, BlockType::Chorus });
    auto view = makeView (800);
    // Counts arrangement announcements, which rise by one for each edit made through a click.
    ArrangementCounter counter (*state);

    // x 200 is bar 2 of the 400-pixel Verse, and y 90 lies inside the shape.
    press (*view, 0, 200, 90);   // inside the sounding window: mute, window kept
    EXPECT_TRUE (audioRangeOf (BlockType::Verse).muted);
    EXPECT_EQ (audioRangeOf (BlockType::Verse).end, 4.0);

    state->setPartMute (BlockType::Verse, { true, 1.0, 2.0, 4.0 });
    view->refreshBlocks();
    // Unmuting discards the old window 1 to 2 and sounds the whole part.
    press (*view, 0, 200, 90);   // on a muted part: unmute over the whole part
    EXPECT_EQ (audioRangeOf (BlockType::Verse), MuteMask::spanning (4.0));

    state->setPartMute (BlockType::Verse, { false, 2.0, 4.0, 4.0 });
    view->refreshBlocks();

    // x 50 is bar 0.5, outside the window 2 to 4. A right click there opens no menu, changes
    // nothing and announces nothing.
    press (*view, 0, 50, 90, right);   // outside the window: nothing
    EXPECT_FALSE (state->isMenuOpen());
    EXPECT_FALSE (audioRangeOf (BlockType::Verse).muted);
    EXPECT_EQ (counter.count, 0);

    press (*view, 0, 50, 90, ctrl | left);   // ctrl outside the window duplicates at once
    // The duplicate goes in right after the clicked block.
    EXPECT_EQ (blocksOf (*state), (std::vector<int> { BlockType::Verse, BlockType::Verse, BlockType::Chorus }));
    EXPECT_EQ (counter.count, 1);
    ASSERT_EQ (view->getNumBlocks(), 3);

    // Block 2 is the Chorus; y 50 lies on its shape.
    press (*view, 2, 100, 50, shift | left);   // shift on the shape removes
    EXPECT_EQ (blocksOf (*state), (std::vector<int> { BlockType::Verse, BlockType::Verse }));
    EXPECT_EQ (counter.count, 2);
    EXPECT_EQ (view->getNumBlocks(), 2);

    // The last block stays; the click still announces the (unchanged) arrangement.
    setArrangement ({ BlockType::Air });
    // The event rebuilds the view to one block before the press.
    Events::fire (state->global->events, EventIds::arrangement);
    press (*view, 0, 400, 90, shift | left);
    // A shift click cannot remove the only block.
    EXPECT_EQ (blocksOf (*state), std::vector<int> { BlockType::Air });
}

TEST_F (ArrangementViewTest, BackgroundClicksMuteOrUnmuteEveryPartKeepingWindows)
{
    setArrangement ({ BlockType::Verse, BlockType::Chorus });
    state->setPartMute (BlockType::Chorus, { false, 1.0, 3.0, 4.0 });
    auto view = makeView (800);

    // y 10 lies above the shapes, on the background.
    press (*view, 0, 200, 10, shift | left);

    for (int type = 0; type < BlockType::count; ++type)
        EXPECT_TRUE (audioRangeOf (type).muted) << type;

    press (*view, 0, 200, 10, ctrl | left);

    for (int type = 0; type < BlockType::count; ++type)
        EXPECT_FALSE (audioRangeOf (type).muted) << type;

    // Unmuting every part leaves the Chorus window 1 to 3 as it was.
    EXPECT_EQ (audioRangeOf (BlockType::Chorus).begin, 1.0);
    EXPECT_EQ (audioRangeOf (BlockType::Chorus).end, 3.0);
}

TEST_F (ArrangementViewTest, ContextMenuShowsWhatTheArrangementAllows)
{
    struct Case { int numBlocks; int index; juce::StringArray items; };

    const juce::StringArray full { "Duplicate", "Add", "Change To", "Move Left", "Move Right", "-", "Delete",
                                   "-", "Mute All", "Unmute All", "-", "Cancel" };

    // The first block lacks Move Left and the last lacks Move Right. At 32 blocks, Duplicate and
    // Add are gone. A single block has no moves and no Delete.
    const Case cases[] {
        { 3,  1, full },
        { 3,  0, { "Duplicate", "Add", "Change To", "Move Right", "-", "Delete", "-", "Mute All", "Unmute All", "-", "Cancel" } },
        { 32, 31, { "Change To", "Move Left", "-", "Delete", "-", "Mute All", "Unmute All", "-", "Cancel" } },
        { 1,  0, { "Duplicate", "Add", "Change To", "-", "Mute All", "Unmute All", "-", "Cancel" } },
    };

    for (const auto& c : cases)
    {
        setArrangement (std::vector<int> ((size_t) c.numBlocks, BlockType::Verse));
        auto view = makeView();
        EXPECT_EQ (menuTexts (view->getBlock (c.index)->buildContextMenu()), c.items) << c.numBlocks << " blocks";
    }

    setArrangement ({ BlockType::Verse });
    auto view = makeView();
    const auto menu = view->getBlock (0)->buildContextMenu();
    // Duplicate has no submenu, so a recursive search finds the top-level item.
    const auto* duplicate = findItem (menu, "Duplicate");
    ASSERT_NE (duplicate, nullptr);
    EXPECT_EQ (duplicate->shortcutKeyDescription, "Ctrl Click");
    EXPECT_EQ (findItem (menu, "Unmute All")->shortcutKeyDescription, "Ctrl Click Bkgd");
}

TEST_F (ArrangementViewTest, MenuActionsEditTheSharedArrangementAndRecheckTheirBlock)
{
    setArrangement ({ BlockType::Verse, BlockType::Chorus, BlockType::Bridge });
    auto view = makeView();
    ArrangementCounter counter (*state);

    auto run = [&] (int index, const juce::String& text)
    {
        // Each action runs from a menu built just now, so the block index matches the current
        // arrangement.
        const auto menu = view->getBlock (index)->buildContextMenu();
        const auto* item = findItem (menu, text);
        ASSERT_NE (item, nullptr) << text;
        item->action();
    };

    run (0, "Duplicate");
    // Types read Verse 0, Chorus 1 and Bridge 3, so duplicating block 0 gives 0, 0, 1, 3.
    EXPECT_EQ (blocksOf (*state), (std::vector<int> { 0, 0, 1, 3 }));
    run (3, getPartName (0, BlockType::Air));   // "Add", then the part name: the first match is in "Add"
    EXPECT_EQ (blocksOf (*state), (std::vector<int> { 0, 0, 1, 3, 7 }));
    run (2, "Move Left");
    EXPECT_EQ (blocksOf (*state), (std::vector<int> { 0, 1, 0, 3, 7 }));
    run (4, "Delete");
    EXPECT_EQ (blocksOf (*state), (std::vector<int> { 0, 1, 0, 3 }));
    // Four edits made four announcements, and the view rebuilt to four blocks.
    EXPECT_EQ (counter.count, 4);
    EXPECT_EQ (view->getNumBlocks(), 4);

    // Change To: the submenu's part names.
    {
        const auto menu = view->getBlock (3)->buildContextMenu();
        juce::PopupMenu::MenuItemIterator it (menu);

        // Walks the top level only until the Change To item, whose submenu holds the part names.
        while (it.next() && it.getItem().text != "Change To") {}

        ASSERT_NE (it.getItem().subMenu, nullptr);
        const auto* outro = findItem (*it.getItem().subMenu, getPartName (0, BlockType::Outro));
        ASSERT_NE (outro, nullptr);
        outro->action();
        EXPECT_EQ (blocksOf (*state), (std::vector<int> { 0, 1, 0, BlockType::Outro }));
    }

    // A menu built for a block whose type changed meanwhile does nothing.
    const auto stale = view->getBlock (1)->buildContextMenu();
    // The stale menu remembers block 1 as a Chorus; after the type changes, its Delete must leave
    // the block in place.
    state->setBlockType (1, BlockType::Air);
    findItem (stale, "Delete")->action();
    EXPECT_EQ (blocksOf (*state), (std::vector<int> { 0, BlockType::Air, 0, BlockType::Outro }));

    // A menu of a block deleted by a rebuild does nothing either.
    const auto orphan = view->getBlock (0)->buildContextMenu();
    // The rebuild replaces every block, so the old block 0's menu no longer acts.
    Events::fire (state->global->events, EventIds::arrangement);
    findItem (orphan, "Duplicate")->action();
    EXPECT_EQ (blocksOf (*state).size(), 4u);
}

TEST_F (ArrangementViewTest, LengthMenuSetsThePartsLengthEverywhere)
{
    setArrangement ({ BlockType::Verse, BlockType::Chorus, BlockType::Verse });
    state->setPartMute (BlockType::Verse, { false, 3.0, 4.0, 4.0 });
    auto view = makeView();
    ArrangementCounter counter (*state);

    const auto menu = view->getBlock (2)->buildLengthMenu();
    // Cancel, a separator, then the bar choices; only the current length, 4, is ticked.
    EXPECT_EQ (menuTexts (menu), (juce::StringArray { "Cancel", "-", "1", "2", "3", "4", "6", "8", "10", "12", "16", "24", "32" }));

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        EXPECT_EQ (it.getItem().isTicked, it.getItem().text == "4") << it.getItem().text;

    findItem (menu, "8")->action();

    EXPECT_EQ (state->global->arrangement.getSnapshot().getBlockBars (0), 8);
    EXPECT_EQ (counter.count, 1);
    ASSERT_EQ (view->getNumBlocks(), 3);
    EXPECT_EQ (view->getBlock (2)->getLengthBars(), 8);
    // The second Verse now starts after the first Verse's 8 bars and the Chorus's 4.
    EXPECT_EQ (view->getBlock (2)->getStartBar(), 12);

    // The window near the part's end keeps its distance from the end.
    const auto range = audioRangeOf (BlockType::Verse);
    // The window 3 to 4 of 4 bars becomes 7 to 8 of 8, one bar from the end as before.
    EXPECT_EQ (range.begin, 7.0);
    EXPECT_EQ (range.end, 8.0);
    EXPECT_EQ (range.length, 8.0);
}

TEST_F (ArrangementViewTest, PopupClickInsideTheWindowOpensTheMenuAndTheNextPressCloses)
{
    setArrangement ({ BlockType::Verse, BlockType::Chorus });
    auto view = makeView (800);

    // A right press inside the window opens the part menu and marks a menu as open in the state.
    press (*view, 0, 200, 90, right);
    EXPECT_TRUE (state->isMenuOpen());
    EXPECT_TRUE (view->getBlock (0)->isContextMenuOpen());

    // A press while a menu is open is used up by closing it.
    press (*view, 1, 200, 90);
    EXPECT_FALSE (state->isMenuOpen());
    EXPECT_FALSE (audioRangeOf (BlockType::Chorus).muted);

    // Dismissal runs through the message loop, so pending messages are handled before the next
    // press.
    juce::PopupMenu::dismissAllActiveMenus();
    zelvano::test::dispatchPendingMessages();

    press (*view, 0, 200, 120);   // the length box
    EXPECT_TRUE (view->getBlock (0)->isLengthMenuOpen());
    juce::PopupMenu::dismissAllActiveMenus();
    zelvano::test::dispatchPendingMessages();
    // Dismissing the length menu clears both the block's flag and the state's flag.
    EXPECT_FALSE (view->getBlock (0)->isLengthMenuOpen());
    EXPECT_FALSE (state->isMenuOpen());
}

TEST_F (ArrangementViewTest, DamagedValuesAndStaleIndicesStaySafe)
{
    setArrangement ({ BlockType::Verse, BlockType::Chorus, BlockType::Verse });
    auto view = makeView();

    // A restore shrank the arrangement; the rebuild has not come yet.
    state->global->arrangement.removeBlock (2);
    view->refreshBlocks();
    auto& stale = *view->getBlock (2);
    // The block left over reports 0 bars instead of reading past the shrunk arrangement.
    EXPECT_EQ (stale.getLengthBars(), 0);

    // A NaN grid together with an infinite begin and a hugely negative end.
    state->setBeatResolution (std::numeric_limits<double>::quiet_NaN());
    state->setPartMute (BlockType::Verse, { false, std::numeric_limits<double>::infinity(), -1.0e300, 4.0 });
    view->refreshBlocks();

    juce::Image image (juce::Image::ARGB, 1200, 140, true);
    juce::Graphics g (image);

    // Widths 0 and 3 leave blocks with no room at all. Each pass paints, drags a handle far past
    // the block and presses the length box.
    for (const auto width : { 1200, 0, 3 })
    {
        view->setSize (width, 140);
        view->paintEntireComponent (g, false);

        for (int i = 0; i < view->getNumBlocks(); ++i)
        {
            move (*view, i, 3, 88);
            press (*view, i, 3, 88);
            move (*view, i, 1000, 88, left);
            press (*view, i, 3, 130);
            juce::PopupMenu::dismissAllActiveMenus();
            zelvano::test::dispatchPendingMessages();
            // Clears the menu flag so that the next press is not used up by closing a menu.
            state->setMenuOpen (false);
        }
    }

    // None of these inputs added or removed a block.
    EXPECT_EQ (blocksOf (*state).size(), 2u);
}

TEST_F (ArrangementViewTest, PaintShowsMutedAndSoundingParts)
{
    setArrangement ({ BlockType::Chorus, BlockType::Chorus });
    // The Chorus sounds over bars 0 to 2 of its 4 bars and is muted over the rest.
    state->setPartMute (BlockType::Chorus, { false, 0.0, 2.0, 4.0 });
    auto view = makeView (800);
    const auto image = view->createComponentSnapshot (view->getLocalBounds());

    // The sounding half of each Chorus has the part colour; the muted half is veiled.
    const auto sounding = image.getPixelAt (100, 60);
    const auto muted = image.getPixelAt (300, 60);
    EXPECT_NE (sounding, muted);
    EXPECT_EQ (image.getPixelAt (500, 60), sounding);
    EXPECT_EQ (image.getPixelAt (700, 60), muted);
}

TEST_F (ArrangementViewTest, HoverAndMenuStatesHighlightThePart)
{
    setArrangement ({ BlockType::Chorus, BlockType::Verse });
    auto view = makeView (800);
    // The colour expected at the highlighted border.
    const auto highlight = state->getTheme().colours[7].colour;

    // Just inside the Chorus outline's left edge: the inner border of a hovered or menu-holding part.
    const auto before = view->createComponentSnapshot (view->getLocalBounds()).getPixelAt (2, 60);
    EXPECT_NE (before, highlight);

    move (*view, 0, 200, 60);
    EXPECT_EQ (view->createComponentSnapshot (view->getLocalBounds()).getPixelAt (2, 60), highlight);

    view->getBlock (0)->mouseExit (mouseAt (*view->getBlock (0), -5, -5));
    // Leaving the block restores the unhovered pixel exactly.
    EXPECT_EQ (view->createComponentSnapshot (view->getLocalBounds()).getPixelAt (2, 60), before);

    press (*view, 0, 200, 60, right);
    // An open context menu highlights the part just as a hover does.
    EXPECT_EQ (view->createComponentSnapshot (view->getLocalBounds()).getPixelAt (2, 60), highlight);
}

TEST_F (ArrangementViewTest, AnEditInOneWindowRebuildsEveryWindow)
{
    setArrangement ({ BlockType::Verse, BlockType::Chorus });
    // A second instance with its own state shares only the global arrangement with the fixture.
    Local::State otherInstance;
    DawInfo otherDawInfo;
    ArrangementView other (otherInstance, &otherDawInfo);
    other.setBounds (0, 0, 600, 140);
    auto view = makeView (800);

    const auto menu = view->getBlock (1)->buildContextMenu();
    findItem (menu, "Duplicate")->action();

    ASSERT_EQ (other.getNumBlocks(), 3);
    EXPECT_EQ (other.getBlock (2)->getBlockType(), BlockType::Chorus);
    // The other view is 600 pixels wide with three equal blocks, so the new Chorus spans x 400 to
    // 600.
    EXPECT_EQ (other.getBlock (2)->getBounds(), juce::Rectangle<int> (400, 0, 200, 140));

    // Part mutes stay per instance.
    press (*view, 0, 200, 90);
    EXPECT_TRUE (audioRangeOf (BlockType::Verse).muted);
    MuteMask whole;
    std::array<MuteMask, BlockType::count> parts;
    // The other instance's mutes, as handed to audio; its Verse stays unmuted.
    ASSERT_TRUE (otherInstance.copyMutesForAudio (whole, parts));
    EXPECT_FALSE (parts[BlockType::Verse].muted);
}

// A busy message thread handles a plain right click's release long after the press opened the part
// menu; the framework then takes the release for a choice of the item under the pointer.
TEST_F (ArrangementViewTest, PartMenuOpenedByAPressChoosesNothingWhenTheReleaseComesLate)
{
    namespace native = zelvano::test::native;
    using zelvano::test::runMessagesUntil;

    // Moving the native pointer and sending native presses need a desktop.
    if (! native::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    setArrangement ({ BlockType::Verse, BlockType::Chorus });
    auto view = makeView();
    zelvano::test::DesktopWindow window ({ 40, 40, 1200, 140 });
    window.addAndMakeVisible (*view);
    auto& block = *view->getBlock (0);
    const juce::Point<int> point { 200, 90 };

    ASSERT_TRUE (zelvano::test::bringToFront (window));

    // The menu follows the real pointer.
    native::warpPointer (window.getWindowHandle(), window.getLocalPoint (&block, point));
    ASSERT_TRUE (runMessagesUntil ([&] { return juce::Desktop::getMousePosition() == block.localPointToGlobal (point); },
                                   zelvano::test::generousWaitMs));

    const auto blocksBefore = blocksOf (*state);
    // A native right press, so the menu opens as it would for a user.
    zelvano::test::pressAt (block, point, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (state->isMenuOpen());

    // The cause: a menu put with its corner on the pointer lies under it.
    const auto* menuWindow = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (menuWindow, nullptr);
    EXPECT_FALSE (menuWindow->getScreenBounds().contains (juce::Desktop::getMousePosition()))
        << "the menu at " << menuWindow->getScreenBounds().toString() << " lies under the pointer";

    // The first wait holds back the release; the second gives the menu time to look at the pointer
    // after the release.
    runMessagesUntil ([] { return false; }, 400);    // the release comes late
    zelvano::test::releaseAt (block, point);
    runMessagesUntil ([] { return false; }, 300);    // the menu looks at the pointer meanwhile

    EXPECT_TRUE (state->isMenuOpen()) << "the release closed the menu";
    EXPECT_EQ (blocksOf (*state), blocksBefore) << "the release chose an item";

    // Closes the menus the window still holds and waits until the state sees them closed.
    Components::PopupOwner::closeAllIn (window);
    EXPECT_TRUE (runMessagesUntil ([&] { return ! state->isMenuOpen(); }, zelvano::test::generousWaitMs));
}
