#include "PositionMarker.h"

#include <cmath>

namespace Components
{
    PositionMarker::PositionMarker (DawInfo* info)
        : dawInfo (info)
    {
        setInterceptsMouseClicks (false, false);
    }

    PositionMarker::~PositionMarker() = default;

    bool PositionMarker::hasMoved() const
    {
        return getLineX() != shownX || getWidth() != shownWidth || getHeight() != shownHeight;
    }

    bool PositionMarker::updateLine()
    {
        const auto x = getLineX();

        if (x == shownX && getWidth() == shownWidth && getHeight() == shownHeight)
            return false;

        if (getWidth() != shownWidth || getHeight() != shownHeight)
            repaint();
        else
        {
            if (shownX)
                repaint (getAreaAround (*shownX));

            if (x)
                repaint (getAreaAround (*x));
        }

        shownX = x;
        shownWidth = getWidth();
        shownHeight = getHeight();
        return true;
    }

    juce::Rectangle<int> PositionMarker::getAreaAround (float lineX) const
    {
        // The 3 pixels of the line at a fractional x, and one more each side for its antialiasing.
        auto area = juce::Rectangle<float> (lineX, 0.0f, 3.0f, (float) getHeight()).getSmallestIntegerContainer().expanded (1, 0);

        // Widened to whole views below it (the blocks), whose edges are edges of every paint: a
        // repaint whose edge cut through their antialiased outlines would leave them a shade off.
        // Without such views (the mini map draws its outlines itself), the whole of the parent.
        auto* parent = getParentComponent();

        if (parent == nullptr)
            return area;

        auto widened = area;
        bool found = false;

        for (auto* sibling : parent->getChildren())
        {
            if (sibling == this || ! sibling->isVisible() || sibling->getWidth() >= parent->getWidth())
                continue;

            const auto bounds = getLocalArea (parent, sibling->getBounds());

            if (bounds.intersects (area))
            {
                widened = widened.getUnion (bounds);
                found = true;
            }
        }

        return found ? widened : getLocalBounds();
    }

    std::optional<float> PositionMarker::getLineX() const
    {
        if (dawInfo == nullptr || dawInfo->global == nullptr || totalBars <= 0)
            return {};

        const auto position = dawInfo->global->position.load();
        const auto x = (float) (position / totalBars * getWidth()) - 1.5f;

        if (! std::isfinite (x))
            return {};

        return juce::jlimit (-1.0e6f, 1.0e6f, x);
    }

    void PositionMarker::paint (juce::Graphics& g)
    {
        if (const auto x = getLineX())
        {
            g.setColour (juce::Colour (0xffff0000));
            g.fillRect (juce::Rectangle<float> (*x, 0.0f, 3.0f, (float) getHeight()));
        }
    }
}
