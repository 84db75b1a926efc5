#include "Gallery.h"

#include <ui/toolkit/Button.h>
#include <ui/toolkit/Scale.h>
#include <ui/toolkit/ThemeColours.h>

namespace
{
    const Gallery::View buttons { "Buttons", [] (Local::State& state) -> std::unique_ptr<juce::Component>
    {
        auto button = std::make_unique<Components::Button>();
        button->paintNormal = [&state] (juce::Graphics& g, Components::Button& b)
        {
            Components::paintTextButton (g, b, themeColour (state, 13), "Library", state);
        };
        button->setSize (Scale::pixels (120.0f, state), Scale::pixels (30.0f, state));
        return button;
    } };
}
