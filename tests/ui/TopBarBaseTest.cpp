#include "UiFixture.h"

#include <ui/toolkit/TopBarBase.h>

namespace
{
    /** A bar as the four bars of the top bar are made: the frame first, the view base second. */
    class TestBar : public Components::TopBarBase,
                    public ZVComponent
    {
    public:
        explicit TestBar (Local::State* s) : ZVComponent (s)
        {
            addTabButton (*this, tab, "Library");
            addTextField (*this, field);
            subscribeToEvents();
        }

        ~TestBar() override
        {
            unsubscribeFromEvents();
        }

        // This is overridden empty, so the constructor and destructor calls run without any event
        // wiring.
        void subscribeToEvents() override {}

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::red);
        }

        Components::Button tab;
        juce::TextEditor field;
    };
}

TEST_F (UiTest, TabButtonIsAFramedTextButtonWhoseFaceFollowsItsState)
{
    state.applyTheme (Themes::Modern());   // frame, faces and text all differ

    TestBar bar (&state);
    bar.setSize (300, 40);
    bar.tab.setBounds (0, 0, 120, 30);
    EXPECT_TRUE (bar.tab.isVisible());
    EXPECT_EQ (bar.tab.getParentComponent(), &bar);

    struct Case { int buttonState, faceRole; };

    // States 0, 1 and 2 take face roles 13, 14 and 15; state 3 shares role 15 with state 2.
    for (const auto& c : { Case { 0, 13 }, Case { 1, 14 }, Case { 2, 15 }, Case { 3, 15 } })
    {
        bar.tab.state = c.buttonState;
        const auto image = paintIntoImage (bar.tab);
        // The corner pixel must match role 12, the role the next test checks along both edges; (3,
        // 3) lies inside it on the face.
        EXPECT_TRUE (pixelIs (image, 0, 0, colour (12))) << c.buttonState;
        EXPECT_TRUE (pixelIs (image, 3, 3, colour (c.faceRole))) << c.buttonState;
    }

    // The text is centred: its lit columns lie about as far from either edge.
    bar.tab.state = 0;
    const auto image = paintIntoImage (bar.tab);
    int first = -1, last = -1;

    // This scans inside a two-pixel border, 2..117 by 2..27, for pixels within 60 of text role 11,
    // a tolerance that lets antialiased glyph edges count.
    for (int x = 2; x < 118; ++x)
    {
        for (int y = 2; y < 28; ++y)
        {
            if (isNear (image.getPixelAt (x, y), colour (11), 60))
            {
                if (first < 0)
                    first = x;

                last = x;
            }
        }
    }

    ASSERT_GE (first, 0);
    // The left gap is first and the right gap is 119 - last; for example first 40 and last 79 give
    // gaps of 40 and 40. They may differ by up to 3 pixels.
    EXPECT_NEAR (first, 119 - last, 3);
}

TEST_F (UiTest, TabButtonShortensALongTextWithinItsWidth)
{
    TestBar bar (&state);
    bar.tab.setBounds (0, 0, 60, 30);

    bar.tab.paintNormal = nullptr;
    // The same button is set up a second time with a long text that cannot fit in 60 pixels.
    Components::TopBarBase::addTabButton (bar, bar.tab, "Arrangements and more arrangements");
    const auto image = paintIntoImage (bar.tab);

    // The frame is intact on both sides at every row: the text never spills over it.
    for (int y = 0; y < 30; ++y)
    {
        // Columns 0 and 59 are the button's outer edges, and every row 0..29 is checked.
        EXPECT_TRUE (pixelIs (image, 0, y, colour (12))) << y;
        EXPECT_TRUE (pixelIs (image, 59, y, colour (12))) << y;
    }
}

TEST_F (UiTest, BarTextFieldShowsTheBarThroughFocusedOrNot)
{
    TestBar bar (&state);
    bar.setSize (300, 40);
    bar.field.setBounds (150, 5, 140, 30);
    EXPECT_TRUE (bar.field.isVisible());
    EXPECT_EQ (bar.field.getJustificationType(), juce::Justification::centredLeft);

    // Before any look-and-feel is set, the field's fill and both outlines are already transparent.
    for (const auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                           juce::TextEditor::focusedOutlineColourId })
        EXPECT_EQ (bar.field.findColour (id), juce::Colours::transparentBlack);

    bar.setLookAndFeel (&lookAndFeel);
    // The bar goes on the desktop so that the field can actually take keyboard focus.
    bar.addToDesktop (0);
    bar.setVisible (true);

    for (const auto focused : { false, true })
    {
        if (focused)
        {
            bar.field.grabKeyboardFocus();
            zelvano::test::dispatchPendingMessages();
            ASSERT_TRUE (bar.field.hasKeyboardFocus (true));
        }

        const auto image = paintIntoImage (bar);

        // The field's corners and edges, where a background or an outline would show.
        for (const auto& p : { juce::Point<int> (150, 5), juce::Point<int> (289, 34), juce::Point<int> (151, 20), juce::Point<int> (220, 6) })
            EXPECT_TRUE (pixelIs (image, p.x, p.y, juce::Colours::red)) << "focused " << focused << " at " << p.toString();
    }

    // The bar leaves the desktop and drops the look-and-feel before it and the fixture's
    // look-and-feel are destroyed.
    bar.removeFromDesktop();
    bar.setLookAndFeel (nullptr);
}
