/*
 * Registers six toolkit pages: buttons in their states, popup menu items, a tab bar with text
 * fields, the icon paths, the sky image with the logo, and a set of stock controls. Every page
 * derives from `Page`, which sizes it in units at the scale read on construction and fills the
 * background with theme colour 0. The helpers `px`, `area` and `caption` turn unit coordinates
 * into pixels for layout and labels. Several pages call look-and-feel drawing methods from
 * `paint`, so what they show comes from whatever look-and-feel the component has when the snapshot
 * is taken. The `page<T>` template turns each page type into a factory.
 */
#include "Gallery.h"

#include <ui/toolkit/Button.h>
#include <ui/toolkit/Icons.h>
#include <ui/toolkit/LookAndFeel.h>
#include <ui/toolkit/Resources.h>
#include <ui/toolkit/Scale.h>
#include <ui/toolkit/TextField.h>
#include <ui/toolkit/TopBarBase.h>
#include <ui/toolkit/Typefaces.h>

namespace
{
    /** A gallery page: a background in the window's colour and children laid out in units. */
    class Page : public juce::Component
    {
    public:
        // The scale is read once here and cached in `scale`. A later change to the state's scale
        // does not move a page that already exists.
        Page (Local::State& s, float widthUnits, float heightUnits)
            : state (s), scale (Scale::of (s))
        {
            setSize (px (widthUnits), px (heightUnits));
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (themeColour (state, 0));
        }

        // Converts units to pixels with the cached scale. All layout on these pages goes through
        // this helper or through `area`.
        int px (float units) const                { return Scale::pixels (units, scale); }

        juce::Rectangle<int> area (float x, float y, float w, float h) const
        {
            return { px (x), px (y), px (w), px (h) };
        }

        // A label in colour 3 at 60% alpha with a 13-unit font. The strip is 16 units high and `w`
        // units wide, 200 by default, and text too long for it ends in an ellipsis.
        void caption (juce::Graphics& g, const juce::String& text, float x, float y, float w = 200.0f) const
        {
            g.setColour (themeColour (state, 3).withAlpha (0.6f));
            g.setFont (makeFont (robotoLight(), Scale::units (13.0f, scale)));
            g.drawText (text, area (x, y, w, 16.0f), juce::Justification::centredLeft, true);
        }

        Local::State& state;
        const float scale;
    };

    //==============================================================================
    class ButtonsPage : public Page
    {
    public:
        explicit ButtonsPage (Local::State& s) : Page (s, 620.0f, 212.0f)
        {
            // The fourth label is longer than the 140-unit button, to show how overflow is drawn.
            const char* texts[] { "Library", "Library", "Library", "Arrangements and more arrangements" };

            for (int i = 0; i < 4; ++i)
            {
                auto& button = textButtons[(size_t) i];
                const juce::String text (texts[i]);
                // Each lambda captures `text` by value, because the local `juce::String` ends with
                // the loop iteration. The three painters differ only in colour role: 13, 14 or 15.
                button.paintNormal = [this, text] (juce::Graphics& g, Components::Button& b) { Components::paintTextButton (g, b, themeColour (state, 13), text, state); };
                button.paintHover  = [this, text] (juce::Graphics& g, Components::Button& b) { Components::paintTextButton (g, b, themeColour (state, 14), text, state); };
                button.paintDown   = [this, text] (juce::Graphics& g, Components::Button& b) { Components::paintTextButton (g, b, themeColour (state, 15), text, state); };
                // The first three buttons take states 0, 1 and 2, matching the caption's normal,
                // hover and pressed. The fourth, the long label, is back at 0.
                button.state = i < 3 ? i : 0;
                // Buttons start at x = 10, 160, 310 and 460 units, with 10 units between buttons
                // 140 wide.
                button.setBounds (area (10.0f + 150.0f * (float) i, 26.0f, 140.0f, 30.0f));
                addAndMakeVisible (button);
            }

            const juce::Path* icons[] { &Icons::chevronLeft(), &Icons::chevronRight(), &Icons::minusSign(), &Icons::plusSign() };

            for (int i = 0; i < 4; ++i)
            {
                auto& button = iconButtons[(size_t) i];
                // The path is copied, so each lambda holds its own icon rather than a reference.
                const auto icon = *icons[i];
                // Only `paintNormal` is set, and the icon buttons stay in their default state.
                button.paintNormal = [this, icon] (juce::Graphics& g, Components::Button& b) { Components::paintIconButton (g, b, themeColour (state, 13), icon, state); };
                button.setBounds (area (10.0f + 40.0f * (float) i, 92.0f, 30.0f, 30.0f));
                addAndMakeVisible (button);
            }

            for (int i = 0; i < 3; ++i)
            {
                auto& bars = threeBars[(size_t) i];
                // One colour role per three-bar icon, so the same shape is shown in three theme
                // colours.
                const int roles[] { 11, 7, 8 };
                const auto role = roles[i];
                bars.paintNormal = [this, role] (juce::Graphics& g, Components::Button& b) { Components::paintThreeBarIcon (g, b, themeColour (state, role)); };
                // Set 30 units apart, at x = 200, 230 and 260.
                bars.setBounds (area (200.0f + 30.0f * (float) i, 96.0f, 20.0f, 20.0f));
                addAndMakeVisible (bars);
            }

            using Create = std::unique_ptr<juce::Drawable> (*)();
            // The logo appears three times, so the `i < 3` rule below shows it in states 0, 1 and
            // 2. The other three pictures stay at state 0.
            const Create pictures[] { Resources::createLogoButton, Resources::createLogoButton, Resources::createLogoButton,
                                      Resources::createHueIcon, Resources::createChordsViewIcon, Resources::createDragIcon };

            for (int i = 0; i < 6; ++i)
            {
                auto button = std::make_unique<Components::SVGButton> (pictures[i]());
                button->applyTheme (state);
                button->state = i < 3 ? i : 0;
                // Picture buttons are 40 units square at 50-unit steps, from x = 10 to 260.
                button->setBounds (area (10.0f + 50.0f * (float) i, 160.0f, 40.0f, 40.0f));
                addAndMakeVisible (*button);
                svgButtons.push_back (std::move (button));
            }

            // The picture's own colours, before applyTheme.
            untinted = std::make_unique<Components::SVGButton> (Resources::createLogoButton());
            // `applyTheme` is never called on this one. It sits at 320 units, after the six themed
            // buttons.
            untinted->setBounds (area (320.0f, 160.0f, 40.0f, 40.0f));
            addAndMakeVisible (*untinted);
        }

        void paint (juce::Graphics& g) override
        {
            Page::paint (g);

            // The faces of some themes equal the window's colour; a backdrop keeps the pictures in sight.
            g.setColour (juce::Colour (0xff8a9bb0));
            // The backdrop runs from 4 to 366 units across and 156 to 204 down, covering all seven
            // picture buttons, which span 10–360 and 160–200.
            g.fillRect (area (4.0f, 156.0f, 362.0f, 48.0f));

            caption (g, "Text buttons: normal, hover, pressed, too long", 10.0f, 6.0f, 600.0f);
            caption (g, "Icon buttons and the three-bar icon (three colours)", 10.0f, 72.0f, 600.0f);
            caption (g, "Picture buttons on a grey backdrop: logo normal, hover, down; hue, chords, drag; logo untinted", 10.0f, 140.0f, 600.0f);
        }

    private:
        std::array<Components::Button, 4> textButtons;
        std::array<Components::Button, 4> iconButtons;
        std::array<Components::Button, 3> threeBars;
        std::vector<std::unique_ptr<Components::SVGButton>> svgButtons;
        std::unique_ptr<Components::SVGButton> untinted;
    };

    //==============================================================================
    /** Popup items drawn by the look-and-feel as the framework draws them, one context per item. */
    class PopupMenuPage : public Page
    {
    public:
        explicit PopupMenuPage (Local::State& s) : Page (s, 300.0f, 230.0f) {}

        void paint (juce::Graphics& g) override
        {
            Page::paint (g);
            g.fillAll (juce::Colour (0xff6d8299));   // something behind the menu, to show its alpha

            auto& lnf = getLookAndFeel();
            const auto menuArea = area (20.0f, 10.0f, 260.0f, 210.0f);

            {
                juce::Graphics::ScopedSaveState save (g);
                g.setOrigin (menuArea.getTopLeft());
                // The background gets its own saved state, so its shifted origin does not carry
                // over to the items.
                lnf.drawPopupMenuBackgroundWithOptions (g, menuArea.getWidth(), menuArea.getHeight(), {});
            }

            struct Item { const char* text; bool separator, active, highlighted, ticked, subMenu; const char* hint; };

            // Each row's flags go straight into `drawPopupMenuItem`, so the table covers
            // combinations such as disabled but highlighted, ticked, with a shortcut hint, and
            // with a submenu arrow.
            const Item items[] {
                { "@Arrangement",  false, true,  true,  true,  false, "" },
                { "Save",          false, true,  false, false, false, "" },
                { "Save As...",    false, true,  true,  false, false, "" },
                { "Rename",        false, false, false, false, false, "" },
                { "",              true,  false, false, false, false, "" },
                { "Delete",        false, true,  true,  false, false, "" },
                { "Pop",           false, true,  false, true,  false, "" },
                { "Duplicate",     false, true,  false, false, false, "Ctrl Click" },
                { "Paste",         false, false, true,  false, false, "Alt Click" },
                { "Genre",         false, true,  false, false, true,  "" },
            };

            const auto itemHeight = px (20.0f);
            // Items start 2 units inside the menu's top edge.
            auto y = menuArea.getY() + px (2.0f);

            for (const auto& item : items)
            {
                // Nine 20-unit items and one 8-unit separator take 188 units. Starting 2 units
                // down, they end at 190, within the 210-unit menu.
                const auto height = item.separator ? px (8.0f) : itemHeight;
                juce::Graphics::ScopedSaveState save (g);
                g.setOrigin ({ menuArea.getX(), y });
                // Each item is clipped to its own row, so nothing it draws reaches the next one.
                g.reduceClipRegion (0, 0, menuArea.getWidth(), height);
                lnf.drawPopupMenuItem (g, { menuArea.getWidth(), height }, item.separator, item.active,
                                               item.highlighted, item.ticked, item.subMenu, item.text, item.hint,
                                               nullptr, nullptr);
                y += height;
            }
        }
    };

    //==============================================================================
    class BarPage : public Page
    {
    public:
        // The base is constructed first, so `getLocalBounds` already has the page's size when the
        // bar is placed.
        explicit BarPage (Local::State& s) : Page (s, 620.0f, 90.0f), bar (s)
        {
            bar.setBounds (getLocalBounds());
            addAndMakeVisible (bar);
        }

    private:
        // A bar built from the tab-button and text-field helpers that the real top bars use, with
        // the state reached through `state`.
        class Bar : public Components::TopBarBase,
                    public ZVComponent
        {
        public:
            explicit Bar (Local::State& s) : ZVComponent (&s)
            {
                const char* names[] { "Library", "Import", "Share", "Chords" };

                for (int i = 0; i < 4; ++i)
                {
                    addTabButton (*this, tabs[(size_t) i], names[i]);
                    tabs[(size_t) i].state = i == 1 ? 1 : i == 2 ? 2 : 0;   // normal, hover, down, normal
                }

                // Text fields are added after the tabs, and the bar paints behind them in `paint`.
                addTextField (*this, field);
                field.setText ("Zelvano-Pop-Verse-Chorus-Verse-Chorus-Bridge-Chorus-Outro", false);
                Components::styleTextField (field, s, "@!");

                addTextField (*this, emptyField);
                Components::styleTextField (emptyField, s, {});
                // The placeholder uses colour 0 at 60% alpha.
                emptyField.setTextToShowWhenEmpty ("YOUR NAME OR COMMENT HERE", themeColour (s, 0).withAlpha (0.6f));
                // Paired with `unsubscribeFromEvents` in the destructor. The override below is
                // empty, so the bar listens to nothing.
                subscribeToEvents();
            }

            ~Bar() override
            {
                unsubscribeFromEvents();
            }

            void subscribeToEvents() override {}

            void resized() override
            {
                // The scale is read from the state each time the bar is laid out.
                const auto s = Scale::of (*state);

                // Tabs start at x = 10, 100, 190 and 280 units, each 84 wide and 30 high.
                for (int i = 0; i < 4; ++i)
                    tabs[(size_t) i].setBounds (Scale::pixels (10.0f + 90.0f * (float) i, s), Scale::pixels (10.0f, s),
                                                Scale::pixels (84.0f, s), Scale::pixels (30.0f, s));

                field.setBounds (Scale::pixels (380.0f, s), Scale::pixels (10.0f, s), Scale::pixels (230.0f, s), Scale::pixels (30.0f, s));
                // The empty field takes the whole second row, 600 units wide from x = 10.
                emptyField.setBounds (Scale::pixels (10.0f, s), Scale::pixels (50.0f, s), Scale::pixels (600.0f, s), Scale::pixels (30.0f, s));
            }

            void paint (juce::Graphics& g) override
            {
                // As the share bar does: the fields paint nothing, the bar fills their rectangles.
                g.setColour (themeColour (*state, 12));
                g.fillRect (field.getBounds());
                // Only the left half of the empty field is filled, for example 300 of its 600
                // units. The right half shows the page's background behind the placeholder.
                g.fillRect (emptyField.getBounds().withWidth (emptyField.getWidth() / 2));
            }

            std::array<Components::Button, 4> tabs;
            juce::TextEditor field, emptyField;
        };

        Bar bar;
    };

    //==============================================================================
    class IconsPage : public Page
    {
    public:
        explicit IconsPage (Local::State& s) : Page (s, 620.0f, 110.0f) {}

        void paint (juce::Graphics& g) override
        {
            Page::paint (g);

            // `path` is a reference, so each entry points at the path that the `Icons` function
            // returns by reference.
            struct Entry { const char* name; const juce::Path& path; bool filled; };

            const Entry entries[] {
                { "handleLeft", Icons::handleLeft(), true },    { "handleRight", Icons::handleRight(), true },
                { "chevronDown", Icons::chevronDown(), false }, { "chevronLeft", Icons::chevronLeft(), false },
                { "chevronRight", Icons::chevronRight(), false }, { "arrowDown", Icons::arrowDown(), true },
                { "minusSign", Icons::minusSign(), false },     { "plusSign", Icons::plusSign(), false },
            };

            for (int i = 0; i < 8; ++i)
            {
                // Cells are 70 units square at 75-unit steps across the page.
                const auto cell = area (10.0f + 75.0f * (float) i, 10.0f, 70.0f, 70.0f).toFloat();
                g.setColour (themeColour (state, 13));
                g.fillRect (cell);

                // The path is scaled by 0.3 of the cell height and translated so its origin lands
                // on the cell centre. A 70-pixel cell gives a factor of 21.
                const auto transform = juce::AffineTransform::scale (0.3f * cell.getHeight())
                                           .translated (cell.getCentreX(), cell.getCentreY());
                g.setColour (themeColour (state, 11));

                // Filled icons are drawn as solid shapes. The others are stroked 2 units wide with
                // curved joints and butt ends.
                if (entries[i].filled)
                    g.fillPath (entries[i].path, transform);
                else
                    g.strokePath (entries[i].path, juce::PathStrokeType (Scale::units (2.0f, scale), juce::PathStrokeType::curved,
                                                                         juce::PathStrokeType::butt), transform);

                // Each label is 75 units wide, matching the cell step, under its cell at 84 units.
                caption (g, entries[i].name, 10.0f + 75.0f * (float) i, 84.0f, 75.0f);
            }
        }
    };

    //==============================================================================
    class SkyPage : public Page
    {
    public:
        explicit SkyPage (Local::State& s)
            : Page (s, 750.0f, 152.0f), sky (Resources::getSky()), logo (Resources::createProductLogo())
        {
        }

        void paint (juce::Graphics& g) override
        {
            // The sky image is stretched to the whole page, whatever its own aspect ratio.
            g.drawImage (sky, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

            // The logo is drawn only when the resource returned one, aligned right in a 290 × 40
            // box at the top.
            if (logo != nullptr)
                logo->drawWithin (g, area (450.0f, 8.0f, 290.0f, 40.0f).toFloat(), juce::RectanglePlacement::xRight, 1.0f);

            // The logo as the top bar shows it: 142 x 30 units against the window's colour.
            g.setColour (themeColour (state, 0));
            // This patch, 160 × 42 units in colour 0, stands in for the window behind the logo.
            g.fillRect (area (10.0f, 100.0f, 160.0f, 42.0f));

            if (logo != nullptr)
                logo->drawWithin (g, area (14.0f, 106.0f, 142.0f, 30.0f).toFloat(), juce::RectanglePlacement::xRight, 1.0f);
        }

    private:
        juce::Image sky;
        std::unique_ptr<juce::Drawable> logo;
    };

    //==============================================================================
    class ControlsPage : public Page
    {
    public:
        // `true` makes the scroll bar vertical.
        explicit ControlsPage (Local::State& s) : Page (s, 690.0f, 140.0f), scrollBar (true)
        {
            box.addItem ("Pop", 1);
            box.addItem ("Rock", 2);
            box.setSelectedId (1, juce::dontSendNotification);
            box.setColour (juce::ComboBox::textColourId, juce::Colours::transparentBlack);   // the look-and-feel draws the text
            box.setBounds (area (10.0f, 10.0f, 200.0f, 30.0f));
            addAndMakeVisible (box);
        }

        void paint (juce::Graphics& g) override
        {
            Page::paint (g);
            auto& lnf = getLookAndFeel();

            {
                juce::Graphics::ScopedSaveState save (g);
                const auto bar = area (230.0f, 10.0f, 12.0f, 120.0f);
                g.setOrigin (bar.getTopLeft());
                // The thumb is drawn at 30 units from the top and 40 units long, without hover or
                // press.
                lnf.drawScrollbar (g, scrollBar, 0, 0, bar.getWidth(), bar.getHeight(), true,
                                           px (30.0f), px (40.0f), false, false);
            }

            for (int i = 0; i < 2; ++i)
            {
                juce::Graphics::ScopedSaveState save (g);
                const auto corner = area (260.0f + 30.0f * (float) i, 110.0f, 20.0f, 20.0f);
                g.setOrigin (corner.getTopLeft());
                // The second resizer passes `i == 1` as the mouse-over flag, so it shows the hover
                // look next to the plain one.
                lnf.drawCornerResizer (g, corner.getWidth(), corner.getHeight(), i == 1, false);
            }

            const auto tip = area (330.0f, 10.0f, 350.0f, 100.0f);
            // Only the width and height of these bounds are used, as the tooltip's size and its
            // clip.
            const auto tipBounds = lnf.getTooltipBounds ("tip", {}, {});
            // This saved state is not in an inner block, so it lasts to the end of `paint`, after
            // the last drawing.
            juce::Graphics::ScopedSaveState save (g);
            g.setOrigin (tip.getTopLeft());
            g.reduceClipRegion (0, 0, tipBounds.getWidth(), tipBounds.getHeight());
            lnf.drawTooltip (g, "Drag this into the host's timeline to add the chords of the whole arrangement",
                                     tipBounds.getWidth(), tipBounds.getHeight());
        }

    private:
        juce::ComboBox box;
        juce::ScrollBar scrollBar;
    };

    template <typename PageType>
    Gallery::Factory page()
    {
        // The explicit return type lets the lambda convert to `Gallery::Factory` whatever
        // `PageType` is.
        return [] (Local::State& state) -> std::unique_ptr<juce::Component> { return std::make_unique<PageType> (state); };
    }

    // These register during static initialisation, in this order within the file.
    const Gallery::View buttons { "Buttons", page<ButtonsPage>() };
    const Gallery::View popupMenu { "PopupMenu", page<PopupMenuPage>() };
    const Gallery::View barFrame { "BarFrame", page<BarPage>() };
    const Gallery::View icons { "Icons", page<IconsPage>() };
    const Gallery::View sky { "SkyAndLogo", page<SkyPage>() };
    const Gallery::View controls { "Controls", page<ControlsPage>() };
}
