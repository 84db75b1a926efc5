#include "Gallery.h"

#include <ui/library/HomeBar.h>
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
        DawInfo dawInfo;
        Components::HomeBar bar { &state, nullptr, &dawInfo };
    };

    const Gallery::View libraryBar { "LibraryBar", [] (Local::State& state)
    {
        return std::make_unique<LibraryPage> (state, false);
    } };

    const Gallery::View libraryBarEdited { "LibraryBarEdited", [] (Local::State& state)
    {
        return std::make_unique<LibraryPage> (state, true);
    } };
}
