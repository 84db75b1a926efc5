/*
 * Shows how long the arrangement plays at the host's tempo and hosts the collapse button.
 * toggleCollapsed flips the instance's flag and fires its events, paint draws the duration text in
 * a strip at the bottom, and resized places the button near the top. Nothing is painted while
 * collapsed.
 */
#include "RightBar.h"

#include "ThemeColours.h"
#include "Typefaces.h"

#include <engine/DawInfo.h>
#include <engine/EventIds.h>

#include <cmath>

namespace Components
{
    RightBar::RightBar (Local::State* s)
        : ZVComponent (s)
    {
        collapseButton.onClick = [this] { toggleCollapsed(); };
        collapseButton.paintNormal = [this] (juce::Graphics& g, Button& b) { paintThreeBarIcon (g, b, themeColour (*state, 13)); };
        collapseButton.paintHover  = [this] (juce::Graphics& g, Button& b) { paintThreeBarIcon (g, b, themeColour (*state, 12)); };
        collapseButton.paintDown   = [this] (juce::Graphics& g, Button& b) { paintThreeBarIcon (g, b, themeColour (*state, 15)); };
        addAndMakeVisible (collapseButton);

        subscribeToEvents();
    }

    RightBar::~RightBar()
    {
        unsubscribeFromEvents();
    }

    void RightBar::toggleCollapsed()
    {
        const auto wasCollapsed = state->isCollapsed();
        state->setCollapsed (! wasCollapsed);

        // With GUI sync on, every window is told on the global bus, choosing expand or collapse by
        // the flag's old value. Otherwise only this instance's own bus hears "collapsed". A resize
        // is fired in both cases.
        if (state->getGuiSync())
            Events::fire (state->global->events, wasCollapsed ? EventIds::expand : EventIds::collapse);
        else
            Events::fire (state->events, EventIds::collapsed);

        Events::fire (state->global->events, EventIds::resize);
    }

    juce::String RightBar::formatDuration (int totalBars, double bpm)
    {
        // A NaN or infinite tempo reads as 120. Any other tempo is clamped, so 500 becomes 360 and
        // 5 becomes 12.
        const auto tempo = std::isfinite (bpm) ? juce::jlimit (12.0, 360.0, bpm) : 120.0;
        // Four beats a bar. For example, 100 bars at 120 bpm gives 100 × 60 × 4 / 120 = 200 s. A
        // negative bar count counts as 0.
        const auto seconds = (double) juce::jmax (0, totalBars) * 60.0 * 4.0 / tempo;

        // At most 20 seconds a bar: any int count of bars fits an int64 of seconds.
        const auto secs = (juce::int64) seconds;
        // The cast truncates toward zero and secs is never negative, so 200 s reads as "3:20" and
        // 65 s as "1:05".
        return juce::String (secs / 60) + ":" + juce::String (secs % 60).paddedLeft ('0', 2);
    }

    juce::String RightBar::getDurationText() const
    {
        const auto totalBars = state->global->arrangement.getSnapshot().getTotalBars();
        // With no play values set yet, 120 bpm is used.
        const auto bpm = dawInfo != nullptr ? dawInfo->bpm.load() : 120.0;
        return formatDuration (totalBars, bpm);
    }

    void RightBar::paint (juce::Graphics& g)
    {
        if (state->isCollapsed())
            return;

        const auto s = state->getUiScale();
        const auto w = (float) getWidth();
        const auto h = (float) getHeight();
        // The text strip is at most 40 units high and never taller than the bar.
        const auto bottom = juce::jmin (h, 40.0f * s);

        // The strip is inset 4 units on the left, top and bottom, and widths and heights are
        // floored at zero. At s = 1 and h = 300 it runs from y 264 with height 32.
        const juce::Rectangle<float> area { juce::jmin (w, 4.0f * s), h - bottom + 4.0f * s,
                                            juce::jmax (0.0f, w - 4.0f * s), juce::jmax (0.0f, bottom - 8.0f * s) };

        g.setFont (makeFont (robotoBold(), 16.0f * s));
        g.setColour (themeColour (*state, 12));
        g.drawText (getDurationText(), area, juce::Justification::topLeft, true);
    }

    void RightBar::resized()
    {
        const auto m = 8.0f * state->getUiScale();
        const auto a = (int) m;
        // d is negative, so the button sits 1.8 m below the top and is 3.6 m shorter than the
        // smaller of width and height. At s = 1, m = 8 and d = (int) -14.4 = -14, giving bounds
        // (8, 14, w - 16, min(h, w) - 28).
        const auto d = (int) ((double) m * -1.8);
        const auto w = getWidth();
        collapseButton.setBounds (a, -d, juce::jmax (0, w - 2 * a), juce::jmax (0, juce::jmin (getHeight(), w) + 2 * d));
    }
}
