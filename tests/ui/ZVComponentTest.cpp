#include "UiFixture.h"

#include <engine/EventIds.h>
#include <ui/toolkit/ZVComponent.h>

#include <atomic>
#include <memory>
#include <thread>

namespace
{
    const juce::Identifier tick ("ToolkitTick");

    /** A view whose event callback touches one of its own members, as real views do. */
    class CountingView : public ZVComponent
    {
    public:
        explicit CountingView (Local::State* s) : ZVComponent (s)
        {
            subscribeToEvents();
        }

        ~CountingView() override
        {
            unsubscribeFromEvents();
        }

        void subscribeToEvents() override
        {
            Events::subscribe (state->events, tick, subscriber, [this] { ++*count; });
        }

        std::unique_ptr<std::atomic<int>> count = std::make_unique<std::atomic<int>> (0);
    };
}

TEST_F (UiTest, ViewHearsItsEventsUntilItGoes)
{
    auto view = std::make_unique<CountingView> (&state);
    EXPECT_EQ (view->state, &state);

    Events::fire (state.events, tick);
    EXPECT_EQ (view->count->load(), 1);

    view.reset();
    EXPECT_EQ (state.events.getChannel (tick).getNumSubscribers(), 0);
    Events::fire (state.events, tick);
}

TEST_F (UiTest, ViewsDestroyedWhileAnotherThreadFiresAreNeverReachedHalfGone)
{
    std::atomic<bool> running { true };

    std::thread firing ([&]
    {
        while (running)
            Events::fire (state.events, tick);
    });

    // The member the callback touches goes right after the view's own destructor body: a firing
    // that slipped through would touch freed memory (AddressSanitizer, ThreadSanitizer).
    for (int i = 0; i < 200; ++i)
        CountingView view (&state);

    running = false;
    firing.join();
    EXPECT_EQ (state.events.getChannel (tick).getNumSubscribers(), 0);
}
