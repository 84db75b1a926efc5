#pragma once

#include <engine/DawInfo.h>
#include <ui/chords/MidiBar.h>
#include <ui/library/ExportBar.h>
#include <ui/library/HomeBar.h>
#include <ui/library/ImportBar.h>
#include <ui/toolkit/AboutWindow.h>
#include <ui/toolkit/ConfirmationWindow.h>

#include <memory>

namespace Components
{
    /** The strip across the top of the window: the bars of the four views (the main window shows one
        at a time) and the product logo at the right end, which opens the settings menu.
        Message thread only. */
    class TopBar : public ZVComponent
    {
    public:
        TopBar (Local::State* state, ConfirmationWindow* confirmationWindow, DawInfo* dawInfo, AboutWindow* aboutWindow);
        ~TopBar() override;

        void subscribeToEvents() override {}

        //==============================================================================
        /** The settings menu as it would open now: process-wide settings, this instance's mute grid,
            the About overlay, the maker's pages and, in developer mode, the cache items. Every item
            acts on this bar, so a menu outliving the bar must be guarded (showSettingsMenu does). */
        juce::PopupMenu buildSettingsMenu();

        /** Opens the settings menu below the right end of the bar. */
        void showSettingsMenu();

        /** Where and how the settings menu opens: below the bar's right-most 180 units (or the whole
            bar when narrower), at least that wide, items 20 units high. */
        juce::PopupMenu::Options getSettingsMenuOptions() const;

        /** Asks with the confirmation overlay, then deletes the settings and library files and seeds
            the library with the factory presets again. */
        void askClearCache();

        //==============================================================================
        HomeBar homeBar;
        ImportBar importBar;
        ExportBar exportBar;
        MidiBar midiBar;

        juce::Rectangle<float> getLogoArea() const noexcept     { return logoArea; }

        void paint (juce::Graphics&) override;
        void resized() override;
        void mouseDown (const juce::MouseEvent&) override;

    private:
        ConfirmationWindow* const confirmationWindow;
        AboutWindow* const aboutWindow;
        std::unique_ptr<juce::Drawable> logo;
        juce::Rectangle<float> logoArea;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBar)
    };
}
