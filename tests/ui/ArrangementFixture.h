#pragma once

#include "FakeServices.h"
#include "TestSupport.h"

#include <engine/EventIds.h>
#include <engine/LocalState.h>
#include <ui/arrangement/ArrangementView.h>
#include <ui/toolkit/LookAndFeel.h>

#include <gtest/gtest.h>

#include <cstdlib>

/** A real instance state in a temporary product folder, an arrangement of the test's choosing and
    synthetic pointer events for the arrangement views. */
class ArrangementFixture : public ::testing::Test
{
protected:
    ArrangementFixture()
    {
        environment.set (zelvano::test::configurationFolderVariable, home.folder.getFullPathName().toRawUTF8());
        state = std::make_unique<Local::State>();
        lookAndFeel = std::make_unique<LookAndFeel> (state.get());
    }

    ~ArrangementFixture() override
    {
        // Menus a test left open must not fire into the next one.
        juce::PopupMenu::dismissAllActiveMenus();
        zelvano::test::dispatchPendingMessages();
        lookAndFeel.reset();
        state.reset();
    }

    juce::File getProductFolder() const    { return home.folder.getChildFile ("Zelvano"); }

    /** Makes the given blocks current, every type with the given length index, without firing. */
    void setArrangement (std::vector<int> blocks, std::vector<int> lengths = std::vector<int> (8, Length::Four))
    {
        Arrangement arrangement ("Test", 0, std::move (blocks), std::move (lengths));
        const ShareKey key (arrangement.encodeShareKey (Arrangement::ownComment));
        ASSERT_EQ (key.status, ShareKey::valid);
        ASSERT_EQ (state->global->arrangement.applyShareKey (key), 0);

        for (int type = 0; type < BlockType::count; ++type)
            state->setPartMute (type, state->getPartMute (type));

        state->setArrangementMute (state->getArrangementMute());
    }

    /** The part range as the audio loop copies it. */
    MuteMask audioRangeOf (int blockType) const
    {
        MuteMask whole;
        std::array<MuteMask, BlockType::count> parts;
        EXPECT_TRUE (state->copyMutesForAudio (whole, parts));
        return parts[(size_t) blockType];
    }

    MuteMask audioWholeRange() const
    {
        MuteMask whole;
        std::array<MuteMask, BlockType::count> parts;
        EXPECT_TRUE (state->copyMutesForAudio (whole, parts));
        return whole;
    }

    static juce::MouseEvent mouseAt (juce::Component& c, float x, float y,
                                     juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (source, { x, y }, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, { x, y }, now, 1, false);
    }

    static constexpr auto left  = juce::ModifierKeys::leftButtonModifier;
    static constexpr auto right = juce::ModifierKeys::rightButtonModifier;
    static constexpr auto ctrl  = juce::ModifierKeys::ctrlModifier;
    static constexpr auto shift = juce::ModifierKeys::shiftModifier;

    /** Counts firings of "Arrangement" on the process-wide map. */
    struct ArrangementCounter
    {
        explicit ArrangementCounter (Local::State& s)
        {
            Events::subscribe (s.global->events, EventIds::arrangement, subscriber, [this] { ++count; });
        }

        int count = 0;
        Events::Subscriber subscriber;
    };

    zelvano::test::ScopedTemporaryFolder home;
    zelvano::test::ScopedEnvironment environment;
    std::unique_ptr<Local::State> state;
    std::unique_ptr<LookAndFeel> lookAndFeel;
};
