/*
 * Draws the about panel: the product logo in a centred column, then the version text and a
 * separator, all placed by getLayout from the current size and UI scale. paint and isOverLogo both
 * call getLayout, so drawing and hit-testing use the same rectangles. pictureWidth, which resized
 * sets from the height, must be current before either of them runs. A press on the logo's hover
 * area opens the web site. Any other press leaves the panel, through the home event when GUI sync
 * is on and otherwise by hiding it.
 */
#include "AboutWindow.h"

#include "Links.h"
#include "Resources.h"
#include "Services.h"
#include "ThemeColours.h"
#include "Typefaces.h"

#include <engine/EventIds.h>
#include <model/ShareKey.h>

namespace Components
{
    AboutWindow::AboutWindow (Local::State* s)
        : ZVComponent (s),
          logo (Resources::createProductLogo())
    {
        subscribeToEvents();
    }

    AboutWindow::~AboutWindow()
    {
        unsubscribeFromEvents();
    }

    AboutWindow::Layout AboutWindow::getLayout() const
    {
        const auto s = state->getUiScale();
        const auto w = (float) getWidth();
        const auto h = (float) getHeight();

        Layout layout;
        // t is a top margin of a tenth of the height, and c is the column below it, never
        // negative.
        const auto t = (float) (h * 0.1);
        const auto c = juce::jmax (0.0f, h - t);
        const auto x0 = (w - pictureWidth) * 0.5f;
        layout.column = { x0, t, pictureWidth, c };

        // The picture takes a quarter of the column, and r is the rest. At height 200:
        // pictureWidth=700, t=20, c=180, p=45 and r=135.
        const auto p = juce::jmin (c, 0.25f * c);
        const auto r = c - p;
        layout.picture = { x0, t, pictureWidth, p };
        // The hover area is inset by r on each side, so it is narrower than the picture (430 wide
        // in the example above), and its width is clamped at zero.
        layout.hover = { x0 + r, t, juce::jmax (0.0f, pictureWidth - 2.0f * r), p };

        const auto l = juce::jmin (p, 20.0f * s);
        // The version line ends 5 scaled pixels below the picture's bottom, so it overlaps the
        // picture's lower part.
        layout.version = { x0, t + p - l + 5.0f * s, pictureWidth, l };

        const auto a = juce::jmin (r, 10.0f * s);
        const auto b = juce::jmin (r - a, 2.0f * s);
        layout.separator = { x0, t + p + a, pictureWidth, b };
        return layout;
    }

    void AboutWindow::paint (juce::Graphics& g)
    {
        const auto s = state->getUiScale();
        const auto layout = getLayout();
        // The hover flag is recomputed from the mouse position on every paint.
        logoHovered = isOverLogo (getMouseXYRelative());

        g.fillAll (themeColour (*state, 0));

        if (logo != nullptr)
        {
            auto area = layout.picture;

            if (logoHovered)
            {
                // A hovered logo grows by half a scaled pixel on each side.
                const auto grow = 0.5f * s;
                area = { area.getX() - grow, area.getY() - grow,
                         juce::jmax (0.0f, area.getWidth() + 2.0f * grow), juce::jmax (0.0f, area.getHeight() + 2.0f * grow) };
            }

            logo->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
        }

        g.setColour (themeColour (*state, 3));
        g.setFont (makeFont (robotoRegular(), 16.0f * s));
        g.drawText ("Version " + ShareKey::getVersionField(), layout.version, juce::Justification::left, true);
        g.fillRect (layout.separator);
    }

    void AboutWindow::resized()
    {
        // The picture width is 3.5 times the height, so a height of 200 gives 700.
        pictureWidth = (float) (getHeight() * 3.5);
    }

    bool AboutWindow::isOverLogo (juce::Point<int> point) const
    {
        const auto area = getLayout().hover;
        const auto p = point.toFloat();
        // The bounds are half-open: the right and bottom edges are outside.
        return p.x >= area.getX() && p.x < area.getRight() && p.y >= area.getY() && p.y < area.getBottom();
    }

    void AboutWindow::mouseDown (const juce::MouseEvent& e)
    {
        // The press's own position: the hover flag of the last paint may be older than the press.
        if (isOverLogo (e.getPosition()))
        {
            Services::get().openWebPage (Links::webSite);
            return;
        }

        // With GUI sync on, leaving goes through the home event; otherwise the panel only hides
        // itself.
        if (state->getGuiSync())
            Events::fire (state->global->events, EventIds::goToHome);
        else
            setVisible (false);
    }
}
