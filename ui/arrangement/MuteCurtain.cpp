/*
 * Holds the arrangement mute range as two handles measured in bars and darkens the parts outside
 * it. refresh runs on the arrangement and muteCurtain events: it reads and clamps the stored
 * range, then resized turns the positions into curtain rectangles and handle paths. A drag moves
 * one handle, keeps the handles at least one bar apart, writes the range back and fires
 * muteCurtain. That event brings this view back through refresh. hoveredHandle and draggedHandle
 * point at one of the two member handles or are null.
 */
#include "MuteCurtain.h"

#include "ArrangementDrawing.h"
#include "WindowHandles.h"

#include <engine/EventIds.h>
#include <ui/toolkit/Icons.h>
#include <ui/toolkit/ThemeColours.h>

namespace Components
{
    using namespace ArrangementDrawing;

    MuteCurtain::MuteCurtain (Local::State& s)
        : ZVComponent (&s)
    {
        refresh();
        subscribeToEvents();
    }

    MuteCurtain::~MuteCurtain()
    {
        unsubscribeFromEvents();
    }

    void MuteCurtain::subscribeToEvents()
    {
        // mouseDrag fires muteCurtain itself, so every drag step also re-reads the range it has
        // just stored.
        Events::subscribe (state->global->events, EventIds::arrangement, subscriber, [this] { refresh(); });
        Events::subscribe (state->events, EventIds::muteCurtain, subscriber, [this] { refresh(); });
    }

    int MuteCurtain::getTotalBars() const
    {
        // An arrangement always has a bar; a total of 0 would divide by zero below.
        return juce::jmax (1, state->global->arrangement.getSnapshot().getTotalBars());
    }

    float MuteCurtain::getX (double bars) const noexcept
    {
        // With 8 bars and a width of 400, bar 2 lies at x 100.
        return (float) (bars / totalBars) * (float) getWidth();
    }

    void MuteCurtain::refresh()
    {
        totalBars = getTotalBars();
        const auto range = state->getArrangementMute();
        const auto total = (double) totalBars;

        // NaN or infinite edges from a damaged project read as the whole arrangement.
        const auto begin = std::isfinite (range.begin) ? range.begin : 0.0;
        const auto end = std::isfinite (range.end) ? range.end : total;

        // The begin stays in 0..total-1 and the end in begin+1..total. With 8 bars, a stored range
        // of 7.5..20 becomes 7..8; with one bar it becomes 0..1.
        beginHandle.position = juce::jlimit (0.0, total - 1.0, begin);
        endHandle.position = juce::jlimit (beginHandle.position + 1.0, total, end);
        resized();
    }

    void MuteCurtain::resized()
    {
        const auto w = (float) getWidth();
        const auto h = (float) getHeight();
        const auto xBegin = getX (beginHandle.position);
        const auto xEnd = getX (endHandle.position);
        leftCurtain = { 0.0f, 0.0f, xBegin, h };
        rightCurtain = { xEnd, 0.0f, juce::jmax (0.0f, w - xEnd), h };

        // The handle size is truncated to whole pixels, 12 at scale 1. Each icon is scaled by it
        // and placed at its edge's x, one handle size below the top.
        const auto d = (float) (int) (12.0f * sanitiseScale (state->getUiScale()));
        beginHandle.shape = Icons::handleRight();
        beginHandle.shape.applyTransform (juce::AffineTransform::scale (d, d).translated (xBegin, d));
        endHandle.shape = Icons::handleLeft();
        endHandle.shape.applyTransform (juce::AffineTransform::scale (d, d).translated (xEnd, d));
    }

    void MuteCurtain::paint (juce::Graphics& g)
    {
        const auto theme = state->getTheme();
        g.setColour (themeColour (theme, 2));

        if (leftCurtain.getWidth() > 0.0f)
            g.fillRect (leftCurtain);

        if (rightCurtain.getWidth() > 0.0f)
            g.fillRect (rightCurtain);

        // A collapsed view shows only the curtains; hitTest then refuses the pointer as well.
        if (state->isCollapsed())
            return;

        const auto s = sanitiseScale (state->getUiScale());

        // The hovered handle gets a full-height line at its edge in colour 10; the other handle is
        // filled in colour 9.
        for (auto* handle : { &beginHandle, &endHandle })
        {
            if (handle == hoveredHandle)
            {
                const auto x = getX (handle->position);
                g.setColour (themeColour (theme, 10));
                g.drawLine (x, 0.0f, x, (float) getHeight(), 2.5f * s);
            }
            else
            {
                g.setColour (themeColour (theme, 9));
            }

            g.fillPath (handle->shape);
        }
    }

    bool MuteCurtain::hitTest (int x, int y)
    {
        if (state->isCollapsed())
            return false;

        const auto point = juce::Point<float> ((float) x, (float) y);

        // Any part of a handle lying over a curtain does not take the pointer.
        if (leftCurtain.contains (point) || rightCurtain.contains (point))
            return false;

        return beginHandle.shape.contains (point, 1.0f) || endHandle.shape.contains (point, 1.0f);
    }

    MuteCurtain::Handle* MuteCurtain::getHandleAt (juce::Point<float> point) noexcept
    {
        return WindowHandles::findAt (point, beginHandle, endHandle, (double) totalBars);
    }

    void MuteCurtain::mouseMove (const juce::MouseEvent& e)
    {
        hoveredHandle = getHandleAt (e.position);
    }

    void MuteCurtain::mouseDown (const juce::MouseEvent& e)
    {
        // Where the press lands decides: a pointer that jumped here may bring no move before it.
        hoveredHandle = getHandleAt (e.position);
        draggedHandle = hoveredHandle;
    }

    void MuteCurtain::mouseDrag (const juce::MouseEvent& e)
    {
        if (draggedHandle == nullptr || getWidth() <= 0)
            return;

        // The total is read again because the arrangement may have changed since the last refresh.
        totalBars = getTotalBars();
        const auto total = (double) totalBars;
        // The pointer's share of the width times the total, plus 0.5: x 130 of 400 with 8 bars
        // gives 3.1 before toPixel.
        auto p = (double) toPixel ((float) e.x / (float) getWidth() * (float) total + 0.5f);
        // The begin handle may move within 0..total-1 and the end handle within 1..total.
        const auto lower = draggedHandle->isBegin ? 0.0 : 1.0;
        const auto upper = draggedHandle->isBegin ? total - 1.0 : total;
        draggedHandle->position = p < lower ? lower : juce::jmin (p, upper);

        // The other handle is pushed to keep one bar between them: with the end at 4, dragging the
        // begin to 5 moves the end to 6.
        if (beginHandle.position >= endHandle.position)
        {
            if (draggedHandle->isBegin)
                endHandle.position = beginHandle.position + 1.0;
            else
                beginHandle.position = endHandle.position - 1.0;
        }

        resized();

        const auto stored = state->getArrangementMute();
        // The stored muted flag is kept; the new edges are saved together with the total they were
        // measured against.
        state->setArrangementMute ({ stored.muted, beginHandle.position, endHandle.position, total });
        Events::fire (state->events, EventIds::muteCurtain);
    }

    void MuteCurtain::mouseUp (const juce::MouseEvent&)
    {
        // A release also clears the hover, so no line stays drawn until the next move.
        hoveredHandle = nullptr;
        draggedHandle = nullptr;
    }

    void MuteCurtain::mouseExit (const juce::MouseEvent& e)
    {
        // Leaving with no button held counts as a release; leaving during a drag keeps the dragged
        // handle.
        if (! e.mods.isAnyMouseButtonDown())
            mouseUp (e);
    }
}
