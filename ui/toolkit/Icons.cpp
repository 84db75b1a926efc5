/*
 * Builds each icon path once, on its first call, in a function-local static, and returns
 * references to it. The rotated, closed and plus variants are all derived from the chevron and
 * minus builders, so they share one shape.
 */
#include "Icons.h"

const juce::String ctrlHint { "Ctrl" };
const juce::String altHint { "Alt" };

namespace Icons
{
    juce::Point<float> polarPoint (float angle, float radius)
    {
        // y is negated because screen y grows downwards; this makes positive angles turn
        // counter-clockwise on screen, and angle 0 gives (r, 0).
        return { radius * std::cos (angle), -radius * std::sin (angle) };
    }

    namespace
    {
        juce::Path makeTriangle (juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
        {
            juce::Path path;
            path.startNewSubPath (a);
            path.lineTo (b);
            path.lineTo (c);
            path.closeSubPath();
            return path;
        }

        // Single-precision constants: not exact fractions of pi.
        constexpr float rightArm = 0.5235779f;
        constexpr float tip = 4.712389f;
        constexpr float leftArm = 2.6179521f;

        // Both arms lie at radius 1 and the tip is pulled in to 0.85. Closed, it is a triangle to
        // fill; open, it is a V to stroke.
        juce::Path makeChevron (bool closed)
        {
            juce::Path path;
            path.startNewSubPath (polarPoint (rightArm, 1.0f));
            path.lineTo (polarPoint (tip, 0.85f));
            path.lineTo (polarPoint (leftArm, 1.0f));

            if (closed)
                path.closeSubPath();

            return path;
        }

        juce::Path makeMinus()
        {
            juce::Path path;
            path.startNewSubPath (-1.0f, 0.0f);
            path.lineTo (1.0f, 0.0f);
            return path;
        }
    }

    const juce::Path& handleLeft()
    {
        // The point is at (-1, 0) and the base lies on the y axis, so this triangle spans only x
        // from -1 to 0.
        static const auto path = makeTriangle ({ -1.0f, 0.0f }, { 0.0f, 1.0f }, { 0.0f, -1.0f });
        return path;
    }

    const juce::Path& handleRight()
    {
        static const auto path = makeTriangle ({ 1.0f, 0.0f }, { 0.0f, -1.0f }, { 0.0f, 1.0f });
        return path;
    }

    const juce::Path& chevronDown()
    {
        static const auto path = makeChevron (false);
        return path;
    }

    const juce::Path& chevronLeft()
    {
        static const auto path = [] {
            // Rotates a copy of the cached down chevron, so chevronDown's static is left
            // unchanged.
            auto p = chevronDown();
            p.applyTransform (juce::AffineTransform::rotation (1.5707964f));
            return p;
        }();
        return path;
    }

    const juce::Path& chevronRight()
    {
        static const auto path = [] {
            auto p = chevronDown();
            p.applyTransform (juce::AffineTransform::rotation (4.712389f));
            return p;
        }();
        return path;
    }

    const juce::Path& arrowDown()
    {
        static const auto path = makeChevron (true);
        return path;
    }

    const juce::Path& minusSign()
    {
        static const auto path = makeMinus();
        return path;
    }

    const juce::Path& plusSign()
    {
        static const auto path = [] {
            auto p = makeMinus();
            // The vertical bar is a second subpath, so the two bars are stroked as separate lines
            // and not joined into one.
            p.startNewSubPath (0.0f, -1.0f);
            p.lineTo (0.0f, 1.0f);
            return p;
        }();
        return path;
    }
}
