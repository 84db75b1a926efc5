/*
 * Tests saving and restoring Local::State through getStateTree and setStateTree, with the
 * StateTest fixture keeping files in a temporary folder. The tree's "Global" child carries the
 * arrangement's share key, and its "Local" child carries the mute masks, the block count and the
 * MIDI track. Tests edit these children directly to plant odd input. Covered here: a full round
 * trip into a fresh state, which instance's restore sets the shared arrangement, rejected foreign
 * trees, repaired mute lists, the thread the arrangement event is announced on, and window, host
 * and audio threads working on one state at once.
 */
#include "StateFixture.h"

#include <engine/EventIds.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{
    const juce::String demoKey ("Demo_Song$Zelvano$2kaj46PJDREXHdr$");
    const juce::String popKey ("Pop_1$Zelvano$p6ovL4JjUf6LL$");

    juce::ValueTree stateWithKey (Local::State& instance, const juce::String& key)
    {
        // Sets the "key" property on the tree's Global child, giving a tree that restores that
        // arrangement when passed to setStateTree.
        auto tree = instance.getStateTree();
        tree.getChildWithName ("Global").setProperty ("key", key, nullptr);
        return tree;
    }

    /** Counts "Arrangement" announcements and the threads they arrive on. */
    struct ArrangementListener
    {
        explicit ArrangementListener (Local::State& instance)
        {
            Events::subscribe (instance.global->events, EventIds::arrangement, subscriber, [this]
            {
                ++calls;
                // Keeps only the latest call's thread, so a check after several calls covers the
                // most recent one.
                onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            });
        }

        Events::Subscriber subscriber;
        std::atomic<int> calls { 0 };
        std::atomic<bool> onMessageThread { false };
    };
}

using StateTreeTest = StateTest;

TEST_F (StateTreeTest, SavedStateComesBackInAFreshProcessState)
{
    juce::ValueTree saved;
    juce::ValueTree savedChords;

    {
        Local::State instance;
        // setShareKey returns 0 when the key is accepted, as the host thread below also expects
        // from decode.
        ASSERT_EQ (instance.global->setShareKey (demoKey), 0);
        instance.applyHiddenCode ("FENWIX");
        instance.global->sendMidi = true;
        instance.setHue (0.375f);
        instance.setBeatResolution (0.001);
        instance.setCollapsed (true);
        instance.setPartMute (BlockType::Chorus, { true, 1.0, 3.0, 8.0 });
        instance.setArrangementMute ({ false, 2.0, 20.0, 32.0 });
        // The chord track is reset before savedChords is taken, so the comparison after restore
        // uses known content.
        instance.getMidiTrack().reset();
        savedChords = instance.getMidiTrack().toValueTree ("T");
        saved = instance.getStateTree();
    }

    // The new state starts at "Default", so only the restored tree can bring "Demo Song" back.
    Local::State restored;  // the previous process-wide state is gone: a new one, as after reopening
    ASSERT_EQ (restored.global->arrangement.getName(), "Default");
    restored.setStateTree (saved);

    EXPECT_EQ (restored.global->arrangement.getName(), "Demo Song");
    EXPECT_EQ (restored.global->getTheme().name, "");  // restored themes carry no name ...
    EXPECT_EQ (restored.global->getTheme().colours[13].base, juce::Colour (0xff152330));  // ... but Modern's colours
    EXPECT_TRUE (restored.global->sendMidi.load());
    EXPECT_FLOAT_EQ (restored.getHue(), 0.375f);
    // The resolution set as 0.001 comes back as (double) 0.001f, so it survives the round trip
    // only at float precision.
    EXPECT_EQ (restored.getBeatResolution(), (double) 0.001f);
    EXPECT_TRUE (restored.isCollapsed());
    EXPECT_EQ (restored.getPartMute (BlockType::Chorus), (MuteMask { true, 1.0, 3.0, 8.0 }));
    EXPECT_EQ (restored.getArrangementMute(), (MuteMask { false, 2.0, 20.0, 32.0 }));
    EXPECT_TRUE (restored.getMidiTrack().toValueTree ("T").isEquivalentTo (savedChords));
}

TEST_F (StateTreeTest, TheProcessWideNodeIsAppliedOnceWhenInstancesComeFirst)
{
    // A host that restores one instance after another: the second finds two registered.
    {
        Local::State first;
        first.setStateTree (stateWithKey (first, demoKey));
        Local::State second;
        second.setStateTree (stateWithKey (second, popKey));
        // The second restore carried popKey, yet the first instance still shows Demo Song: the
        // shared arrangement comes from the first restore only.
        EXPECT_EQ (first.global->arrangement.getName(), "Demo Song");
    }

    // A host that creates every instance before restoring any still gets the saved arrangement.
    {
        Local::State first, second;
        first.setStateTree (stateWithKey (first, demoKey));
        second.setStateTree (stateWithKey (second, popKey));
        EXPECT_EQ (first.global->arrangement.getName(), "Demo Song");
    }

    // An arrangement the user already changed is not replaced by a late restore of a second instance.
    {
        Local::State first, second;
        first.insertBlock (BlockType::Air, 0);
        second.setStateTree (stateWithKey (second, popKey));
        // The user's edit before any restore counts as a change, so popKey from the later restore
        // is not applied.
        EXPECT_EQ (first.global->arrangement.getName(), "Default");
    }
}

TEST_F (StateTreeTest, IgnoresTreesThatAreNotOurs)
{
    Local::State instance;
    ArrangementListener listener (instance);
    const auto before = instance.getStateTree();

    auto withoutLocal = before.createCopy();
    withoutLocal.removeChild (withoutLocal.getChildWithName ("Local"), nullptr);
    auto renamed = juce::ValueTree ("OtherState");
    renamed.copyPropertiesAndChildrenFrom (before, nullptr);

    // Three trees setStateTree must reject: an invalid tree, one without "Local", and one with a
    // different type name. None may announce an event or change the state.
    for (const auto& tree : { juce::ValueTree(), withoutLocal, renamed })
        instance.setStateTree (tree);

    EXPECT_EQ (listener.calls, 0);
    EXPECT_TRUE (instance.getStateTree().isEquivalentTo (before));
}

TEST_F (StateTreeTest, CompletesAShortListOfRangesAndBoundsTheCount)
{
    Local::State instance;
    instance.setPartMute (BlockType::Air, { true, 0.0, 1.0, 4.0 });

    auto tree = instance.getStateTree();
    auto local = tree.getChildWithName ("Local");

    // Only mask 2 ends up muted. Masks 6 and 7 are then removed and NumBlocks claims int's
    // maximum, so the restore must not trust the stored count and must fill the missing masks.
    for (int i = 0; i < BlockType::count; ++i)
        local.getChildWithName ("MuteMask" + juce::String (i)).setProperty ("muted", i == 2, nullptr);

    local.removeChild (local.getChildWithName ("MuteMask6"), nullptr);
    local.removeChild (local.getChildWithName ("MuteMask7"), nullptr);
    local.setProperty ("NumBlocks", std::numeric_limits<int>::max(), nullptr);

    instance.setStateTree (tree);

    // Mask 2, muted in the planted tree, is read back through BlockType::Break.
    EXPECT_TRUE (instance.getPartMute (BlockType::Break).muted);
    EXPECT_FALSE (instance.getPartMute (BlockType::Air).muted);  // completed with a fresh, sounding range
    EXPECT_EQ (instance.getPartMute (BlockType::Air).end, 4.0);
}

TEST_F (StateTreeTest, RestoreFromAHostThreadAnnouncesOnTheMessageThread)
{
    Local::State instance;
    ArrangementListener listener (instance);
    const auto tree = instance.getStateTree();

    // A restore on the message thread announces at once.
    instance.setStateTree (tree);
    EXPECT_EQ (listener.calls, 1);
    EXPECT_TRUE (listener.onMessageThread);

    // A restore from another thread only posts the announcement, which arrives when pending
    // messages are dispatched.
    std::thread host ([&] { instance.setStateTree (tree); });
    host.join();
    EXPECT_EQ (listener.calls, 1);  // posted, not called on the host's thread

    zelvano::test::dispatchPendingMessages();
    EXPECT_EQ (listener.calls, 2);
    EXPECT_TRUE (listener.onMessageThread);
}

TEST_F (StateTreeTest, WindowHostAndAudioThreadsMeetWithoutARace)
{
    // Also run under ThreadSanitizer (tools/sanitize.sh thread). Outside it, the threads check what
    // they saw: every snapshot, chord layout and saved key is one whole arrangement of the window's.
    Local::State instance, other;
    std::atomic<bool> running { true };
    const auto saved = instance.getStateTree();
    // The starting block count. The window's insert-then-remove pairs keep every consistent view
    // at this count or one more.
    const auto numBlocks = instance.global->arrangement.getSnapshot().blocks.size();

    // The window inserts a block, then removes one: every consistent view holds either count.
    auto isWindowsArrangement = [numBlocks] (const std::vector<int>& blocks, const std::vector<int>& lengths)
    {
        return (blocks.size() == numBlocks || blocks.size() == numBlocks + 1)
            && lengths.size() == (size_t) BlockType::count
            && std::all_of (blocks.begin(), blocks.end(), isValidBlockType)
            && std::all_of (lengths.begin(), lengths.end(), isValidLength);
    };

    std::atomic<int> audioBlocks { 0 }, badSnapshots { 0 }, badLayouts { 0 }, savedKeys { 0 }, badKeys { 0 };

    std::thread audio ([&]
    {
        Arrangement::Snapshot snapshot;
        snapshot.reserve();
        MuteMask whole;
        std::array<MuteMask, BlockType::count> parts;

        while (running)
        {
            // The audio thread never waits for instanceLock: when the lock is held it skips the
            // round and tries again.
            const juce::ScopedTryLock lock (instance.instanceLock);

            if (! lock.isLocked())
                continue;

            // Fills the snapshot reserved before the loop, so each round reuses the same storage.
            instance.global->arrangement.getSnapshot (snapshot);
            instance.copyMutesForAudio (whole, parts);

            if (! isWindowsArrangement (snapshot.blocks, snapshot.lengths))
                ++badSnapshots;

            // The layout is read as the audio loop reads it: in time order, inside the window asked for.
            const auto total = (double) snapshot.getTotalBars();
            auto last = -1.0;
            auto ordered = true;

            instance.getChordTable().forEachEvent (snapshot, 0.0, total, [&] (const juce::MidiMessage&, double bars)
            {
                // Events must come in non-decreasing bar order and lie in [0, total). Any miss
                // marks the whole layout as bad.
                ordered = ordered && bars >= last && bars >= 0.0 && bars < total;
                last = bars;
                return true;
            });

            if (! ordered)
                ++badLayouts;

            // These results are ignored: the calls are there so these reads run alongside the
            // window's writes.
            juce::ignoreUnused (instance.getBeatResolution(), snapshot.isMutedAt (whole.fittedTo (total), parts, 1.0));
            ++audioBlocks;
        }
    });

    std::thread host ([&]
    {
        while (running)
        {
            const auto tree = instance.getStateTree();
            const ShareKey key (tree.getChildWithName ("Global")["key"].toString());
            DecodedShareKey decoded;

            // The saved key must decode with 0 and hold a whole window arrangement. The saved MIDI
            // track must have one child per block type.
            if (key.decode (decoded) != 0 || ! isWindowsArrangement (decoded.blocks, decoded.lengths)
                || tree.getChildWithName ("Local").getChildWithName ("MidiTrack").getNumChildren() != BlockType::count)
                ++badKeys;

            ++savedKeys;
            // A second instance restoring the saved tree meanwhile exercises the shared
            // arrangement from another instance while the window edits the first.
            other.setStateTree (saved);
        }
    });

    for (int i = 0; i < 200; ++i)
    {
        instance.global->sendMidi = (i % 2) == 0;
        // Each insert is followed by a remove, so between steps the block count returns to
        // numBlocks.
        instance.insertBlock (i % BlockType::count, 1);
        instance.removeBlock (0);
        instance.setPartMute (i % BlockType::count, { i % 3 == 0, 0.0, 2.0, 4.0 });
        instance.setArrangementMute ({ false, 0.0, (double) i, 100.0 });
        instance.setBeatResolution (i % 2 == 0 ? 0.25 : 1.0);
        instance.setHue ((float) (i % 8) * 0.125f);
        other.copyMidiTrackToAllTracks();
        instance.getMidiTrack().reset();
    }

    // Waits until both threads have done real work, so zero bad counts mean something and are not
    // due to threads that never ran.
    while (audioBlocks < 50 || savedKeys < 5)
        std::this_thread::yield();

    running = false;
    audio.join();
    host.join();

    EXPECT_EQ (badSnapshots.load(), 0);
    EXPECT_EQ (badLayouts.load(), 0);
    EXPECT_EQ (badKeys.load(), 0);
}
