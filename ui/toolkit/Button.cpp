/*
 * Buttons that track their own hover and press state from mouse events, fire onClick or
 * onRightClick on press or release depending on clickOnMouseDown, and paint through whichever
 * callback fits the state, falling back from down to hover to normal. SVGButton keeps its
 * untouched source picture and three drawable copies that applyTheme remakes with theme colours.
 * Its callbacks draw the current copy centred in the bounds. The free functions paint the shared
 * look: a bordered background, then centred text, a stroked icon, or three bars.
 */
#include "Button.h"

#include "Scale.h"
#include "ThemeColours.h"
#include "Typefaces.h"

namespace Components
{
    Button::Button()
    {
        setRepaintsOnMouseActivity (true);
    }

    Button::~Button() = default;

    void Button::mouseEnter (const juce::MouseEvent&)
    {
        state = hover;
    }

    void Button::mouseExit (const juce::MouseEvent&)
    {
        state = normal;
    }

    void Button::mouseDown (const juce::MouseEvent& event)
    {
        // The framework counts ctrl as a popup-menu click only on the Mac; here it is one everywhere.
        const auto popup = event.mods.isPopupMenu() || event.mods.isCtrlDown();
        // The state is set before any action runs, so a repaint during the action already shows
        // the pressed look.
        state = popup ? popupPressed : pressed;

        if (! clickOnMouseDown)
            return;

        if (! popup && onClick != nullptr)
            onClick();
        else if (popup && onRightClick != nullptr)
            onRightClick();
    }

    void Button::mouseUp (const juce::MouseEvent&)
    {
        // An action may delete this button (a bar rebuilt by the click); nothing may touch it then.
        const juce::Component::SafePointer<Button> self (this);

        if (! clickOnMouseDown)
        {
            // With actions on release, the state set in mouseDown decides which action runs. An
            // ordinary press runs onClick and a popup press runs onRightClick.
            if (state == pressed && onClick != nullptr)
                onClick();
            else if (state == popupPressed && onRightClick != nullptr)
                onRightClick();
        }

        // The state settles from whether the mouse is still over the button, because an enter or
        // exit may have been missed while it was held.
        if (self != nullptr)
            state = isMouseOver (false) ? hover : normal;
    }

    void Button::paint (juce::Graphics& g)
    {
        const PaintCallback* chosen = nullptr;

        switch (state)
        {
            case pressed:
            case popupPressed:
                // Down falls back to hover and then to normal, so a button that installs only
                // paintNormal still draws when pressed.
                chosen = paintDown != nullptr ? &paintDown : paintHover != nullptr ? &paintHover : &paintNormal;
                break;
            case hover:
                chosen = paintHover != nullptr ? &paintHover : &paintNormal;
                break;
            case normal:
                chosen = &paintNormal;
                break;
            // state is a public int, so a value outside 0–3 leaves chosen null and nothing is
            // painted.
            default:
                break;
        }

        // A chosen callback that was never set draws nothing.
        if (chosen != nullptr && *chosen != nullptr)
            (*chosen) (g, *this);
    }

    //==============================================================================
    SVGButton::SVGButton (std::unique_ptr<juce::Drawable> picture)
        : source (std::move (picture))
    {
        jassert (source != nullptr);

        // With a null picture the three copies stay null, and drawCopy then draws nothing.
        if (source != nullptr)
        {
            normalPicture = source->createCopy();
            hoverPicture = source->createCopy();
            downPicture = source->createCopy();
        }

        paintNormal = [this] (juce::Graphics& g, Button&) { drawCopy (g, normalPicture); };
        paintHover  = [this] (juce::Graphics& g, Button&) { drawCopy (g, hoverPicture); };
        paintDown   = [this] (juce::Graphics& g, Button&) { drawCopy (g, downPicture); };
    }

    SVGButton::~SVGButton()
    {
        // The callbacks point into this object: drop them before the pictures go.
        paintDown = nullptr;
        paintHover = nullptr;
        paintNormal = nullptr;

        downPicture.reset();
        hoverPicture.reset();
        normalPicture.reset();
        source.reset();
    }

    void SVGButton::applyTheme (const Local::State& instance)
    {
        if (source == nullptr)
            return;

        const auto theme = instance.getTheme();

        // Each copy is made fresh from the untouched source, so repeated calls start from the
        // picture's own colours and not from an earlier theme.
        const auto recoloured = [&] (int role)
        {
            auto copy = source->createCopy();
            copy->replaceColour (juce::Colours::white, themeColour (theme, role));
            return copy;
        };

        normalPicture = recoloured (13);
        hoverPicture = recoloured (12);
        downPicture = recoloured (15);
        repaint();
    }

    void SVGButton::drawCopy (juce::Graphics& g, const std::unique_ptr<juce::Drawable>& copy) const
    {
        if (copy != nullptr)
            copy->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }

    //==============================================================================
    void paintButtonBackground (juce::Graphics& g, juce::Component& button, juce::Colour face, const Local::State& state)
    {
        const auto w = (float) button.getWidth();
        const auto h = (float) button.getHeight();
        // For example, k = 2.3 when 1.15 units come to that. A 100 × 40 button then gets a face of
        // 95.4 × 35.4 at (2.3, 2.3). jmax keeps the face size at zero when the border is wider
        // than the button.
        const auto k = Scale::units (1.15f, Scale::of (state));

        g.setColour (themeColour (state, 12));
        g.fillRect (0.0f, 0.0f, w, h);
        g.setColour (face);
        g.fillRect (k, k, juce::jmax (0.0f, w - 2.0f * k), juce::jmax (0.0f, h - 2.0f * k));
    }

    void paintTextButton (juce::Graphics& g, juce::Component& button, juce::Colour face,
                          const juce::String& text, const Local::State& state)
    {
        paintButtonBackground (g, button, face, state);

        g.setFont (makeFont (robotoRegular(), Scale::units (16.0f, Scale::of (state))));
        g.setColour (themeColour (state, 11));
        g.drawText (text, button.getLocalBounds(), juce::Justification::centred, true);
    }

    void paintIconButton (juce::Graphics& g, juce::Component& button, juce::Colour face,
                          juce::Path icon, const Local::State& state)
    {
        paintButtonBackground (g, button, face, state);

        const auto w = (float) button.getWidth();
        const auto h = (float) button.getHeight();

        // The path is taken by value, so the caller's icon is not changed. For h = 40 the icon is
        // scaled 8.8 times, then moved so its origin lands at (w/2, 20).
        icon.applyTransform (juce::AffineTransform::scale (0.22f * h).translated (w / 2.0f, h / 2.0f));
        g.setColour (themeColour (state, 11));
        g.strokePath (icon, juce::PathStrokeType (Scale::units (1.5f, Scale::of (state)),
                                                  juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    }

    void paintThreeBarIcon (juce::Graphics& g, juce::Component& component, juce::Colour colour)
    {
        const auto w = (float) component.getWidth();
        const auto h = (float) component.getHeight();
        const auto e = 0.15f * h;
        const auto t = juce::jmin (h, e);
        const auto b = juce::jmin (h - t, e);

        g.setColour (colour);
        g.fillRect (0.0f, 0.0f, w, t);
        g.fillRect (0.0f, h - b, w, b);
        // For h = 20 each bar is 3 tall: the top one covers 0–3, the bottom one 17–20, and the
        // middle one starts at 3 + (20 − 3 − 3 − 3) / 2 = 8.5.
        g.fillRect (0.0f, t + (h - t - b - e) / 2.0f, w, e);
    }
}
