#include "UiFixture.h"

#include <memory>

TEST (Services, AreTheSystemsUnlessATestPutsItsOwnInPlace)
{
    EXPECT_NE (dynamic_cast<Components::SystemServices*> (&Components::Services::get()), nullptr);

    {
        FakeServices outer;
        EXPECT_EQ (&Components::Services::get(), &outer);

        {
            FakeServices inner;
            EXPECT_EQ (&Components::Services::get(), &inner);
        }

        EXPECT_EQ (&Components::Services::get(), &outer);
    }

    EXPECT_NE (dynamic_cast<Components::SystemServices*> (&Components::Services::get()), nullptr);
}

TEST_F (UiTest, SaveDialogAnswersOnlyAChosenFileToAViewStillThere)
{
    struct Case { const char* name; bool deleteView; bool choose; bool expectCall; };

    const Case cases[] {
        { "chosen",                 false, true,  true },
        { "cancelled",              false, false, false },
        { "chosen after view gone", true,  true,  false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto view = std::make_unique<juce::Component>();
        juce::File answered;

        Components::Services::get().chooseFileToSave (*view, "Save Arrangement Image As...", juce::File ("/tmp/a.jpg"), "*.jpg",
                                                      [&answered] (const juce::File& file) { answered = file; });
        ASSERT_EQ (services.saveDialogs.size(), 1u);
        EXPECT_EQ (services.saveDialogs[0].filePatterns, "*.jpg");

        if (c.deleteView)
            view.reset();

        services.answerSaveDialog (c.choose ? juce::File ("/tmp/b.jpg") : juce::File());
        EXPECT_EQ (answered == juce::File ("/tmp/b.jpg"), c.expectCall);
        services.saveDialogs.clear();
    }
}

TEST (Services, SystemDragNeedsAWindowThatHoldsADragContainer)
{
    // A view outside any window: nothing to start the drag from, and nothing is started.
    juce::Component loose;
    Components::SystemServices system;
    EXPECT_FALSE (system.dragFilesOut (loose, { "/tmp/x.mid" }));
}
