#pragma once

#include <juce_graphics/juce_graphics.h>

/** The one rule for a window's two edge handles (a block's mute window, the mute curtain). */
namespace WindowHandles
{
    /** The handle a point lies on, if any. The begin handle reaches right of its edge and the end
        handle left of its own, so in a window narrower than the handles both lie under a press. Then
        the press takes the handle that can still widen the window when the other stands at its outer
        limit (the begin at 0, the end at lastBar), else the one whose edge is nearer, the end on a tie.

        Handle is any record with a position (bars) and a shape (juce::Path). */
    template <typename Handle>
    Handle* findAt (juce::Point<float> point, Handle& begin, Handle& end, double lastBar) noexcept
    {
        const auto onBegin = begin.shape.contains (point, 1.0f);
        const auto onEnd = end.shape.contains (point, 1.0f);

        if (! (onBegin && onEnd))
            return onBegin ? &begin : (onEnd ? &end : nullptr);

        const auto beginAtStart = begin.position <= 0.0;
        const auto endAtEnd = end.position >= lastBar;

        if (beginAtStart != endAtEnd)
            return endAtEnd ? &begin : &end;

        const auto beginEdge = begin.shape.getBounds().getX();
        const auto endEdge = end.shape.getBounds().getRight();
        return point.x - beginEdge < endEdge - point.x ? &begin : &end;
    }
}
