#pragma once

#include <engine/LocalState.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The gallery renders every registered view at several UI scales in both themes to PNG files.

    To add a view, register a factory in any .cpp file of this folder:

        static const Gallery::View blockView { "BlockView", [] (Local::State& state)
        {
            auto view = std::make_unique<Components::Block> (&state, ...);
            view->setSize (Scale::pixels (200.0f, state), Scale::pixels (120.0f, state));
            return view;
        } };

    The factory runs on the message thread with the instance's theme and scale already set, and
    returns the view sized as it would be in the window. The view gets the window's look-and-feel;
    it is painted once, after pending messages were delivered, and then destroyed.
*/
namespace Gallery
{
    using Factory = std::function<std::unique_ptr<juce::Component> (Local::State&)>;

    struct View
    {
        View (const char* name, Factory factory);
    };

    struct Entry
    {
        juce::String name;
        Factory factory;
    };

    /** Every registered view, in the order of registration. */
    std::vector<Entry>& getViews();
}
