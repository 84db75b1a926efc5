/*
 * Draws the settings menu without opening a popup window. It replays the look-and-feel's popup
 * drawing item by item in three columns: the menu as normally built, the menu built with developer
 * mode on, and the "Scale" and "Guide Track" submenus stacked in the third. Both menus are built
 * once in the constructor. Developer mode is forced on only for the second build and then written
 * back, so later views see the stored setting.
 */
#include "Gallery.h"

#include <ui/editor/TopBar.h>
#include <ui/toolkit/Scale.h>
#include <ui/toolkit/ThemeColours.h>

namespace
{
    /** The settings menu as the top bar builds it, drawn item by item through the window's
        look-and-feel: the menu as a user sees it, the same with the developer items, and two of its
        submenus with their ticks. */
    class SettingsMenuPage : public juce::Component
    {
    public:
        explicit SettingsMenuPage (Local::State& s)
            : state (s),
              topBar (&s, &confirmation, &dawInfo, &about)
        {
            auto& settings = state.global->settings;
            // The stored value is read with a default of false when none is saved.
            const auto devMode = settings.getValue (settings.devmode, false);

            userMenu = topBar.buildSettingsMenu();
            settings.setDevMode (true);
            developerMenu = topBar.buildSettingsMenu();
            // Writes back the earlier value, so only `developerMenu` includes the developer items.
            settings.setValue (settings.devmode, devMode);

            // Columns start at 10, 220 and 430 units and menus are 180 units wide, so the third
            // ends at 610 units, within the 620-unit width.
            setSize (Scale::pixels (620.0f, state), Scale::pixels (300.0f, state));
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xff6d8299));   // something behind the menus, to show their area and alpha

            const auto column = Scale::pixels (200.0f, state);
            const auto gap = Scale::pixels (10.0f, state);

            drawMenu (g, userMenu, { gap, gap });
            // The second column starts one gap past the first column's 200 units. At 1 pixel per
            // unit, that is x = 220.
            drawMenu (g, developerMenu, { gap * 2 + column, gap });

            const auto third = gap * 3 + column * 2;
            // The second submenu starts one gap below the bottom returned for the first.
            const auto below = drawMenu (g, findSubMenu (userMenu, "Scale"), { third, gap });
            drawMenu (g, findSubMenu (userMenu, "Guide Track"), { third, below + gap });
        }

    private:
        // Searches only top-level items. If no item has that name or that item has no submenu, an
        // empty menu is returned, which draws as a bare bordered box.
        static juce::PopupMenu findSubMenu (const juce::PopupMenu& menu, const juce::String& name)
        {
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                if (it.getItem().text == name && it.getItem().subMenu != nullptr)
                    return *it.getItem().subMenu;

            return {};
        }

        /** Draws the menu's top-level items as the framework lays them out; returns the bottom. */
        int drawMenu (juce::Graphics& g, const juce::PopupMenu& menu, juce::Point<int> origin)
        {
            auto& lnf = getLookAndFeel();
            const auto itemHeight = Scale::pixels (20.0f, state);
            const auto width = Scale::pixels (180.0f, state);

            // All heights are measured first, so the background can be drawn at the full height
            // before any item.
            std::vector<int> heights;

            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            {
                const auto& item = it.getItem();
                int idealWidth = 0, idealHeight = 0;
                // Each item asks the look-and-feel for its ideal size with a standard height of 20
                // units. Separators can come back shorter.
                lnf.getIdealPopupMenuItemSize (item.text, item.isSeparator, itemHeight, idealWidth, idealHeight);
                heights.push_back (idealHeight);
            }

            const auto border = lnf.getPopupMenuBorderSize();
            // The border is counted once at the top and once at the bottom.
            auto total = 2 * border;

            for (auto h : heights)
                total += h;

            {
                juce::Graphics::ScopedSaveState save (g);
                g.setOrigin (origin);
                // The clip keeps the background inside the menu's rectangle.
                g.reduceClipRegion (0, 0, width, total);
                lnf.drawPopupMenuBackgroundWithOptions (g, width, total, {});
            }

            auto y = origin.y + border;
            size_t index = 0;

            // This iteration follows the same order as the measuring one, so `index` picks each
            // item's own height.
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++index)
            {
                const auto& item = it.getItem();
                const auto height = heights[index];
                juce::Graphics::ScopedSaveState save (g);
                g.setOrigin ({ origin.x, y });
                g.reduceClipRegion (0, 0, width, height);
                // Nothing is highlighted, and no custom colour or icon is passed.
                lnf.drawPopupMenuItem (g, { width, height }, item.isSeparator, item.isEnabled, false, item.isTicked,
                                       item.subMenu != nullptr, item.text, item.shortcutKeyDescription, nullptr, nullptr);
                y += height;
            }

            // Returns the bottom in page coordinates, including the lower border.
            return y + border;
        }

        Local::State& state;
        Components::AboutWindow about { &state };
        Components::ConfirmationWindow confirmation { &state };
        DawInfo dawInfo;
        Components::TopBar topBar;
        juce::PopupMenu userMenu, developerMenu;
    };

    const Gallery::View settingsMenu { "SettingsMenu", [] (Local::State& state) -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<SettingsMenuPage> (state);
    } };
}
