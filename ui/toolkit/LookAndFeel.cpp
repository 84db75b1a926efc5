/*
 * Draws the editor's scrollbars, corner resizer, combo boxes, popup menus and tooltips, and reads
 * the theme and scale from the instance state at every paint, so a change shows on the next
 * repaint. It also makes text carets that own their blink timer. setCaretPosition starts the timer
 * for a focused field, each tick toggles visibility, and the timer stops once the field has lost
 * the focus.
 */
#include "LookAndFeel.h"

#include "Icons.h"
#include "Scale.h"
#include "Typefaces.h"

namespace
{
    /** JUCE 7.0.5's caret restarts its 380 ms blink whenever its field lays out its text and never
        stops it, so every field of a window, edited or not, woke the process about three times a
        second for as long as the window existed, shown or hidden. This one blinks only while its
        field has the keyboard focus; the field moves it when it gains and when it loses the focus. */
    class FocusedCaret : public juce::CaretComponent
    {
    public:
        // A null owner counts as always focused and seen, so such a caret blinks for as long as
        // positions keep being set.
        explicit FocusedCaret (juce::Component* keyFocusOwner)
            : juce::CaretComponent (keyFocusOwner), owner (keyFocusOwner)
        {
            blink.onTick = [this]
            {
                // While the field is focused, each tick flips visibility, but a modal block keeps
                // the caret hidden with the timer still running. Once the focus is gone the timer
                // stops, so the field causes no more wake-ups.
                if (owner == nullptr || owner->hasKeyboardFocus (false))
                    setVisible (isSeen() && ! isVisible());
                else
                    hide();
            };
        }

        ~FocusedCaret() override
        {
            blink.stopTimer();
        }

        // The base's would start its own timer, which nothing stops.
        void setCaretPosition (const juce::Rectangle<int>& characterArea) override
        {
            setBounds (characterArea.withWidth (2));

            // A layout of an unfocused field stops the blink here; this is what catches a field
            // that has just lost the focus.
            if (owner != nullptr && ! owner->hasKeyboardFocus (false))
            {
                hide();
                return;
            }

            // Each move restarts the 380 ms countdown and shows the caret at once, so while the
            // user types it stays steadily visible.
            setVisible (isSeen());
            blink.startTimer (380);
        }

    private:
        struct Blink : public juce::Timer
        {
            void timerCallback() override    { onTick(); }
            std::function<void()> onTick;
        };

        bool isSeen() const
        {
            return owner == nullptr || (owner->hasKeyboardFocus (false) && ! owner->isCurrentlyBlockedByAnotherModalComponent());
        }

        void hide()
        {
            blink.stopTimer();
            setVisible (false);
        }

        juce::Component* const owner;
        Blink blink;
    };
}

LookAndFeel::LookAndFeel (Local::State* instanceState)
    : state (instanceState)
{
    jassert (state != nullptr);

    // The menu's background is painted by drawPopupMenuBackgroundWithOptions.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colours::transparentBlack);
}

LookAndFeel::~LookAndFeel() = default;

void LookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                 bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool, bool)
{
    // Only the thumb is filled; the track is left unpainted, and hover and press make no
    // difference.
    g.setColour (juce::Colour (0xd9ffffffu));

    if (isScrollbarVertical)
        g.fillRect (x, thumbStartPosition, width, thumbSize);
    else
        g.fillRect (thumbStartPosition, y, thumbSize, height);
}

void LookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    g.setColour (themeColour (*state, isMouseOver || isMouseDragging ? 12 : 13));

    const auto width = (float) w;
    const auto height = (float) h;
    // Stroke thickness is a tenth of the shorter side, for example 2 px for a 20 × 30 resizer.
    const auto thickness = 0.1f * juce::jmin (width, height);

    // f takes 0, 0.3, 0.6 and 0.9, which gives four parallel diagonals. Each runs from the bottom
    // edge to the right edge and ends 1 px beyond the component's bounds.
    for (float f = 0.0f; f < 1.0f; f += 0.3f)
        g.drawLine (width * f, height + 1.0f, width + 1.0f, height * f, thickness);
}

void LookAndFeel::drawComboBox (juce::Graphics& g, int, int, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto theme = state->getTheme();
    const auto s = Scale::of (*state);

    const auto w = (float) box.getWidth();
    const auto h = (float) box.getHeight();
    // The margin m is 7.5% of the height and the arrow scale a is 20% of it: for a 200 × 40 box, m
    // = 3 and a = 8.
    const auto m = 0.075f * h;
    const auto a = 0.2f * h;

    const auto mouse = box.getMouseXYRelative();
    const auto hovered = mouse.x >= 0 && mouse.y >= 0 && mouse.x < box.getWidth() && mouse.y < box.getHeight();

    g.setColour (themeColour (theme, hovered ? 18 : 17));
    g.fillRect (0.0f, 0.0f, w, h);

    const auto innerWidth = juce::jmax (0.0f, w - 2.0f * m);
    const auto innerHeight = juce::jmax (0.0f, h - 2.0f * m);
    // The button is a square as tall as the inner area. For 200 × 40 the inner area is 194 × 34,
    // so the square is 34 px at x = 163, and the text rectangle runs from x 6 to 160.
    const auto side = juce::jmin (innerWidth, innerHeight);

    const auto foreground = themeColour (theme, hovered ? 20 : 19);
    g.setColour (foreground);
    g.setFont (makeFont (robotoRegular(), Scale::units (16.0f, s)));
    g.drawText (box.getText(),
                juce::Rectangle<float> (2.0f * m, 2.0f * m,
                                        juce::jmax (0.0f, innerWidth - side - 2.0f * m),
                                        juce::jmax (0.0f, h - 4.0f * m)),
                juce::Justification::centredLeft, true);

    g.fillRect (m + innerWidth - side, m, side, innerHeight);

    g.setColour (themeColour (theme, hovered ? 18 : 17));
    // The arrow is scaled by a and centred on the square; for the 200 × 40 box it is about 16 px
    // wide, centred at (180, 20).
    g.fillPath (Icons::arrowDown(),
                juce::AffineTransform::scale (a).translated (m + innerWidth - side + side / 2.0f, m + innerHeight / 2.0f));
}

void LookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int, int, const juce::PopupMenu::Options&)
{
    g.fillAll (themeColour (*state, 0, 0xec));
}

void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                     bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                     const juce::String& text, const juce::String& shortcutKeyText,
                                     const juce::Drawable* icon, const juce::Colour*)
{
    const auto theme = state->getTheme();
    const auto s = Scale::of (*state);

    // An item marked with "@" is a label: shown without the mark, dimmed, never highlighted or ticked.
    const auto marked = text.containsChar ('@');
    const auto shown = text.removeCharacters ("@");

    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        // The separator line goes at about the middle of the row. For an r 9 px high, 4 rows are
        // skipped and the 1 px line is drawn in row 4; the jmin calls keep a zero-height item from
        // overrunning.
        r.removeFromTop (juce::jmin (r.getHeight(), juce::roundToInt ((float) r.getHeight() * 0.5f - 0.5f)));
        g.setColour (themeColour (theme, 13));
        g.fillRect (r.removeFromTop (juce::jmin (1, r.getHeight())));
        return;
    }

    auto r = area.reduced (1);

    if (isHighlighted && ! marked)
    {
        g.setColour (themeColour (theme, shown == "Delete" ? 16 : 13));
        g.fillRect (r);
    }

    // The horizontal inset is a twentieth of the width, capped at 5 px: a 60 px item gets 3 px.
    const auto v = juce::jmin (5, area.getWidth() / 20);
    r.reduce (v, 0);

    const auto maxFontHeight = (float) r.getHeight() / 1.3f;
    // The icon column is as wide as the largest font height, r's height divided by 1.3: for r 26
    // px high it is 20 px.
    const auto iconArea = r.removeFromLeft (juce::roundToInt (maxFontHeight));

    auto colour = themeColour (theme, 3);

    if (marked)
        colour = colour.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (colour.getAlpha() * 0.65f)));

    if (! marked)
    {
        if (icon != nullptr)
        {
            icon->drawWithin (g, iconArea.toFloat(),
                              juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
            // An icon adds a gap of half a font height after its column (10 px in the example
            // above). A tick adds none, so ticked and plain items start their text at the same x.
            r.removeFromLeft (juce::roundToInt (maxFontHeight * 0.5f));
        }
        else if (isTicked)
        {
            // The tick dot's diameter is 40% of the column's smaller side, and the dot is centred
            // in it: 8 px for a 20 × 26 column.
            const auto diameter = 0.4f * (float) juce::jmin (iconArea.getWidth(), iconArea.getHeight());
            g.setColour (themeColour (theme, 22));
            g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (iconArea.toFloat().getCentre()));
        }
    }

    g.setColour (colour);

    if (hasSubMenu)
    {
        // The submenu arrow is sized from the framework's popup font, not from the scaled text
        // font. Its width is taken off the right of r before the text is placed.
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        const auto x = (float) r.removeFromRight ((int) arrowH).getX();
        const auto y = (float) r.getCentreY();

        juce::Path arrow;
        arrow.startNewSubPath (x, y - arrowH * 0.5f);
        arrow.lineTo (x + arrowH * 0.6f, y);
        arrow.lineTo (x, y + arrowH * 0.5f);
        g.strokePath (arrow, juce::PathStrokeType (2.0f));
    }

    g.setFont (makeFont (robotoRegular(), Scale::units (16.0f, s)));
    r.removeFromRight (3);
    g.drawFittedText (shown, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto hintFont = makeFont (robotoLight(), Scale::units (16.0f, s));
        hintFont.setHeight (hintFont.getHeight() * 0.75f);
        hintFont.setHorizontalScale (0.95f);
        g.setFont (hintFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }

    // Disabled items are veiled last, so the veil of theme colour 0 at a fixed alpha covers the
    // text, hint and icon.
    if (! isActive)
        g.fillAll (themeColour (theme, 0).withAlpha ((juce::uint8) 0xa6));
}

juce::Rectangle<int> LookAndFeel::getTooltipBounds (const juce::String&, juce::Point<int> screenPos, juce::Rectangle<int>)
{
    const auto s = Scale::of (*state);
    // The tip has a fixed size of 350 × 100 units at the UI scale and is placed at the pointer,
    // whatever the text's length or the parent area.
    return { screenPos.x, screenPos.y, Scale::pixels (350.0f, s), Scale::pixels (100.0f, s) };
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto theme = state->getTheme();
    const auto s = Scale::of (*state);
    const auto pad = Scale::units (14.0f, s);

    g.setColour (themeColour (theme, 21));
    g.fillRect (0, 0, width, height);
    g.setColour (themeColour (theme, 4));
    g.drawRect (0, 0, width, height, 1);

    g.setFont (makeFont (robotoRegular(), Scale::units (18.0f, s)));
    // The text gets 14 units of padding on each side, and its line limit is height / 10, for
    // example 10 lines for a 100 px tip.
    g.drawFittedText (text,
                      juce::Rectangle<int> ((int) pad, (int) pad, (int) ((float) width - 2.0f * pad), (int) ((float) height - 2.0f * pad)),
                      juce::Justification::centred, height / 10);
}

juce::CaretComponent* LookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    return new FocusedCaret (keyFocusOwner);
}
