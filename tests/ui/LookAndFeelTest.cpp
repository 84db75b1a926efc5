/*
 * Tests for the look and feel that paint each piece into an image and check single pixels or
 * counts of pixels against theme colours taken by index. Popup menu items get a fixture whose
 * helpers draw one item at a fixed size, find the brightest red channel in an area and count
 * pixels near a colour. The remaining tests cover the menu background, tooltip bounds and drawing,
 * the scroll bar thumb, the corner resizer and the combo box. Pixels the code under test leaves
 * unpainted read as black, and many checks rely on that.
 */
#include "UiFixture.h"

namespace
{
    // Carries the arguments that drawPopupMenuItem takes; the defaults give an active,
    // unhighlighted, unticked text item with no shortcut, so a braced text alone such as { "HHHH"
    // } builds one.
    struct Item
    {
        Item (juce::String t, bool separator = false, bool active = true, bool highlighted = false,
              bool ticked = false, juce::String hint = {})
            : text (t), isSeparator (separator), isActive (active), isHighlighted (highlighted),
              isTicked (ticked), shortcut (hint)
        {
        }

        juce::String text;
        bool isSeparator, isActive, isHighlighted, isTicked;
        juce::String shortcut;
    };

    // Every pixel coordinate in the popup item tests assumes this 200 by 24 item.
    constexpr int itemWidth = 200, itemHeight = 24;
}

class PopupItemTest : public UiTest
{
protected:
    /** Draws one popup item as the framework does: into a graphics context of the item's size. */
    juce::Image drawItem (const Item& item)
    {
        return paintIntoImage (itemWidth, itemHeight, [&] (juce::Graphics& g)
        {
            // The false is the hasSubMenu argument, and the two nullptrs are the icon and the text
            // colour, so the look and feel picks every colour itself.
            lookAndFeel.drawPopupMenuItem (g, { itemWidth, itemHeight }, item.isSeparator, item.isActive,
                                           item.isHighlighted, item.isTicked, false, item.text, item.shortcut,
                                           nullptr, nullptr);
        });
    }

    /** The brightest red channel in a region: text in white shows its alpha there. */
    static int brightestRed (const juce::Image& image, juce::Rectangle<int> area)
    {
        // Starting at 0 means an area with no lit pixel, or an empty area, yields 0; the shortcut
        // test relies on that to prove nothing is drawn.
        int brightest = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                brightest = juce::jmax (brightest, (int) image.getPixelAt (x, y).getRed());

        return brightest;
    }

    // The whole image is scanned, and isNear decides a match within the given tolerance, 10 unless
    // the caller passes another.
    static int countPixels (const juce::Image& image, juce::Colour colour, int tolerance = 10)
    {
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += isNear (image.getPixelAt (x, y), colour, tolerance) ? 1 : 0;

        return count;
    }
};

TEST_F (PopupItemTest, MarkedItemIsDimmedNeverHighlightedNorTicked)
{
    // On black, white text at full alpha reaches 255; at 65% of its alpha about 166.
    const auto plain = drawItem ({ "HHHH" });
    // The leading "@" marks the item.
    const auto marked = drawItem ({ "@HHHH" });
    EXPECT_EQ (brightestRed (plain, { 0, 0, itemWidth, itemHeight }), 255);
    // roundToInt (255 * 0.65f) is roundToInt (165.75), which is 166, so brightness between 164 and
    // 168 passes.
    EXPECT_NEAR (brightestRed (marked, { 0, 0, itemWidth, itemHeight }), juce::roundToInt (255 * 0.65f), 2);

    // The "@" is not drawn: both texts start at the same column.
    const auto firstColumn = [] (const juce::Image& image)
    {
        // Columns are scanned from left to right, and the first that holds a pixel with red above
        // 40 is returned; -1 means nothing was drawn.
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getRed() > 40)
                    return x;
        return -1;
    };
    EXPECT_EQ (firstColumn (plain), firstColumn (marked));

    // Highlighted and ticked are both passed as true. A black pixel at (2, 2) shows that no
    // highlight fill was drawn, and no pixels of colour 22, the tick's colour, show that no tick
    // was drawn.
    const auto highlightedAndTicked = drawItem ({ "@HHHH", false, true, true, true });
    EXPECT_TRUE (pixelIs (highlightedAndTicked, 2, 2, juce::Colours::black));
    EXPECT_EQ (countPixels (highlightedAndTicked, colour (22)), 0);
}

TEST_F (PopupItemTest, HighlightFillsDeleteInItsOwnColourAndOthersInTheFace)
{
    struct Case { const char* text; int role; };

    // Only the exact text "Delete" takes role 16: "Delete all" falls back to role 13 like
    // "Rename".
    for (const auto& c : { Case { "Delete", 16 }, Case { "Rename", 13 }, Case { "Delete all", 13 } })
    {
        const auto image = drawItem ({ c.text, false, true, true });
        EXPECT_TRUE (pixelIs (image, 2, 2, colour (c.role))) << c.text;
        EXPECT_TRUE (pixelIs (image, 0, 0, juce::Colours::black)) << c.text;   // the 1-pixel inset
    }
}

TEST_F (PopupItemTest, TickIsADotOfTheTickColour)
{
    // A ticked item must show more than four pixels within 2 of colour 22, and an unticked item
    // none at all.
    EXPECT_GT (countPixels (drawItem ({ "Pop", false, true, false, true }), colour (22), 2), 4);
    EXPECT_EQ (countPixels (drawItem ({ "Pop", false, true, false, false }), colour (22), 2), 0);
}

TEST_F (PopupItemTest, InactiveItemIsVeiledAndSeparatorIsNot)
{
    // Colour 0 at alpha 0xa6 is laid over whatever the item drew, so each expected pixel is the
    // drawn colour overlaid with this veil.
    const auto veil = colour (0).withAlpha ((juce::uint8) 0xa6);

    // Highlighted and inactive: the highlight is drawn, then veiled.
    const auto inactive = drawItem ({ "Paste", false, false, true });
    EXPECT_TRUE (pixelIs (inactive, 2, 2, colour (13).overlaidWith (veil)));
    // The veil also covers the inset corner that the highlight leaves black, so it spans the whole
    // item.
    EXPECT_TRUE (pixelIs (inactive, 0, 0, juce::Colours::black.overlaidWith (veil)));

    // A separator: one line of the face colour across the middle, nothing else, even when inactive.
    for (const auto active : { true, false })
    {
        const auto separator = drawItem ({ {}, true, active });
        // 24 * 0.5 - 0.5 is 11.5, which rounds to row 12.
        const auto lineRow = juce::roundToInt (itemHeight * 0.5f - 0.5f);
        EXPECT_TRUE (pixelIs (separator, itemWidth / 2, lineRow, colour (13))) << active;
        // Black at x = 2 on the line's row shows the line is inset from the left edge; the check
        // at row 2 shows nothing is drawn off the line.
        EXPECT_TRUE (pixelIs (separator, 2, lineRow, juce::Colours::black)) << active;
        EXPECT_TRUE (pixelIs (separator, itemWidth / 2, 2, juce::Colours::black)) << active;
    }
}

TEST_F (PopupItemTest, ShortcutHintIsDrawnAtTheRight)
{
    const auto image = drawItem ({ "Copy", false, true, false, false, "Ctrl Click" });
    // The hint must light the rightmost 40 pixels above a red of 100, while the same item without
    // a hint leaves them at 0.
    EXPECT_GT (brightestRed (image, { itemWidth - 40, 0, 40, itemHeight }), 100);
    EXPECT_EQ (brightestRed (drawItem ({ "Copy" }), { itemWidth - 40, 0, 40, itemHeight }), 0);
}

TEST_F (UiTest, MenuBackgroundIsTheWindowColourSlightlyTransparent)
{
    const auto image = paintIntoImage (20, 20, [&] (juce::Graphics& g)
    {
        lookAndFeel.drawPopupMenuBackgroundWithOptions (g, 20, 20, {});
    });

    // The centre pixel must be colour 0 at alpha 0xec over black. The look and feel must also
    // register transparent black as the framework's menu background colour.
    EXPECT_TRUE (pixelIs (image, 10, 10, juce::Colours::black.overlaidWith (colour (0).withAlpha ((juce::uint8) 0xec))));
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::backgroundColourId), juce::Colours::transparentBlack);
}

//==============================================================================
TEST_F (UiTest, TooltipHasOneFixedSizeAtTheMousePosition)
{
    struct Case { float scale; int width, height; };

    // The size is 350 by 100 times the UI scale: 1.5 gives 525 by 150, and 0.75 gives 262.5, which
    // ends as 262, by 75.
    for (const auto& c : { Case { 0.75f, 262, 75 }, Case { 1.0f, 350, 100 }, Case { 1.5f, 525, 150 } })
    {
        state.setUiScale (c.scale);

        for (const auto* tip : { "Save", "A much longer tip that would need several lines in a tooltip of its own size" })
        {
            const juce::Point<int> nearTheEdge { 5000, 4000 };
            // The point lies far outside the 1920 by 1080 area, yet the bounds start exactly at
            // it. Both a short tip and a long tip give the same size.
            const auto bounds = lookAndFeel.getTooltipBounds (tip, nearTheEdge, { 0, 0, 1920, 1080 });
            EXPECT_EQ (bounds, juce::Rectangle<int> (5000, 4000, c.width, c.height)) << c.scale << " " << tip;
        }
    }
}

TEST_F (UiTest, TooltipIsFramedAndFilledInItsThemeColours)
{
    const auto image = paintIntoImage (350, 100, [&] (juce::Graphics& g)
    {
        lookAndFeel.drawTooltip (g, "Tip", 350, 100);
    });

    // Colour 4 at the corner and at the right edge's middle forms the frame; colour 21 at (5, 5)
    // is the fill inside it.
    EXPECT_TRUE (pixelIs (image, 0, 0, colour (4)));
    EXPECT_TRUE (pixelIs (image, 349, 50, colour (4)));
    EXPECT_TRUE (pixelIs (image, 5, 5, colour (21)));
}

TEST_F (UiTest, ScrollbarDrawsOnlyTheThumbTheSameInEveryMouseState)
{
    juce::ScrollBar scrollBar (true);
    juce::Image first;

    for (const auto over : { false, true })
    {
        for (const auto down : { false, true })
        {
            const auto image = paintIntoImage (10, 100, [&] (juce::Graphics& g)
            {
                // A vertical bar whose thumb starts at 30 and is 20 long, so rows 30 to 49 hold
                // the thumb. Row 40 is inside it, and rows 10 and 60 lie outside.
                lookAndFeel.drawScrollbar (g, scrollBar, 0, 0, 10, 100, true, 30, 20, over, down);
            });

            EXPECT_TRUE (pixelIs (image, 5, 40, juce::Colour (0xffd9d9d9)));
            EXPECT_TRUE (pixelIs (image, 5, 10, juce::Colours::black));
            EXPECT_TRUE (pixelIs (image, 5, 60, juce::Colours::black));

            // The first of the four hover and press states is kept, and each later image must
            // match its pixel at (5, 31) with a tolerance of 0.
            if (first.isNull())
                first = image;
            else
                EXPECT_TRUE (pixelIs (image, 5, 31, first.getPixelAt (5, 31), 0));
        }
    }
}

TEST_F (UiTest, CornerResizerIsLitWhenHoveredOrDragged)
{
    const auto lineColourAt = [&] (bool over, bool dragging)
    {
        const auto image = paintIntoImage (20, 20, [&] (juce::Graphics& g)
        {
            lookAndFeel.drawCornerResizer (g, 20, 20, over, dragging);
        });

        // The first line runs from (0, 21) to (21, 0), through (10.5, 10.5).
        return image.getPixelAt (10, 10);
    };

    state.applyTheme (Themes::Modern());   // frame and face differ
    // The wide tolerance of 60 allows for the antialiased edge of a thin diagonal line sampled at
    // one pixel.
    EXPECT_TRUE (isNear (lineColourAt (false, false), colour (13), 60));
    EXPECT_TRUE (isNear (lineColourAt (true, false), colour (12), 60));
    EXPECT_TRUE (isNear (lineColourAt (false, true), colour (12), 60));
}

TEST_F (UiTest, FrameworkComboBoxDrawsTextAndArrowSquare)
{
    juce::ComboBox box;
    box.setSize (200, 40);
    box.addItem ("Pop", 1);
    box.setSelectedId (1, juce::dontSendNotification);

    const auto image = paintIntoImage (200, 40, [&] (juce::Graphics& g)
    {
        lookAndFeel.drawComboBox (g, 200, 40, false, 0, 0, 0, 0, box);
    });

    // m = 3, the arrow square is (163, 3, 34, 34) in colour 19 with the arrow in 17 at its centre.
    EXPECT_TRUE (pixelIs (image, 1, 1, colour (17)));
    EXPECT_TRUE (pixelIs (image, 166, 6, colour (19)));
    // (166, 6) lies inside the arrow square, and (180, 20) is its centre, where the arrow is
    // drawn.
    EXPECT_TRUE (pixelIs (image, 180, 20, colour (17)));
}
