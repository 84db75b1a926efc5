/*
 * Places the chords-view button at the top and the hue button in a square at the bottom, and turns
 * the instance hue in eighths of a full turn.
 */
#include "LeftBar.h"

#include <ui/toolkit/Resources.h>

#include <cmath>

namespace Components
{
    LeftBar::LeftBar (Local::State& s, DawInfo* info)
        : ZVComponent (&s),
          hueButton (Resources::createHueIcon()),
          chordsViewButton (Resources::createChordsViewIcon()),
          dawInfo (info)
    {
        hueButton.onClick = [this] { turnHue (false); };
        hueButton.onRightClick = [this] { turnHue (true); };
        addAndMakeVisible (hueButton);
        addAndMakeVisible (chordsViewButton);
    }

    LeftBar::~LeftBar()
    {
        unsubscribeFromEvents();
    }

    void LeftBar::turnHue (bool forwards)
    {
        // A step of 0.125: from 0.9 forwards gives 1.025, which wraps to 0.025; from 0.0 backwards
        // gives -0.125, which wraps to 0.875.
        auto hue = state->getHue() + (forwards ? 0.125f : -0.125f);

        // Wrapping by the whole turns also brings a hue from a damaged project back into 0..1.
        hue = std::isfinite (hue) ? hue - std::floor (hue) : 0.0f;
        // A tiny negative hue can round to exactly 1.0 after the wrap; it is stored as 0 so the
        // value stays in 0..1.
        state->setHue (hue < 1.0f ? hue : 0.0f);
    }

    void LeftBar::resized()
    {
        const auto w = getWidth();
        const auto h = getHeight();
        // The inset is a fifth of the width. With w 50 and h 300, i is 10 and m is 50: the hue
        // button gets (10, 260, 30, 30) and the chords button (10, 10, 30, 30).
        const auto i = (int) (0.2 * w);
        const auto m = juce::jmin (h, w);

        hueButton.setBounds (i, h - m + i, juce::jmax (0, w - 2 * i), juce::jmax (0, m - 2 * i));
        chordsViewButton.setBounds (i, i, juce::jmax (0, w - 2 * i), juce::jmax (0, juce::jmin (h - m, w) - 2 * i));

        hueButton.applyTheme (*state);
        chordsViewButton.applyTheme (*state);
    }
}
