/*
 * Gives ComboBox the window's look. The steppers get icon painters coloured by button state, and
 * the font and gap scale with the UI scale, read each time they are called. paint draws the field
 * behind the main button and switches its colours while the mouse is over it. A square at the
 * field's right end holds a down arrow.
 */
#include "CustomComboBox.h"

#include "Icons.h"
#include "ThemeColours.h"
#include "Typefaces.h"

#include <engine/LocalState.h>

namespace Components
{
    CustomComboBox::CustomComboBox (Local::State* s, juce::Path previousIcon, juce::Path nextIcon)
        : state (s)
    {
        const auto installPaints = [this] (Button& button, const juce::Path& icon)
        {
            button.paintNormal = [this, icon] (juce::Graphics& g, Button& b) { paintIconButton (g, b, themeColour (*state, 13), icon, *state); };
            button.paintHover  = [this, icon] (juce::Graphics& g, Button& b) { paintIconButton (g, b, themeColour (*state, 14), icon, *state); };
            button.paintDown   = [this, icon] (juce::Graphics& g, Button& b) { paintIconButton (g, b, themeColour (*state, 15), icon, *state); };
        };

        installPaints (getPreviousButton(), previousIcon);
        installPaints (getNextButton(), nextIcon);

        // These lambdas read the scale when called, so a scale change shows at the next layout.
        getFont = [this] { return makeFont (robotoRegular(), 16.0f * state->getUiScale()); };
        getGap = [this] { return 8.0f * state->getUiScale(); };
    }

    CustomComboBox::~CustomComboBox() = default;

    void CustomComboBox::paint (juce::Graphics& g)
    {
        const auto s = state->getUiScale();
        const auto field = getMainButton().getBounds().toFloat();
        const auto x = field.getX(), y = field.getY(), w = field.getWidth(), h = field.getHeight();

        const auto a = 0.2f * h;
        const auto k = 1.15f * s;

        const auto mouse = getMouseXYRelative().toFloat();
        // Hover is taken from the mouse position at paint time, half-open on the right and bottom
        // edges.
        const auto hovered = mouse.x >= x && mouse.x < x + w && mouse.y >= y && mouse.y < y + h;

        g.setColour (themeColour (*state, hovered ? 18 : 17));
        g.fillRect (field);

        // k insets the square on each side. For example, with w 100, h 20 and a scale of 1, the
        // inner area is 97.7 x 17.7 and the square is 17.7 wide, flush with the inner right edge.
        const auto innerWidth = juce::jmax (0.0f, w - 2.0f * k);
        const auto innerHeight = juce::jmax (0.0f, h - 2.0f * k);
        const auto side = juce::jmin (innerWidth, innerHeight);

        auto& text = getLabel();
        // The label's colours are set on every paint so that they follow the hover state.
        text.setColour (juce::Label::textColourId, themeColour (*state, hovered ? 20 : 19));
        text.setColour (juce::Label::textWhenEditingColourId, themeColour (*state, 20));

        const juce::Rectangle<float> square { x + k + innerWidth - side, y + k, side, innerHeight };
        g.setColour (themeColour (*state, hovered ? 20 : 19));
        g.fillRect (square);

        g.setColour (themeColour (*state, hovered ? 18 : 17));
        // The arrow is scaled to 0.2 x h and placed at the square's centre, in the field's colour,
        // so it shows against the square.
        g.fillPath (Icons::arrowDown(), juce::AffineTransform::scale (a).translated (square.getCentreX(), y + k + innerHeight / 2.0f));
    }
}
