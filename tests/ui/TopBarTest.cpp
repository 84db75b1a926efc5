#include "MouseInput.h"
#include "UiFixture.h"

#include <ui/editor/TopBar.h>

namespace
{
    using zelvano::test::runMessagesUntil;
}

/** A top bar on the desktop with its editor's overlays, at scale 1. */
class TopBarTest : public UiTest
{
protected:
    TopBarTest()
    {
        window.setLookAndFeel (&lookAndFeel);
        window.addChildComponent (about);
        window.addChildComponent (confirmation);
        window.addAndMakeVisible (bar);
        bar.setBounds (0, 0, 1070, 40);
    }

    ~TopBarTest() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        runMessagesUntil ([this] { return ! state.isMenuOpen(); });
        window.setLookAndFeel (nullptr);
    }

    juce::Array<juce::Component*> bars()
    {
        return { &bar.homeBar, &bar.importBar, &bar.exportBar, &bar.midiBar };
    }

    zelvano::test::DesktopWindow window { { 40, 40, 1070, 400 } };
    Components::AboutWindow about { &state };
    Components::ConfirmationWindow confirmation { &state };
    DawInfo dawInfo;
    Components::TopBar bar { &state, &confirmation, &dawInfo, &about };
};

TEST_F (TopBarTest, StartsWithTheLibraryBarShownAndTheOtherThreeHidden)
{
    EXPECT_TRUE (bar.homeBar.isVisible());

    for (auto* hidden : { (juce::Component*) &bar.importBar, (juce::Component*) &bar.exportBar, (juce::Component*) &bar.midiBar })
    {
        EXPECT_EQ (hidden->getParentComponent(), &bar);
        EXPECT_FALSE (hidden->isVisible());
    }
}

TEST_F (TopBarTest, LogoTakesTheRightEndAndTheBarsTheRest)
{
    struct Case
    {
        float scale;
        int width, height;
        juce::Rectangle<float> logo;
        int barsWidth;
    };

    const Case cases[] {
        { 1.0f,  1070, 40, { 924.0f, 4.0f, 142.0f, 30.0f },  920 },
        { 1.5f,  1605, 60, { 1386.0f, 6.0f, 213.0f, 45.0f }, 1380 },
        // Narrower than the logo's 150 units: all of it goes to the logo.
        { 1.0f,  120,  40, { 4.0f, 4.0f, 112.0f, 30.0f },    0 },
        { 1.5f,  224,  60, { 6.0f, 6.0f, 212.0f, 45.0f },    0 },
        // No height (collapsed): an empty logo area.
        { 1.0f,  1070, 0,  { 920.0f, 0.0f, 150.0f, 0.0f },   920 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.scale) + " " + juce::String (c.width) + "x" + juce::String (c.height));
        state.setUiScale (c.scale);
        bar.setSize (c.width, c.height);
        bar.resized();   // the scale changed even when the size did not

        EXPECT_EQ (bar.getLogoArea(), c.logo);

        for (auto* b : bars())
            EXPECT_EQ (b->getBounds(), juce::Rectangle<int> (0, 0, c.barsWidth, c.height));
    }
}

TEST_F (TopBarTest, PressOpensTheMenuOnlyInsideTheLogoArea)
{
    // Logo area (924, 4, 142, 30): its top left corner lies on both the edges that belong to it.
    struct Case
    {
        juce::Point<int> point;
        bool opens;
    };

    const Case cases[] {
        { { 924, 4 },   true },
        { { 923, 20 },  false },
        { { 1000, 3 },  false },
        { { 1066, 20 }, false },
        { { 1000, 34 }, false },
        { { 400, 20 },  false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.point.toString());
        zelvano::test::pressAt (bar, c.point);
        EXPECT_EQ (state.isMenuOpen(), c.opens);
        zelvano::test::releaseAt (bar, c.point);

        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (runMessagesUntil ([this] { return ! state.isMenuOpen(); }));
    }
}

TEST_F (TopBarTest, PaintsTheLogoAgainstTheRightEdgeOfItsAreaAndNoBackground)
{
    for (auto* b : bars())
        b->setVisible (false);

    const auto image = paintIntoImage (bar, juce::Colours::black);
    const auto logo = bar.getLogoArea().toNearestInt();

    auto litColumns = [&image] (int fromX, int toX, int fromY, int toY)
    {
        int lit = 0;

        for (int x = fromX; x < toX; ++x)
            for (int y = fromY; y < toY; ++y)
                if (image.getPixelAt (x, y) != juce::Colours::black)
                {
                    ++lit;
                    break;
                }

        return lit;
    };

    // 30 high the 1920 x 400 picture would be 144 wide: it fills the 142 of the area. In a lower
    // bar it is narrower than the area and hugs the right edge.
    EXPECT_GT (litColumns (logo.getX(), logo.getRight(), logo.getY(), logo.getBottom()), 100);
    EXPECT_EQ (litColumns (0, logo.getX() - 1, 0, bar.getHeight()), 0);

    bar.setSize (1070, 20);   // area (922, 2, 146, 15): the picture is 72 wide
    const auto low = paintIntoImage (bar, juce::Colours::black);
    const auto area = bar.getLogoArea().toNearestInt();
    int firstLit = -1;

    for (int x = 0; x < low.getWidth() && firstLit < 0; ++x)
        for (int y = 0; y < low.getHeight(); ++y)
            if (low.getPixelAt (x, y) != juce::Colours::black)
            {
                firstLit = x;
                break;
            }

    EXPECT_GE (firstLit, area.getRight() - 73);
}
