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

    Local::State state;
    LookAndFeel lookAndFeel { &state };
    FakeServices services;
};
