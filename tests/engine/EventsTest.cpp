/*
 * These tests check the event channels through Events::subscribe and Events::fire on a ChannelMap.
 * A channel calls its subscribers in the order they first joined it, and each subscriber's
 * callbacks in the order they were added. When a Subscriber is destroyed or calls unlinkAll, its
 * records leave every channel. Firing a name that has no channel creates none. Callbacks may fire
 * and subscribe again while a firing runs. Firing on one thread while another thread subscribes
 * and destroys subscribers must neither lose nor repeat the resident subscriber's calls.
 */
#include <engine/EventIds.h>
#include <engine/Events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
    const juce::Identifier first ("First");
    const juce::Identifier second ("Second");
}

TEST (Events, CallsSubscribersInOrderOfFirstSubscriptionAndTheirCallbacksInOrderAdded)
{
    Events::ChannelMap map;
    Events::Subscriber a, b, c;
    std::vector<std::string> calls;
    // The outer lambda makes a callback that keeps its own copy of the text and appends it to the
    // shared log when fired.
    auto log = [&calls] (std::string text) { return [&calls, text] { calls.push_back (text); }; };

    // b joins "Second" before a does, but a joins "First" first.
    Events::subscribe (map, first, a, log ("a1"));
    Events::subscribe (map, second, b, log ("b-second"));
    Events::subscribe (map, second, a, log ("a-second"));
    Events::subscribe (map, first, b, log ("b1"));
    // This callback is a's second on "First", so it runs right after "a1" and before b's callback,
    // even though b joined after "a1" was added.
    Events::subscribe (map, first, a, log ("a2"));
    Events::subscribe (map, first, c, log ("c1"));

    Events::fire (map, first);
    EXPECT_EQ (calls, (std::vector<std::string> { "a1", "a2", "b1", "c1" }));

    calls.clear();
    Events::fire (map, second);
    EXPECT_EQ (calls, (std::vector<std::string> { "b-second", "a-second" }));
}

TEST (Events, DestroyedSubscriberIsNoLongerCalled)
{
    Events::ChannelMap map;
    Events::Subscriber a;
    auto b = std::make_unique<Events::Subscriber>();
    Events::Subscriber c;
    std::vector<std::string> calls;

    Events::subscribe (map, first, a, [&] { calls.push_back ("a"); });
    Events::subscribe (map, first, *b, [&] { calls.push_back ("b"); });
    Events::subscribe (map, second, *b, [&] { calls.push_back ("b-second"); });
    Events::subscribe (map, first, c, [&] { calls.push_back ("c"); });

    b.reset();
    Events::fire (map, first);
    Events::fire (map, second);

    EXPECT_EQ (calls, (std::vector<std::string> { "a", "c" }));
    // Destroying b removes only b's records: "First" still holds a and c, and "Second" keeps its
    // channel with no subscribers.
    EXPECT_EQ (map.findChannel (first)->getNumSubscribers(), 2);
    EXPECT_EQ (map.findChannel (second)->getNumSubscribers(), 0);
}

TEST (Events, FiringWithoutChannelDoesNothingAndCreatesNone)
{
    Events::ChannelMap map;

    Events::fire (map, first);
    EXPECT_EQ (map.getNumChannels(), 0);
    // findChannel only looks a channel up, so it returns null for a name that was never
    // subscribed.
    EXPECT_EQ (map.findChannel (first), nullptr);

    Events::Subscriber subscriber;
    int calls = 0;
    Events::subscribe (map, first, subscriber, [&] { ++calls; });
    Events::fire (map, second);

    EXPECT_EQ (map.getNumChannels(), 1);
    EXPECT_EQ (calls, 0);
}

TEST (Events, CallbackMayFireFurtherEventsAndSubscribe)
{
    Events::ChannelMap map;
    Events::Subscriber a, b, late;
    std::vector<std::string> calls;
    int depth = 0;

    Events::subscribe (map, first, a, [&, tail = std::string ("a-end")]
    {
        calls.push_back ("a");

        // Only the outermost call does the nested work. The nested "First" firing sees depth 1,
        // logs "a" and returns.
        if (depth++ > 0)
            return;

        Events::fire (map, first);
        Events::fire (map, second);
        // late joins "First" during the outer firing, so that firing does not call it.
        Events::subscribe (map, first, late, [&] { calls.push_back ("late"); });

        // Grows a's own records while this callback runs.
        for (int i = 0; i < 64; ++i)
            Events::subscribe (map, juce::Identifier ("Extra" + juce::String (i)), a, [] {});

        // The outer trace is a, then the nested a, b and b-second, then a-end, then the outer b:
        // six entries, with no call to late.
        calls.push_back (tail);
    });

    Events::subscribe (map, first, b, [&] { calls.push_back ("b"); });
    Events::subscribe (map, second, b, [&] { calls.push_back ("b-second"); });

    Events::fire (map, first);
    EXPECT_EQ (calls, (std::vector<std::string> { "a", "a", "b", "b-second", "a-end", "b" }));

    // Joined during the last firing: called from this one on.
    calls.clear();
    Events::fire (map, first);
    // depth is now above zero, so a logs only "a", and late follows b as the last to join.
    EXPECT_EQ (calls, (std::vector<std::string> { "a", "b", "late" }));
}

TEST (Events, FiringOnOneThreadWhileAnotherSubscribesAndDestroys)
{
    Events::ChannelMap map;
    Events::Subscriber resident;
    std::atomic<int> residentCalls { 0 };
    std::atomic<int> transientCalls { 0 };
    constexpr int firings = 2000;

    Events::subscribe (map, EventIds::arrangement, resident, [&] { ++residentCalls; });

    std::atomic<bool> firing { true };
    std::thread host ([&]
    {
        for (int i = 0; i < firings; ++i)
            Events::fire (map, EventIds::arrangement);

        firing = false;
    });

    std::vector<std::unique_ptr<Events::Subscriber>> transient;

    // The loop keeps going until the host thread stops firing, and always runs at least 200
    // rounds.
    for (int round = 0; firing || round < 200; ++round)
    {
        auto subscriber = std::make_unique<Events::Subscriber>();
        Events::subscribe (map, EventIds::arrangement, *subscriber, [&] { ++transientCalls; });
        Events::subscribe (map, juce::Identifier ("Channel" + juce::String (round % 50)), *subscriber, [] {});
        transient.push_back (std::move (subscriber));

        // The resident subscriber's records grow while its callback may be running on the other thread.
        if (round < 1000)
            Events::subscribe (map, EventIds::resize, resident, [] {});

        // Each erase destroys the oldest subscriber, so at most 8 transients stay linked. The
        // expected count on the arrangement channel is the resident plus these.
        if (transient.size() > 8)
            transient.erase (transient.begin());
    }

    host.join();

    EXPECT_EQ (residentCalls.load(), firings);
    EXPECT_EQ (map.findChannel (EventIds::arrangement)->getNumSubscribers(), 1 + (int) transient.size());
}

TEST (EventIds, ReloadIdentifiersFollowBlockTypeCodeNames)
{
    for (int type = 0; type < BlockType::count; ++type)
    {
        // Takes the part after the last "::" of each code name, so a name "A::B" must give the
        // identifier "reloadB".
        const auto codeName = blockTypeCodeNames[type].fromLastOccurrenceOf ("::", false, false);
        EXPECT_EQ (EventIds::reloadBlockType[(size_t) type].toString(), "reload" + codeName);
    }
}

TEST (Events, SubscriberUnlinkedEarlyHearsNothingAndMayJoinAgain)
{
    Events::ChannelMap map;
    Events::Subscriber subscriber;
    int calls = 0;

    Events::subscribe (map, first, subscriber, [&calls] { ++calls; });
    Events::subscribe (map, second, subscriber, [&calls] { ++calls; });
    subscriber.unlinkAll();

    Events::fire (map, first);
    Events::fire (map, second);
    EXPECT_EQ (calls, 0);
    // unlinkAll empties the subscriber from every channel, but the subscriber can still join again
    // afterwards.
    EXPECT_EQ (map.getChannel (first).getNumSubscribers(), 0);

    Events::subscribe (map, first, subscriber, [&calls] { calls += 10; });
    Events::fire (map, first);
    EXPECT_EQ (calls, 10);
}
