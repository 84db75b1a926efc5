/*
 * Defines the arrangement gallery's views, each a `Gallery::View` that pairs a name with a factory
 * taking the shared `Local::State` and returning a component sized in scaled units.
 * `ArrangementScene` changes the current arrangement, the part and arrangement mutes and the play
 * position for its lifetime, and puts the saved share key, state tree and position back when
 * destroyed. The other views build the left bar, the export window with a render of the current
 * arrangement, and the import window previewing a factory preset's key.
 */
#include "Gallery.h"

#include <ui/arrangement/ArrangementPicture.h>
#include <ui/arrangement/ArrangementView.h>
#include <ui/arrangement/ExportWindow.h>
#include <ui/arrangement/ImportWindow.h>
#include <ui/arrangement/LeftBar.h>
#include <ui/toolkit/Resources.h>
#include <ui/library/ImportBar.h>
#include <ui/toolkit/Scale.h>

#include <model/FactoryPresets.h>

namespace
{
    /** The arrangement view over the sky, as the main window shows it, with a chosen arrangement
        made current for the view's life and a few mutes to show the window and the curtain. */
    class ArrangementScene : public juce::Component
    {
    public:
        // The share key and state tree are copied in the initialiser list, before the body changes
        // anything, so the destructor restores what was there before; an empty `blocks` keeps the
        // current arrangement.
        ArrangementScene (Local::State& s, std::vector<int> blocks)
            : state (s),
              savedKey (s.global->arrangement.getShareKey()),
              savedTree (s.toValueTree())
        {
            if (! blocks.empty())
            {
                Arrangement arrangement ("Gallery", 0, std::move (blocks), { 3, 3, 2, 3, 1, 2, 2, 0 });
                // The chosen arrangement becomes current by encoding it as a share key and
                // applying that key.
                s.global->arrangement.applyShareKey (ShareKey (arrangement.encodeShareKey (Arrangement::ownComment)));
            }

            // Read after the key is applied, so the mute ranges below fit the arrangement actually
            // shown.
            const auto total = (double) s.global->arrangement.getSnapshot().getTotalBars();
            s.setPartMute (BlockType::Chorus, s.getPartMute (BlockType::Chorus));
            auto verse = s.getPartMute (BlockType::Verse);
            s.setPartMute (BlockType::Verse, { false, 1.0, verse.length, verse.length });
            auto bridge = s.getPartMute (BlockType::Bridge);
            s.setPartMute (BlockType::Bridge, { true, 0.0, bridge.length, bridge.length });
            // The third value is the total minus four bars but never below 3: 32 bars gives 28, 6
            // bars gives 3.
            s.setArrangementMute ({ false, 2.0, juce::jmax (3.0, total - 4.0), total });
            // The play position goes to 30% of the bars, e.g. 9.6 of 32.
            dawInfo.global->position.store (total * 0.3);

            view = std::make_unique<Components::ArrangementView> (s, &dawInfo);
            addAndMakeVisible (*view);
        }

        ~ArrangementScene() override
        {
            // The view goes first, so no view is left over the state while it is put back.
            view.reset();
            state.global->arrangement.applyShareKey (savedKey);
            state.fromValueTree (savedTree);
            dawInfo.global->position.store (0.0);
        }

        void paint (juce::Graphics& g) override
        {
            g.drawImage (Resources::getSky(), getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
        }

        void resized() override   { view->setBounds (getLocalBounds()); }

    private:
        Local::State& state;
        const ShareKey savedKey;
        const juce::ValueTree savedTree;
        // Declared before `view`, so it is constructed before the view receives its address and
        // outlives it.
        DawInfo dawInfo;
        std::unique_ptr<Components::ArrangementView> view;
    };

    std::unique_ptr<juce::Component> makeScene (Local::State& state, std::vector<int> blocks)
    {
        auto scene = std::make_unique<ArrangementScene> (state, std::move (blocks));
        scene->setSize (Scale::pixels (1070.0f, state), Scale::pixels (140.0f, state));
        return scene;
    }

    std::vector<int> thirtyTwoBlocks()
    {
        using namespace BlockType;
        const std::vector<int> song { Intro, Verse, PreChorus, Chorus, Verse, PreChorus, Chorus, Break,
                                      Bridge, Chorus, Air, Outro };
        std::vector<int> blocks;

        // Cycles through the 12-part song until `maxBlocks` are filled: index 12 starts again at
        // Intro.
        for (int i = 0; i < Arrangement::maxBlocks; ++i)
            blocks.push_back (song[(size_t) i % song.size()]);

        return blocks;
    }

    /** The left bar with a dark backdrop, as the editor's background would show behind it. */
    class LeftBarScene : public juce::Component
    {
    public:
        // `dawInfo` is declared before `bar`, so it exists when the bar is given its address.
        explicit LeftBarScene (Local::State& s) : bar (s, &dawInfo)   { addAndMakeVisible (bar); }
        void paint (juce::Graphics& g) override                       { g.fillAll (juce::Colour (0xff152330)); }
        void resized() override                                       { bar.setBounds (getLocalBounds()); }

    private:
        DawInfo dawInfo;
        Components::LeftBar bar;
    };

    const Gallery::View arrangementDefault { "ArrangementViewDefault", [] (Local::State& state)
    {
        return makeScene (state, {});
    } };

    const Gallery::View arrangement32 { "ArrangementView32Blocks", [] (Local::State& state)
    {
        return makeScene (state, thirtyTwoBlocks());
    } };

    const Gallery::View leftBar { "LeftBar", [] (Local::State& state)
    {
        auto bar = std::make_unique<LeftBarScene> (state);
        bar->setSize (Scale::pixels (40.0f, state), Scale::pixels (180.0f, state));
        return bar;
    } };

    const Gallery::View sharePicture { "SharePicture", [] (Local::State& state)
    {
        auto window = std::make_unique<Components::ExportWindow> (state, nullptr);
        window->setSize (Scale::pixels (1070.0f, state), Scale::pixels (140.0f, state));
        window->setPicture (Components::ArrangementPicture::renderCurrent (state));
        return window;
    } };

    // A factory preset's key typed into the import field, previewed apart from the current arrangement.
    const Gallery::View importPreview { "ImportPreview", [] (Local::State& state)
    {
        auto window = std::make_unique<Components::ImportWindow> (state);
        window->setSize (Scale::pixels (1070.0f, state), Scale::pixels (140.0f, state));
        // Needs at least four factory presets.
        const auto key = getFactoryPresets()[3].encodeShareKey (Arrangement::ownComment);

        // If the key does not decode, the window is returned without a preview.
        if (const auto previewed = Components::ImportBar::decodePreview (key))
            window->setPreview (Components::ArrangementPicture::render (state, previewed->getSnapshot(), previewed->getGenre()),
                                previewed->getComment(), previewed->getName());

        return window;
    } };
}
