/*
 * Tests MuteCurtain and PositionMarker against a fixture arrangement of 16 bars shown across 1000
 * pixels, which is 62.5 pixels a bar. MuteCurtain draws curtains to the left and right of the
 * stored mute range, with 12 by 24 handles at its begin and end. The drag helper sends move, down,
 * drag and up in that order at the handle row, y = 12, and each result is read back from the
 * stored range through audioWholeRange. PositionMarker is checked for where its line falls at a
 * shared playback position, and for ignoring the mouse.
 */
#include "ArrangementFixture.h"

#include <ui/arrangement/MuteCurtain.h>
#include <ui/arrangement/PositionMarker.h>

using Components::MuteCurtain;
using Components::PositionMarker;

class MuteCurtainTest : public ArrangementFixture
{
protected:
    /** Verse, Chorus, Verse, Chorus of 4 bars: 16 bars over 1000 pixels. */
    MuteCurtainTest()
    {
        setArrangement ({ BlockType::Verse, BlockType::Chorus, BlockType::Verse, BlockType::Chorus });
    }

    void drag (MuteCurtain& curtain, float fromX, float toX)
    {
        curtain.mouseMove (mouseAt (curtain, fromX, 12));
        curtain.mouseDown (mouseAt (curtain, fromX, 12));
        curtain.mouseDrag (mouseAt (curtain, toX, 12));
        curtain.mouseUp (mouseAt (curtain, toX, 12));
    }
};

TEST_F (MuteCurtainTest, CurtainsAndHandlesFollowTheStoredRange)
{
    state->setArrangementMute ({ false, 4.0, 12.0, 16.0 });
    MuteCurtain curtain (*state);
    curtain.setBounds (0, 0, 1000, 140);

    // A range from bar 4 to bar 12 gives x = 4 * 62.5 = 250 and x = 12 * 62.5 = 750. The begin
    // handle sits just inside at 250, and the end handle ends at 750, so it starts at 738.
    EXPECT_EQ (curtain.getLeftCurtain(), juce::Rectangle<float> (0, 0, 250, 140));
    EXPECT_EQ (curtain.getRightCurtain(), juce::Rectangle<float> (750, 0, 250, 140));
    EXPECT_EQ (curtain.getBeginHandle().shape.getBounds(), juce::Rectangle<float> (250, 0, 12, 24));
    EXPECT_EQ (curtain.getEndHandle().shape.getBounds(), juce::Rectangle<float> (738, 0, 12, 24));

    // Only the handles take the pointer; the rest reaches the blocks below.
    EXPECT_TRUE (curtain.hitTest (253, 12));
    EXPECT_TRUE (curtain.hitTest (746, 12));
    EXPECT_FALSE (curtain.hitTest (100, 12));
    EXPECT_FALSE (curtain.hitTest (500, 12));
    // y = 60 is below the 24 pixel handles, so the point misses even though x is over the begin
    // handle.
    EXPECT_FALSE (curtain.hitTest (253, 60));

    state->setCollapsed (true);
    // A collapsed state turns off hits on the handles as well.
    EXPECT_FALSE (curtain.hitTest (253, 12));
}

TEST_F (MuteCurtainTest, DragsMoveWholeBarsAndKeepOneBarOpen)
{
    struct Case { MuteMask start; float from, to; double begin, end; };

    // 530 pixels is about 8.5 bars, nearer 8. 760 lands on the end at bar 12, so the end moves to
    // 13. 2000 clamps the begin at 15. Dragging the end to -50 clamps it at 1 and pushes the begin
    // to 0. In the last case 130 is about 2.1 bars, so the begin goes to 2.
    const Case cases[] {
        { { false, 4, 12, 16 }, 253, 530, 8, 12 },     // rounded to the nearest bar
        { { false, 4, 12, 16 }, 253, 760, 12, 13 },    // onto the end: the end moves one further
        { { false, 4, 12, 16 }, 253, 2000, 15, 16 },   // past T - 1 stops there
        { { false, 4, 12, 16 }, 746, -50, 0, 1 },      // the end below 1 stops at 1 and pushes the begin
        { { true, 0, 16, 16 }, 3, 130, 2, 16 },        // the muted flag is kept
    };

    for (const auto& c : cases)
    {
        state->setArrangementMute (c.start);
        MuteCurtain curtain (*state);
        curtain.setBounds (0, 0, 1000, 140);
        drag (curtain, c.from, c.to);

        const auto whole = audioWholeRange();
        EXPECT_EQ (whole.begin, c.begin) << c.from << " -> " << c.to;
        EXPECT_EQ (whole.end, c.end) << c.from << " -> " << c.to;
        EXPECT_EQ (whole.length, 16.0);
        EXPECT_EQ (whole.muted, c.start.muted);
        // The begin handle must follow the value that was stored.
        EXPECT_EQ (curtain.getBeginHandle().position, c.begin);
    }
}

TEST_F (MuteCurtainTest, PressTakesTheHandleUnderItWithoutAMoveBefore)
{
    state->setArrangementMute ({ false, 4.0, 12.0, 16.0 });
    MuteCurtain curtain (*state);
    curtain.setBounds (0, 0, 1000, 140);

    // No move at all, then a stale hover on the other handle: the press decides.
    curtain.mouseDown (mouseAt (curtain, 746, 12));
    // The press at 746 alone picks the end handle. 905 is about 14.5 bars, and the end ends at 14.
    curtain.mouseDrag (mouseAt (curtain, 905, 12));
    curtain.mouseUp (mouseAt (curtain, 905, 12));
    EXPECT_EQ (audioWholeRange().end, 14.0);

    // x = 873 lies over the end handle, which now ends at 14 * 62.5 = 875, yet the later press at
    // 253 must still take the begin handle.
    curtain.mouseMove (mouseAt (curtain, 873, 12));
    curtain.mouseDown (mouseAt (curtain, 253, 12));
    curtain.mouseDrag (mouseAt (curtain, 130, 12));
    curtain.mouseUp (mouseAt (curtain, 130, 12));
    EXPECT_EQ (audioWholeRange().begin, 2.0);
    EXPECT_EQ (audioWholeRange().end, 14.0);
}

TEST_F (MuteCurtainTest, OverlappingHandlesGoToTheNearerEdgeUnlessOnlyTheOtherCanWiden)
{
    // 16 bars over 160 pixels: a one-bar window of 10 pixels lies under both 12-pixel handles.
    struct Case { const char* what; MuteMask start; float pressX, dragTo; double begin, end; };

    // At 10 pixels a bar, in the first two cases the begin handle spans 40 to 52 and the end
    // handle 38 to 50. A press at 41 is nearer the begin, and one at 49 nearer the end. At the
    // edges the nearer handle cannot widen the range: the end is already at 16 in the third case
    // and the begin at 0 in the fourth, so the other handle moves.
    const Case cases[] {
        { "nearer the begin",                     { false, 4, 5, 16 },   41, 20,  2, 5 },
        { "nearer the end",                       { false, 4, 5, 16 },   49, 100, 4, 10 },
        { "nearer the end, which is at the end",  { false, 15, 16, 16 }, 159, 100, 10, 16 },
        { "nearer the begin, which is at 0",      { false, 0, 1, 16 },   1, 100,  0, 10 },
    };

    for (const auto& c : cases)
    {
        state->setArrangementMute (c.start);
        MuteCurtain curtain (*state);
        curtain.setBounds (0, 0, 160, 140);
        ASSERT_TRUE (curtain.hitTest ((int) c.pressX, 12)) << c.what;
        drag (curtain, c.pressX, c.dragTo);

        EXPECT_EQ (audioWholeRange().begin, c.begin) << c.what;
        EXPECT_EQ (audioWholeRange().end, c.end) << c.what;
    }
}

TEST_F (MuteCurtainTest, RefitsToANewTotalWithoutStoringIt)
{
    state->setArrangementMute ({ false, 2.0, 14.0, 16.0 });
    MuteCurtain curtain (*state);
    curtain.setBounds (0, 0, 1000, 140);

    // Removing one of the four 4-bar blocks leaves 12 bars. The end, 2 short of 16, is shown 2
    // short of 12, at 10, while the stored length stays 16.
    state->removeBlock (3);
    Events::fire (state->global->events, EventIds::arrangement);

    EXPECT_EQ (curtain.getBeginHandle().position, 2.0);
    EXPECT_EQ (curtain.getEndHandle().position, 10.0);   // two bars before the new end
    EXPECT_EQ (audioWholeRange().length, 16.0);

    // A single bar cannot be narrowed; a damaged range reads as the whole arrangement.
    setArrangement ({ BlockType::Verse }, std::vector<int> (8, Length::One));
    // A NaN begin with zero end and length is the damaged range. The drag to 900 afterwards cannot
    // move anything, because a one-bar window is the least the curtain keeps open.
    state->setArrangementMute ({ false, std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0 });
    Events::fire (state->global->events, EventIds::arrangement);
    EXPECT_EQ (curtain.getBeginHandle().position, 0.0);
    EXPECT_EQ (curtain.getEndHandle().position, 1.0);
    drag (curtain, 3, 900);
    EXPECT_EQ (audioWholeRange().begin, 0.0);
    EXPECT_EQ (audioWholeRange().end, 1.0);
}

TEST_F (MuteCurtainTest, MarkerFollowsTheProcessWidePosition)
{
    DawInfo dawInfo;
    PositionMarker marker (&dawInfo);
    marker.setBounds (0, 0, 1000, 140);
    marker.setTotalBars (16);

    struct Case { double position; std::optional<float> x; };

    // The line's x is the bar's pixel less 1.5: 8 * 62.5 - 1.5 = 498.5. A NaN or infinite position
    // gives no line.
    const Case cases[] {
        { 0.0, -1.5f },
        { 8.0, 498.5f },
        { 16.0, 998.5f },
        { std::numeric_limits<double>::quiet_NaN(), std::nullopt },
        { std::numeric_limits<double>::infinity(), std::nullopt },
    };

    for (const auto& c : cases)
    {
        dawInfo.global->position.store (c.position);
        EXPECT_EQ (marker.getLineX(), c.x) << c.position;
    }

    dawInfo.global->position.store (0.0);
    juce::Image image (juce::Image::ARGB, 1000, 140, true);
    {
        juce::Graphics g (image);
        marker.paintEntireComponent (g, false);
    }
    // At position 0 the line lights column 0 in full red, and column 2 stays transparent.
    EXPECT_EQ (image.getPixelAt (0, 50).getRed(), 255);
    EXPECT_EQ (image.getPixelAt (2, 50).getAlpha(), 0);

    marker.setTotalBars (0);
    EXPECT_EQ (marker.getLineX(), std::nullopt);
    bool self = true, children = true;
    // With no bars the marker has no line, and it takes clicks neither for itself nor for its
    // children.
    marker.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
}
