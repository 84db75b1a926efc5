/*
 * Builds the top bar's settings menu anew each time it opens, so every tick shows the current
 * setting. Each action writes a setting and, where other views depend on it, fires an event.
 * makeSubMenu turns label, tick and action triples into menu items, and makeSwitchMenu builds an
 * On/Off pair from them. getSettingsMenuOptions places the menu under the right end of the bar,
 * and askClearCache sends the clear through the confirmation window.
 */
#include "TopBar.h"

#include <engine/EventIds.h>
#include <ui/toolkit/Links.h>
#include <ui/toolkit/Menus.h>
#include <ui/toolkit/Scale.h>
#include <ui/toolkit/Services.h>

namespace Components
{
    namespace
    {
        // One item of a submenu: its text, whether it shows a tick, and what choosing it runs.
        struct Choice
        {
            const char* label;
            bool ticked;
            std::function<void()> action;
        };

        // Items keep the order of the list and carry their own actions, so choosing one runs its
        // action directly.
        juce::PopupMenu makeSubMenu (std::initializer_list<Choice> choices)
        {
            juce::PopupMenu menu;

            for (const auto& choice : choices)
            {
                juce::PopupMenu::Item item (choice.label);
                item.setTicked (choice.ticked);
                item.setAction (choice.action);
                menu.addItem (std::move (item));
            }

            return menu;
        }

        /** An "On" / "Off" submenu of a boolean setting. */
        juce::PopupMenu makeSwitchMenu (bool isOn, std::function<void (bool)> set)
        {
            // Exactly one of the two items is ticked, since each reads the same isOn value.
            return makeSubMenu ({ { "On",  isOn,   [set] { set (true); } },
                                  { "Off", ! isOn, [set] { set (false); } } });
        }
    }

    juce::PopupMenu TopBar::buildSettingsMenu()
    {
        // Actions capture the bar and reach the settings through it: showSettingsMenu runs them only
        // while the bar exists.
        const auto& settings = state->global->settings;

        juce::PopupMenu menu;

        addMenuItem (menu, "About", true, [this]
        {
            // This follows navigation: with UI Sync every window gets the event; otherwise only
            // this bar's about window opens, and only if one exists.
            if (state->getGuiSync())
                Events::fire (state->global->events, EventIds::goToAbout);
            else if (aboutWindow != nullptr)
                aboutWindow->setVisible (true);
        }, {});

        menu.addSeparator();

        // Exact single-precision comparisons: a scale between the four sizes ticks none.
        const auto scale = state->getUiScale();
        auto scaleChoice = [this, scale] (const char* label, float value) -> Choice
        {
            return { label, scale == value, [this, value]
            {
                // The resize event follows the new scale so that listeners can lay out again at
                // that size.
                state->setUiScale (value);
                Events::fire (state->global->events, EventIds::resize);
            } };
        };

        // The four sizes are 0.75, 1.0, 1.25 and 1.5.
        menu.addSubMenu ("Scale", makeSubMenu ({ scaleChoice ("S", 0.75f), scaleChoice ("M", 1.0f),
                                                 scaleChoice ("L", 1.25f), scaleChoice ("XL", 1.5f) }));

        menu.addSubMenu ("UI Sync", makeSwitchMenu (settings.getGuiSync(), [this] (bool on)
        {
            state->global->settings.setGuiSync (on);

            // Turning sync on sends every window home so they start from the same view; turning it
            // off fires nothing.
            if (on)
                Events::fire (state->global->events, EventIds::goToHome);
        }));

        menu.addSubMenu ("Color Coded Buildings", makeSwitchMenu (settings.getColourCoded(), [this] (bool on)
        {
            state->global->settings.setColourCoded (on);
            // The arrangement event makes its listeners redraw the buildings in the new colouring.
            Events::fire (state->global->events, EventIds::arrangement);
        }));

        menu.addSubMenu ("Show Help Texts", makeSwitchMenu (settings.getShowHelp(),
                                                            [this] (bool on) { state->global->settings.setShowHelp (on); }));

        // A grid restored from a project as anything else ticks none. "FREE" is the single-precision
        // 0.001 widened, as a stored project holds it.
        const auto resolution = (float) state->getBeatResolution();
        // Casting the stored double to float lets FREE match too; for example, 0.001f widened and
        // narrowed again equals 0.001f.
        auto resolutionChoice = [this, resolution] (const char* label, float value) -> Choice
        {
            return { label, resolution == value, [this, value]
            {
                // The stored value is the float widened to a double, the same form the tick
                // comparison expects.
                state->setBeatResolution ((double) value);
                // This event goes to this state's own events, not to state->global->events.
                Events::fire (state->events, EventIds::beatRes);
            } };
        };

        menu.addSubMenu ("Part Mutes Resolution", makeSubMenu ({ resolutionChoice ("FREE", 0.001f), resolutionChoice ("1/4", 0.25f),
                                                                 resolutionChoice ("1/2", 0.5f), resolutionChoice ("1/1", 1.0f) }));

        menu.addSubMenu ("New Tracks Muted", makeSwitchMenu (settings.getInitMute(),
                                                             [this] (bool on) { state->global->settings.setInitMute (on); }));

        // Read as the library bar and the guide-track drag read it, so a damaged value ticks what they use.
        const auto guide = settings.getGuide();
        // The action captures the form, a string literal of static storage, so it stays valid
        // after this function returns.
        auto guideChoice = [this, &guide] (const char* label, const char* form) -> Choice
        {
            return { label, guide == form, [this, form] { state->global->settings.setGuide (form); } };
        };

        menu.addSubMenu ("Guide Track", makeSubMenu ({ guideChoice ("Midi Filled", "midi1"), guideChoice ("Midi Outline", "midi2"),
                                                       guideChoice ("Audio Full", "wav1"), guideChoice ("Audio Half", "wav2") }));

        // These items appear only in dev mode.
        if (settings.getDevMode())
        {
            menu.addSeparator();
            addMenuItem (menu, "Clear Cache", true, [this] { askClearCache(); }, {});

            addMenuItem (menu, "Open Cache Folder", true, [this]
            {
                // Without a product folder there is nothing to show, and no other place is opened.
                const auto library = state->global->storage.file;

                // A default-constructed File means there is no product folder, so nothing is
                // opened.
                if (library == juce::File())
                    return;

                // The file itself is revealed if it exists, else its folder if that is a
                // directory, else nothing happens.
                if (library.existsAsFile())
                    Services::get().revealFile (library);
                else if (library.getParentDirectory().isDirectory())
                    Services::get().revealFile (library.getParentDirectory());
            }, {});

            addMenuItem (menu, "COPY HARD CODE", true, [this]
            {
                // Copies the arrangement's source text, as toSourceText() gives it, to the
                // clipboard.
                Services::get().copyTextToClipboard (state->global->arrangement.toSourceText());
            }, {});
        }

        menu.addSeparator();
        addMenuItem (menu, Links::webSiteLabel, true, [] { Services::get().openWebPage (Links::webSite); }, {});
        addMenuItem (menu, "Send Feedback", true, [] { Services::get().openWebPage (Links::feedbackPage); }, {});

        return menu;
    }

    juce::PopupMenu::Options TopBar::getSettingsMenuOptions() const
    {
        // The width is capped at the bar's own width; Scale::pixels converts 180 units at the
        // state's scale.
        const auto width = juce::jmin (getWidth(), Scale::pixels (180.0f, *state));

        // The bar's right end in its own units, then on the screen (where the host may scale the window).
        return juce::PopupMenu::Options()
                   .withTargetScreenArea (localAreaToGlobal (getLocalBounds().withTrimmedLeft (getWidth() - width)))
                   .withMinimumWidth (width)
                   .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards)
                   .withStandardItemHeight (Scale::pixels (20.0f, *state));
    }

    void TopBar::showSettingsMenu()
    {
        // The menu is rebuilt on every opening, so ticks never go stale.
        showMenu (buildSettingsMenu(), *this, *state, getSettingsMenuOptions());
    }

    void TopBar::askClearCache()
    {
        // With no confirmation window the request is dropped.
        if (confirmationWindow == nullptr)
            return;

        // The answer may come after this bar is gone; only "Confirm" deletes anything.
        confirmationWindow->onResult = [self = juce::Component::SafePointer<TopBar> (this)] (const juce::String&)
        {
            // The SafePointer turns null once the bar is deleted, so a late answer touches
            // nothing.
            if (self == nullptr)
                return;

            self->state->global->clearCache();
            // After the cache is cleared, the arrangement event prompts its listeners to refresh.
            Events::fire (self->state->global->events, EventIds::arrangement);
        };
        // Only a yes or no answer is needed here, so the text field is hidden.
        confirmationWindow->getInputField().setVisible (false);
        confirmationWindow->show ("Clear Cache?");
    }
}
