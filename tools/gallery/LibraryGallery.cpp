/*
 * Registers four library bar views at 1150 × 40 units, each filled behind the bar with theme
 * colour 0. The import and share bars come from the `SharePage` template, and the share bar is
 * also given the current share key. The home bar comes from `LibraryPage`, once clean and once
 * with the unsaved-changes mark. `LibraryPage` sets the arrangement's modified flag for its life
 * and restores the earlier value when destroyed.
 */
#include "Gallery.h"

#include <ui/library/ExportBar.h>
#include <ui/library/HomeBar.h>
#include <ui/library/ImportBar.h>
#include <ui/toolkit/Scale.h>
#include <ui/toolkit/ThemeColours.h>

namespace
{
    /** The library bar as the top bar shows it, 1150 x 40 units, on the theme's background; the
        edited page shows the unsaved-changes mark and puts the flag back when it goes. */
    class LibraryPage : public juce::Component
    {
    public:
        LibraryPage (Local::State& s, bool edited)
            : state (s),
              wasModified (s.global->arrangement.isModified())
        {
            state.global->arrangement.setModified (edited);
            // The refresh comes after the flag change, so the bar shows the mark at snapshot time.
            bar.refresh();

            const auto scale = Scale::of (state);
            setSize (Scale::pixels (1150.0f, scale), Scale::pixels (40.0f, scale));
            bar.setBounds (getLocalBounds());
            addAndMakeVisible (bar);
        }

        ~LibraryPage() override
        {
            state.global->arrangement.setModified (wasModified);
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (themeColour (state, 0));
        }

    private:
        Local::State& state;
        const bool wasModified;
        // Declared before `bar` because the bar's initialiser takes its address, and members are
        // constructed in declaration order.
        DawInfo dawInfo;
        Components::HomeBar bar { &state, nullptr, &dawInfo };
    };

    /** One of the import and share bars, 1150 x 40 units; the share bar shows the current key. */
    template <typename Bar>
    class SharePage : public juce::Component
    {
    public:
        explicit SharePage (Local::State& s)
            : state (s)
        {
            const auto scale = Scale::of (state);
            setSize (Scale::pixels (1150.0f, scale), Scale::pixels (40.0f, scale));
            bar.setBounds (getLocalBounds());
            addAndMakeVisible (bar);

            // Chosen at compile time, so only the export bar's type needs a `keyField`. The
            // `false` sets the text without a change message.
            if constexpr (std::is_same_v<Bar, Components::ExportBar>)
                bar.keyField.setText (state.global->getShareKey(), false);
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (themeColour (state, 0));
        }

    private:
        Local::State& state;
        DawInfo dawInfo;
        // `state` and `dawInfo` come first, because members are initialised in declaration order
        // and the bar takes their addresses.
        Bar bar { &state, nullptr, &dawInfo };
    };

    const Gallery::View importBar { "ImportBar", [] (Local::State& state)
    {
        return std::make_unique<SharePage<Components::ImportBar>> (state);
    } };

    const Gallery::View shareBar { "ShareBar", [] (Local::State& state)
    {
        return std::make_unique<SharePage<Components::ExportBar>> (state);
    } };

    const Gallery::View libraryBar { "LibraryBar", [] (Local::State& state)
    {
        return std::make_unique<LibraryPage> (state, false);
    } };

    const Gallery::View libraryBarEdited { "LibraryBarEdited", [] (Local::State& state)
    {
        return std::make_unique<LibraryPage> (state, true);
    } };
}
