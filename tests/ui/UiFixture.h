#pragma once

#include "FakeServices.h"
#include "TestSupport.h"

#include <engine/LocalState.h>
#include <ui/toolkit/LookAndFeel.h>

#include <gtest/gtest.h>

/** Views on a real instance state, with the window's look-and-feel and fake system services (no
    test touches the real clipboard, dialogs or browser). The state's product folder lies in the test
    process's temporary home. */
class UiTest : public ::testing::Test
{
protected:
    UiTest()
    {
        // The scale lives in the process-wide settings, which outlive a test: each starts at 1.
        state.setUiScale (1.0f);
        state.applyTheme (Themes::Normal());
    }

    ~UiTest() override
    {
        // Menus or timers a test left behind must not fire into the next one.
        juce::PopupMenu::dismissAllActiveMenus();
        zelvano::test::dispatchPendingMessages();
    }

    /** Paints a component with its children into an opaque image of its size, on a background that
        shows where nothing was drawn. */
    static juce::Image paintIntoImage (juce::Component& component, juce::Colour background = juce::Colours::black)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
        juce::Graphics g (image);
        g.fillAll (background);
        component.paintEntireComponent (g, true);
        return image;
    }

    /** Runs a paint body into an image of the given size. */
    template <typename Paint>
    static juce::Image paintIntoImage (int width, int height, Paint&& paint, juce::Colour background = juce::Colours::black)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        g.fillAll (background);
        paint (g);
        return image;
    }

    /** A mouse event on a component, at a position in its local coordinates. */
    static juce::MouseEvent mouseEvent (juce::Component& component, juce::ModifierKeys mods = {},
                                        juce::Point<float> position = { 1.0f, 1.0f })
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                 &component, &component, now, position, now, 1, false };
    }

    static const juce::ModifierKeys leftButton;
    static const juce::ModifierKeys rightButton;
    static const juce::ModifierKeys ctrlLeftButton;

    juce::Colour colour (int role) const    { return themeColour (state, role); }

    Local::State state;
    LookAndFeel lookAndFeel { &state };
    FakeServices services;
};

inline const juce::ModifierKeys UiTest::leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys UiTest::rightButton { juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys UiTest::ctrlLeftButton { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };

/** Whether two colours differ by at most a tolerance in every channel (antialiasing, blending). */
inline bool isNear (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance
        && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance
        && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

inline ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 2)
{
    const auto actual = image.getPixelAt (x, y);

    if (isNear (actual, expected, tolerance))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString (true)
                                         << ", expected " << expected.toDisplayString (true);
}
