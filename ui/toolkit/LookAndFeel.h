#pragma once

#include "ThemeColours.h"

#include <engine/LocalState.h>

#include <juce_gui_basics/juce_gui_basics.h>

/** The window's look-and-feel: scrollbars, the corner resizer, framework combo boxes, popup menus
    and tooltips in the instance's theme colours (read at paint time) and sizes (units × the UI scale).
    One per editor, which owns it, sets it on itself and hands it to the instance's
    lookAndFeelProvider. Everything not overridden here is the framework's. Message thread.

    Popup items: a text holding "@" is shown without it, dimmed and never highlighted or ticked; a
    highlighted "Delete" is filled with theme colour 16; a tick is a dot; inactive items are veiled. */
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** The state must outlive the look-and-feel; it is not owned. */
    explicit LookAndFeel (Local::State* instanceState);
    ~LookAndFeel() override;

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;

    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;

    void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height,
                                             const juce::PopupMenu::Options&) override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;

    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    /** A caret that blinks only while its field has the keyboard focus (JUCE's blinks unseen in
        every field, edited or not). */
    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;

    Local::State* const state;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
