/*
 * Checks the icon paths against unit coordinates by flattening each path into its points, sub-path
 * count and closed flag. The chevrons and arrow are compared with the down chevron's three points,
 * turned for left and right, and with each other's mirrored bounds. A scaled arrow's bounds, the
 * handles and signs, and the key hint texts are checked too.
 */
#include <ui/toolkit/Icons.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
    struct Outline
    {
        std::vector<juce::Point<float>> points;
        int subPaths = 0;
        bool closed = false;
    };

    // Keeps each element's first point (x1, y1), so the comparison suits paths built from straight
    // lines.
    Outline outlineOf (const juce::Path& path)
    {
        Outline outline;

        for (juce::Path::Iterator it (path); it.next();)
        {
            if (it.elementType == juce::Path::Iterator::startNewSubPath)
                ++outline.subPaths;

            // A closePath element adds no point, so a closed triangle still gives three points.
            if (it.elementType == juce::Path::Iterator::closePath)
                outline.closed = true;
            else
                outline.points.push_back ({ it.x1, it.y1 });
        }

        return outline;
    }

    void expectPoints (const juce::Path& path, std::vector<juce::Point<float>> expected, bool closed)
    {
        const auto outline = outlineOf (path);
        EXPECT_EQ (outline.closed, closed);
        // Stops here when the counts differ, so the loop below never indexes past either vector.
        ASSERT_EQ (outline.points.size(), expected.size());

        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_NEAR (outline.points[i].x, expected[i].x, 1.0e-6f) << "point " << i;
            EXPECT_NEAR (outline.points[i].y, expected[i].y, 1.0e-6f) << "point " << i;
        }
    }
}

TEST (Icons, ChevronsAndArrowAreBuiltFromTheSinglePrecisionAngles)
{
    const juce::Point<float> right { 0.8660359f, -0.4999819f }, tip { 0.0f, 0.85f }, left { -0.8660045f, -0.5000362f };

    expectPoints (Icons::chevronDown(), { right, tip, left }, false);
    expectPoints (Icons::arrowDown(), { right, tip, left }, true);

    // A quarter turn: (x, y) -> (-y, x); three quarters: (x, y) -> (y, -x).
    const auto quarter = [] (juce::Point<float> p) { return juce::Point<float> (-p.y, p.x); };
    const auto threeQuarters = [] (juce::Point<float> p) { return juce::Point<float> (p.y, -p.x); };
    // For example, the tip (0, 0.85) turns to (-0.85, 0) for the left chevron and to (0.85, 0) for
    // the right one.
    expectPoints (Icons::chevronLeft(), { quarter (right), quarter (tip), quarter (left) }, false);
    expectPoints (Icons::chevronRight(), { threeQuarters (right), threeQuarters (tip), threeQuarters (left) }, false);
}

TEST (Icons, LeftAndRightChevronsMirrorEachOtherAboutTheVerticalAxis)
{
    const auto left = Icons::chevronLeft().getBounds();
    const auto right = Icons::chevronRight().getBounds();

    // The horizontal extents are negatives of each other and the vertical ones match.
    EXPECT_NEAR (left.getX(), -right.getRight(), 1.0e-4f);
    EXPECT_NEAR (left.getRight(), -right.getX(), 1.0e-4f);
    EXPECT_NEAR (left.getY(), right.getY(), 1.0e-4f);
    EXPECT_NEAR (left.getBottom(), right.getBottom(), 1.0e-4f);
    EXPECT_NEAR (left.getX(), -0.85f, 1.0e-6f);
    EXPECT_NEAR (right.getRight(), 0.85f, 1.0e-6f);
}

TEST (Icons, ArrowFilledAtAFifthOfAHeightFitsItsBox)
{
    const float h = 100.0f;
    auto arrow = Icons::arrowDown();
    // Scales by 20, so the arrow's width is about 1.732 × 20 ≈ 34.6 (0.35h within 1) and its
    // height is 1.35 × 20 = 27.
    arrow.applyTransform (juce::AffineTransform::scale (0.2f * h));
    const auto box = arrow.getBounds();

    EXPECT_NEAR (box.getWidth(), 0.35f * h, 0.01f * h);
    EXPECT_NEAR (box.getHeight(), 0.27f * h, 0.01f * h);
}

TEST (Icons, HandlesAndSignsHaveTheirUnitShapes)
{
    expectPoints (Icons::handleLeft(), { { -1.0f, 0.0f }, { 0.0f, 1.0f }, { 0.0f, -1.0f } }, true);
    expectPoints (Icons::handleRight(), { { 1.0f, 0.0f }, { 0.0f, -1.0f }, { 0.0f, 1.0f } }, true);
    expectPoints (Icons::minusSign(), { { -1.0f, 0.0f }, { 1.0f, 0.0f } }, false);
    expectPoints (Icons::plusSign(), { { -1.0f, 0.0f }, { 1.0f, 0.0f }, { 0.0f, -1.0f }, { 0.0f, 1.0f } }, false);
    // One sub-path for each stroke of the plus.
    EXPECT_EQ (outlineOf (Icons::plusSign()).subPaths, 2);

    EXPECT_EQ (ctrlHint + " Click", "Ctrl Click");
    EXPECT_EQ (altHint + " Click", "Alt Click");
}
