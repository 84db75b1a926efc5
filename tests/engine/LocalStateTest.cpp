/*
 * Exercises Local::State, the per-instance state that each instance keeps over a shared part
 * reached through global. The arrangement, settings, event hub and stored-arrangement library live
 * in that shared part. Hue, mutes, beat resolution, the chord table and a private event hub belong
 * to the instance. Several tests build two or three instances to show which changes reach all of
 * them and which stay with one. Edits go through instance methods that check their indices and
 * mark the shared arrangement modified only when something changed.
 */
#include "StateFixture.h"

#include <engine/EventIds.h>

using LocalStateTest = StateTest;

namespace
{
    // Serialises both tracks to ValueTrees under the same type name and compares them deeply, so
    // two tracks match when every property and child row agrees, whether or not they are the same
    // object.
    bool sameChords (const MidiTrack& a, const MidiTrack& b)
    {
        return a.toValueTree ("T").isEquivalentTo (b.toValueTree ("T"));
    }
}

TEST_F (LocalStateTest, NewInstanceFitsItsRangesToTheCurrentArrangement)
{
    Local::State instance;
    // A fresh instance sizes its arrangement mute mask to exactly the current song length, as
    // MuteMask::spanning builds it.
    const auto total = (double) instance.global->arrangement.getSnapshot().getTotalBars();

    EXPECT_EQ (instance.getArrangementMute(), MuteMask::spanning (total));

    for (int type = 0; type < BlockType::count; ++type)
    {
        // Each part type's mask spans that type's own length, converted to bars by getBarLength,
        // not the whole song.
        const auto bars = (double) getBarLength (instance.global->arrangement.getSnapshot().lengths[(size_t) type]);
        EXPECT_EQ (instance.getPartMute (type), MuteMask::spanning (bars)) << type;
    }

    // The remaining per-instance defaults are hue 0, beat resolution 1 and not collapsed.
    EXPECT_EQ (instance.getHue(), 0.0f);
    EXPECT_EQ (instance.getBeatResolution(), 1.0);
    EXPECT_FALSE (instance.isCollapsed());
}

TEST_F (LocalStateTest, LaterInstancesCopyTheFirstInstancesChordsEditsIncluded)
{
    Local::State first;
    // The very first instance starts from a default-constructed MidiTrack.
    EXPECT_TRUE (sameChords (first.getMidiTrack(), MidiTrack()));

    first.getMidiTrack().reset();  // an edit: every row emptied
    // Built after the edit, the second instance takes the first one's current track rather than a
    // fresh default, which the check against MidiTrack() confirms.
    Local::State second;

    EXPECT_TRUE (sameChords (second.getMidiTrack(), first.getMidiTrack()));
    EXPECT_FALSE (sameChords (second.getMidiTrack(), MidiTrack()));
}

TEST_F (LocalStateTest, InitMuteMutesOnlyNewInstances)
{
    // The setting is read when an instance is constructed. Switching it on afterwards leaves the
    // existing instance's parts unmuted, while the next instance starts with every part muted.
    Local::State before;
    before.global->settings.setInitMute (true);
    Local::State after;

    for (int type = 0; type < BlockType::count; ++type)
    {
        EXPECT_FALSE (before.getPartMute (type).muted);
        EXPECT_TRUE (after.getPartMute (type).muted);
    }
}

TEST_F (LocalStateTest, ChordEditsReachEveryInstanceAndAnnounceThemselves)
{
    Local::State first, second, third;
    int announcements = 0;
    Events::Subscriber window;
    // The subscription goes through the first instance's view of the shared hub, yet the edit
    // comes from the second. The copy is announced once in all, not once per receiving instance.
    Events::subscribe (first.global->events, EventIds::midiWindow, window, [&] { ++announcements; });

    second.getMidiTrack().reset();
    // reset alone edits only the second instance; copyMidiTrackToAllTracks then pushes that track
    // to the first and third.
    second.copyMidiTrackToAllTracks();

    EXPECT_TRUE (sameChords (first.getMidiTrack(), second.getMidiTrack()));
    EXPECT_TRUE (sameChords (third.getMidiTrack(), second.getMidiTrack()));
    EXPECT_EQ (announcements, 1);

    // Equal tracks share one layout, and it is the new one.
    EXPECT_EQ (&first.getChordTable(), &third.getChordTable());
    // Reset emptied every row, so the shared table holds no events, Verse at Four included.
    EXPECT_TRUE (first.getChordTable().getEvents (BlockType::Verse, Length::Four).empty());
}

TEST_F (LocalStateTest, EventsReachOneInstanceOrAll)
{
    Local::State first, second;
    int local = 0, everywhere = 0;
    Events::Subscriber firstView, secondView;

    // Each instance's events is its own hub, while global->events is shared. reloadBlocks fired on
    // first's own hub reaches only firstView. resize fired through second's global reaches both
    // subscribers, giving 1 and 2.
    Events::subscribe (first.events, EventIds::reloadBlocks, firstView, [&] { ++local; });
    Events::subscribe (second.events, EventIds::reloadBlocks, secondView, [&] { ++local; });
    Events::subscribe (first.global->events, EventIds::resize, firstView, [&] { ++everywhere; });
    Events::subscribe (second.global->events, EventIds::resize, secondView, [&] { ++everywhere; });

    Events::fire (first.events, EventIds::reloadBlocks);
    Events::fire (second.global->events, EventIds::resize);

    EXPECT_EQ (local, 1);
    EXPECT_EQ (everywhere, 2);
}

TEST_F (LocalStateTest, BlockEditsKeepOneToThirtyTwoBlocksAndIgnoreBadIndices)
{
    Local::State instance;
    auto& arrangement = instance.global->arrangement;
    const auto blockCount = [&] { return (int) arrangement.getSnapshot().blocks.size(); };

    // Setting block 0 to the type it already has is not an edit, so the modified flag stays clear.
    instance.setBlockType (0, arrangement.getSnapshot().blocks[0]);
    EXPECT_FALSE (arrangement.isModified());

    // Thirty-two blocks is the ceiling; appending at the end fills the list up to it.
    while (blockCount() < 32)
        instance.insertBlock (BlockType::Chorus, blockCount());

    // Clearing the flag first lets the next check tell a refused insert from an accepted one.
    arrangement.setModified (false);
    instance.insertBlock (BlockType::Chorus, 0);
    EXPECT_EQ (blockCount(), 32);
    EXPECT_FALSE (arrangement.isModified());

    // Out-of-range requests do nothing rather than reach past a list.
    instance.insertBlock (BlockType::Verse, -1);
    instance.removeBlock (32);
    instance.setBlockType (40, BlockType::Verse);
    // Type 9 lies outside the block types and is refused like the bad indices above.
    instance.setBlockType (0, 9);
    EXPECT_EQ (blockCount(), 32);
    EXPECT_FALSE (arrangement.isModified());
    // Queries with bad indices return empty values: a zero-length block info, and a default
    // MuteMask for part index 8.
    EXPECT_EQ (instance.getBlockInfo (99).lengthBars, 0);
    EXPECT_EQ (instance.getPartMute (8), MuteMask());

    while (blockCount() > 1)
        instance.removeBlock (0);

    // Removing the last remaining block is refused, so an arrangement never drops below one block.
    instance.removeBlock (0);
    EXPECT_EQ (blockCount(), 1);
}

TEST_F (LocalStateTest, DescribesBlocksAndFindsThemByPosition)
{
    Local::State instance;  // "Default": Intro 8, Verse 8, Verse 8, Bridge 8, PreChorus 4 ...

    EXPECT_EQ (instance.getBlockStart (0), 0);
    // Block 3 starts after three 8-bar blocks: 8 + 8 + 8 = 24.
    EXPECT_EQ (instance.getBlockStart (3), 24);
    // Each block covers a half-open range of bars. Bar 8.0 already belongs to block 1, while 7.999
    // is still in block 0.
    EXPECT_EQ (instance.getBlockIndexAt (8.0), 1);
    EXPECT_EQ (instance.getBlockIndexAt (7.999), 0);
    EXPECT_EQ (instance.getBlockIndexAt (104.0), 13);

    // Four 8-bar blocks come before block 4, putting its start at bar 32.
    const auto info = instance.getBlockInfo (4);
    EXPECT_EQ (info.type, BlockType::PreChorus);
    EXPECT_EQ (info.partName, "Pre-Chorus");
    EXPECT_EQ (info.startBar, 32);
    EXPECT_EQ (info.lengthBars, 4);
    EXPECT_TRUE (info.hasNotes);
    // The Air part type carries no chord notes.
    EXPECT_FALSE (instance.blockHasNotes (BlockType::Air));
}

TEST_F (LocalStateTest, SavingUnderTheSameNameNumbersTheCopies)
{
    Local::State instance;
    const ShareKey song (keyNamed ("Song"));

    instance.saveStoredArrangement (song);
    EXPECT_EQ (instance.global->arrangement.getName(), "Song");

    // Saving again under a taken name appends " (1)" to the current arrangement's name. Afterwards
    // the test expects countStoredWithBaseName to report 1 for the base name.
    instance.saveStoredArrangement (song);
    EXPECT_EQ (instance.global->arrangement.getName(), "Song (1)");
    EXPECT_EQ (instance.countStoredWithBaseName (song), 1);

    const ShareKey numbered (keyNamed ("X (1)"));
    instance.saveStoredArrangement (ShareKey (keyNamed ("X")));
    // Saving under "X (1)" while "X" is stored yields "X (1) (1)": the existing suffix stays and
    // another is appended, rather than the number being raised.
    instance.saveStoredArrangement (numbered);
    EXPECT_EQ (instance.global->arrangement.getName(), "X (1) (1)");

    auto names = namesOf (instance.global->storedArrangements);
    EXPECT_TRUE (names.contains ("X") && names.contains ("X (1)"));
}

TEST_F (LocalStateTest, DeletingRemovesEveryEntryOfThatExactName)
{
    // A group whose first entry already carries a number keeps it, so one name can hold two payloads.
    writeLibrary ({ keyNamed ("Gone (1)", BlockType::Verse), keyNamed ("Gone (1)", BlockType::Air), keyNamed ("Stays") });
    Local::State instance;
    ASSERT_EQ (namesOf (instance.global->storedArrangements), juce::StringArray ({ "Gone (1)", "Gone (1)", "Stays" }));

    // The key carries only the name. Every entry with exactly that name goes, whatever its
    // payload, while "Stays" remains.
    instance.deleteStoredArrangement (ShareKey (keyNamed ("Gone (1)")));

    EXPECT_EQ (namesOf (instance.global->storedArrangements), juce::StringArray ({ "Stays" }));
}

TEST_F (LocalStateTest, HiddenCodesSwitchThemesEverywhereAndToggleDeveloperMode)
{
    Local::State first, second;
    // Only the first instance gets a hue, so the colours checked below differ although both
    // instances use the same theme.
    first.setHue (0.25f);
    int resizes = 0;
    Events::Subscriber editor;
    Events::subscribe (second.global->events, EventIds::resize, editor, [&] { ++resizes; });

    // A recognised code returns true and switches the theme in every instance, as the second
    // instance's theme name shows.
    EXPECT_TRUE (first.applyHiddenCode ("fenwix"));
    EXPECT_EQ (first.getTheme().name, "Modern");
    EXPECT_EQ (second.getTheme().name, "Modern");
    EXPECT_EQ (first.getTheme().colours[8].colour, juce::Colour (0xff1eaf0b));  // tinted by its own hue
    EXPECT_EQ (second.getTheme().colours[8].colour, juce::Colour (0xffaf4a0b));

    EXPECT_TRUE (second.applyHiddenCode ("tavik"));
    EXPECT_EQ (first.getTheme().name, "Normal");
    // Each theme switch fires one resize on the shared hub, so two switches give two.
    EXPECT_EQ (resizes, 2);

    const auto devMode = first.global->settings.getDevMode();
    // The code is matched regardless of case, and each application toggles developer mode, so two
    // applications restore the starting value.
    EXPECT_TRUE (first.applyHiddenCode ("ZEPHYRA"));
    EXPECT_TRUE (first.applyHiddenCode ("zephyra"));
    EXPECT_EQ (first.global->settings.getDevMode(), devMode);

    // A string that is not a known code returns false and changes nothing.
    EXPECT_FALSE (first.applyHiddenCode ("Demo_Song$Zelvano$2kaj46PJDREXHdr$"));
}

TEST_F (LocalStateTest, UiScaleIsStoredWithinItsRange)
{
    Local::State instance;
    // Pairs of requested and stored scale. 2.0 is cut to 1.5 and 0.5 is raised to 0.75, so the
    // stored range runs from 0.75 to 1.5; 1.25 lies inside it and is kept.
    const std::pair<float, float> cases[] = { { 2.0f, 1.5f }, { 0.5f, 0.75f }, { 1.25f, 1.25f } };

    for (auto [given, stored] : cases)
    {
        instance.setUiScale (given);
        EXPECT_FLOAT_EQ (instance.getUiScale(), stored) << given;
    }
}

TEST_F (LocalStateTest, DeletesOnlyEarlierExportFiles)
{
    Local::State instance;
    const auto folder = getProductFolder();

    // Three files named like earlier exports, which deleteTemporaryFiles is expected to remove.
    for (auto name : { "Song Chord Progression - 1.mid", "Zelvano Guide Track - 2.WAV", "key$.jpg" })
        folder.getChildFile (name).replaceWithText ("x");

    // The test expects a plain file without an export name to survive, and a directory whose name
    // ends in .mid to survive as well.
    const auto notes = folder.getChildFile ("notes");
    const auto subfolder = folder.getChildFile ("kept.mid");
    notes.replaceWithText ("the user's");
    subfolder.createDirectory();

    instance.deleteTemporaryFiles();

    // Settings, library, notes; the library's writer thread may hold a hidden temporary file meanwhile.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles), 3);
    EXPECT_TRUE (getLibraryFile().existsAsFile());
    EXPECT_TRUE (getSettingsFile().existsAsFile());
    EXPECT_TRUE (notes.existsAsFile());
    EXPECT_TRUE (subfolder.isDirectory());
}
