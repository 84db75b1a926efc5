/*
 * Tests the chord bar of the first instance, with its send, chords and drag buttons and its mini
 * map of the arrangement, together with the chord window and the chord-row commands that join
 * them. The fixture drives components by calling their mouse handlers and onClick directly,
 * without a real mouse. It checks the results in the process-wide state, in each instance's DAW
 * info flags and in the chord rows of both instances. useArrangement installs a whole arrangement
 * through its share key and then fires the arrangement event, so the bar picks up the new blocks
 * before a test looks. Menu tests walk popup menus by item text without showing them.
 */
#include "ChordsFixture.h"

#include <ui/chords/ChordRowCommands.h>
#include <ui/chords/MidiBar.h>
#include <ui/chords/MidiWindow.h>
#include <ui/toolkit/ThemeColours.h>

namespace
{
    // A cleared row holds one chord of these notes spanning its part, for example two bars for a
    // part set to Length::Two.
    const std::vector<int> fMajor { 65, 69, 72 };

    /** Counts the firings of one process-wide event. */
    struct EventCounter
    {
        // Each firing appends the event id's text to log, so a test can compare both which events
        // fired and in what order. log is held by reference and must outlive the counter.
        EventCounter (Local::State& state, const juce::Identifier& id, std::vector<juce::String>& log)
        {
            Events::subscribe (state.global->events, id, subscriber, [&log, id] { log.push_back (id.toString()); });
        }

        Events::Subscriber subscriber;
    };
}

/** The chord bar and the chord window of the first instance, wired by the chord-row commands as the
    main window does, at scale 1: the bar 1150 x 40 pixels, the window 1000 x 240. */
class ChordBarTest : public ChordsTest
{
protected:
    // GUI sync starts on, so a mini-map selection fires the window events unless a test switches
    // sync off. The sizes give the layout that the class comment describes.
    ChordBarTest()
    {
        state.global->settings.setGuiSync (true);
        bar.setLookAndFeel (&lookAndFeel);
        bar.setSize (1150, 40);
        window.setSize (1000, 240);
    }

    ~ChordBarTest() override
    {
        bar.setLookAndFeel (nullptr);
    }

    // lengths gives one length for each block type, as the Clear All check reads them back, and
    // defaults to eight times Length::Four. setShareKey must return 0 or the test stops. The event
    // is then fired so that listeners such as the mini map rebuild from the new blocks.
    void useArrangement (std::vector<int> blocks, std::vector<int> lengths = std::vector<int> (8, Length::Four))
    {
        const Arrangement arrangement ("Test", Genre::PopRockDisco, std::move (blocks), std::move (lengths));
        ASSERT_EQ (state.global->setShareKey (arrangement.encodeShareKey (Arrangement::ownComment)), 0);
        Events::fire (state.global->events, EventIds::arrangement);
    }

    // Sends a mouse-down straight to the mini map at a point in its own coordinates. withButton
    // combines button and keys, which default to the left button and no keys.
    void clickMap (juce::Point<float> point, int button = juce::ModifierKeys::leftButtonModifier, int keys = 0)
    {
        bar.miniMap.mouseDown (mouseAt (bar.miniMap, point, withButton (keys, button)));
    }

    /** The middle of a block's outline, a little above the bottom edge. */
    juce::Point<float> insideBlock (int index) const
    {
        // Outline tops differ by block type (the chorus reaches the top), so the point sits two
        // pixels above the shared bottom edge to land inside even a low outline, and at the
        // outline's horizontal centre.
        const auto box = bar.miniMap.getOutlines()[(size_t) index].outline.getBounds();
        return { box.getCentreX(), box.getBottom() - 2.0f };
    }

    // Follows a path of item texts split on '/', such as "Copy To/All". Each part but the last
    // must name a submenu to descend into, and the last must have an action, which is run directly
    // without showing the menu. A failed ASSERT ends the walk early and fails the test.
    static void runItem (const juce::PopupMenu& menu, const juce::String& path)
    {
        auto names = juce::StringArray::fromTokens (path, "/", {});
        const juce::PopupMenu* current = &menu;

        for (int i = 0; i < names.size(); ++i)
        {
            const juce::PopupMenu::Item* found = nullptr;

            // There is no break, so when two items share a text the last one wins.
            for (juce::PopupMenu::MenuItemIterator it (*current); it.next();)
                if (it.getItem().text == names[i])
                    found = &it.getItem();

            ASSERT_NE (found, nullptr) << path;

            if (i + 1 < names.size())
            {
                ASSERT_NE (found->subMenu, nullptr);
                current = found->subMenu.get();
            }
            else
            {
                ASSERT_TRUE (found->action != nullptr);
                found->action();
            }
        }
    }

    // Lists item texts in order, with "-" for each separator, so a whole menu can be compared as
    // one StringArray.
    static juce::StringArray textsOf (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (it.getItem().isSeparator ? "-" : it.getItem().text);

        return texts;
    }

    // Both components get the first instance's state and DAW info. commands is declared after them
    // because it is built from them, and members are initialised in declaration order.
    Components::MidiBar bar { state, &dawInfo };
    Components::MidiWindow window { state, &dawInfo };
    Components::ChordRowCommands commands { state, bar, window };
};

//==============================================================================
TEST_F (ChordBarTest, LaysOutItsControlsFromTheScale)
{
    struct Case
    {
        float scale;
        int width;
        juce::Rectangle<int> send, chords, drag, map;
    };

    // The map is 544 pixels times the scale and is centred in the bar: (1150 - 544) / 2 = 303,
    // (1725 - 816) / 2 = 454.5 kept as 454, and (60 - 408) / 2 = -174. Buttons are 24 times the
    // scale high with a gap of 8 times the scale, centred in the 40-pixel height: (40 - 36) / 2 =
    // 2. At width 60 the chords button is cut to end at the edge (24 + 36 = 60), and the drag
    // button placed after it at 66 gets width 0.
    const Case cases[] {
        { 1.0f, 1150, { 0, 8, 24, 24 }, { 32, 8, 60, 24 }, { 100, 8, 24, 24 }, { 303, 8, 544, 24 } },
        { 1.5f, 1725, { 0, 2, 36, 36 }, { 48, 2, 90, 36 }, { 150, 2, 36, 36 }, { 454, 2, 816, 36 } },
        { 0.75f, 60, { 0, 11, 18, 18 }, { 24, 11, 36, 18 }, { 66, 11, 0, 18 }, { -174, 11, 408, 18 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        state.setUiScale (c.scale);
        bar.setSize (c.width, 40);
        // setSize does nothing when the size is unchanged, as with the first case's 1150 x 40, so
        // resized is called to apply the new scale.
        bar.resized();
        EXPECT_EQ (bar.sendButton.getBounds(), c.send);
        EXPECT_EQ (bar.chordsButton.getBounds(), c.chords);
        EXPECT_EQ (bar.dragButton.getBounds(), c.drag);
        EXPECT_EQ (bar.miniMap.getBounds(), c.map);
    }
}

TEST_F (ChordBarTest, SendSwitchesTheProcessAndOnlyTheActingInstanceAsksForAllNotesOff)
{
    // A bar of the second instance, which shares the process-wide send flag but has its own DAW
    // info.
    Components::MidiBar otherBar { other, &otherDawInfo };
    otherBar.setSize (1150, 40);
    bar.resized();

    // Samples a pixel near the send button's left edge on its bottom row. The test compares its
    // colour with theme colours to tell the off look from the on look.
    const auto lowerHalf = [this]
    {
        auto image = paintIntoImage (bar.sendButton);
        return image.getPixelAt (2, image.getHeight() - 1);
    };

    EXPECT_FALSE (state.global->sendMidi.load());
    EXPECT_EQ (lowerHalf(), themeColour (state, 13));

    bar.sendButton.onClick();
    EXPECT_TRUE (state.global->sendMidi.load());
    EXPECT_FALSE (dawInfo.allNotesOff.load()) << "switching on asks for nothing";
    EXPECT_EQ (lowerHalf(), themeColour (state, 7));

    // Switching off from the other instance clears the shared flag, and only that instance's DAW
    // info is asked for all notes off.
    otherBar.sendButton.onClick();
    EXPECT_FALSE (state.global->sendMidi.load());
    EXPECT_TRUE (otherDawInfo.allNotesOff.load());
    EXPECT_FALSE (dawInfo.allNotesOff.load());
}

TEST_F (ChordBarTest, RowMenuListsTheOtherRowsAndItsActionsReachEveryInstance)
{
    // Three blocks, with the part lengths that the Clear All check below reads back per block
    // type.
    useArrangement ({ BlockType::Intro, BlockType::Verse, BlockType::Chorus },
                    { Length::Two, Length::Eight, Length::Four, Length::Four, Length::Four, Length::Four, Length::Four, Length::One });

    const auto menu = commands.buildChordRowMenu (BlockType::Intro);
    EXPECT_EQ (textsOf (menu), juce::StringArray ({ "Copy To", "Copy From", "Clear", "Clear All", "-", "Reset to Default" }));

    juce::StringArray others;

    // Every part name in block-type order except the menu's own row, as both submenus list them.
    for (int type = 0; type < BlockType::count; ++type)
        if (type != BlockType::Intro)
            others.add (getPartName (Genre::PopRockDisco, type));

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        if (it.getItem().text == "Copy To")
        {
            // Copy To starts with "All" and a separator before the other rows, while Copy From has
            // no "All".
            juce::StringArray expected { "All", "-" };
            expected.addArray (others);
            EXPECT_EQ (textsOf (*it.getItem().subMenu), expected);
        }
        else if (it.getItem().text == "Copy From")
        {
            EXPECT_EQ (textsOf (*it.getItem().subMenu), others);
        }
    }

    const auto intro = rowOf (state, BlockType::Intro);
    const auto verseName = getPartName (Genre::PopRockDisco, BlockType::Verse);
    const auto chorusName = getPartName (Genre::PopRockDisco, BlockType::Chorus);

    // The copied row must sound the same in every instance, not only in this one.
    runItem (menu, "Copy To/" + verseName);
    expectEveryInstancePlays (BlockType::Verse, intro);

    // Clear leaves one fMajor chord over the Verse's two-bar part.
    runItem (commands.buildChordRowMenu (BlockType::Verse), "Clear");
    expectEveryInstancePlays (BlockType::Verse, { { 0, 2, fMajor } });

    // Copy From gives the Intro exactly the Verse's chords, two bars long.
    runItem (commands.buildChordRowMenu (BlockType::Intro), "Copy From/" + verseName);
    expectEveryInstancePlays (BlockType::Intro, { { 0, 2, fMajor } });

    runItem (commands.buildChordRowMenu (BlockType::Chorus), "Copy To/All");

    // Copy To/All makes every row, the Chorus's own included, equal to the Chorus, and this is
    // checked in the other instance.
    for (int type = 0; type < BlockType::count; ++type)
        EXPECT_EQ (rowOf (other, type), rowOf (state, BlockType::Chorus)) << type;

    runItem (commands.buildChordRowMenu (BlockType::Chorus), "Clear All");

    // Clear All resets each row to one fMajor chord spanning its own part length: two bars for the
    // Verse, eight for the Chorus, one for the Air and four for the rest, as set at the top of the
    // test.
    for (int type = 0; type < BlockType::count; ++type)
        EXPECT_EQ (rowOf (other, type), (std::vector<Chord> { { 0, (double) getBarLength (type == BlockType::Verse ? Length::Two
                                                                                             : type == BlockType::Chorus ? Length::Eight
                                                                                             : type == BlockType::Air ? Length::One
                                                                                             : Length::Four), fMajor } })) << type;

    runItem (commands.buildChordRowMenu (BlockType::Chorus), "Reset to Default");
    // A default-constructed track gives the row sizes the reset must restore.
    const MidiTrack defaults;

    for (int type = 0; type < BlockType::count; ++type)
    {
        EXPECT_EQ (rowOf (state, type).size(), defaults.rows[(size_t) type].chords.size());
        EXPECT_EQ (rowOf (other, type), rowOf (state, type));
    }

    // The default Intro is G, C, D, G, one bar each, and the default Air row is empty.
    expectEveryInstancePlays (BlockType::Intro, { { 0, 1, { 67, 71, 74 } }, { 1, 1, { 60, 64, 67 } },
                                                  { 2, 1, { 62, 66, 69 } }, { 3, 1, { 67, 71, 74 } } });
    EXPECT_TRUE (rowOf (state, BlockType::Air).empty());
}

TEST_F (ChordBarTest, ClosingTheRowMenuWithoutAChoiceLetsTheChordsButtonGo)
{
    // The bar is put on the desktop so that the chords button can open a real popup menu.
    bar.addToDesktop (0);
    bar.setVisible (true);
    const auto before = rowOf (state, BlockType::Intro);

    // A mouse-down on the chords button opens the row menu, holds the button pressed and flags the
    // instance's menu as open.
    bar.chordsButton.mouseDown (mouseAt (bar.chordsButton, { 3.0f, 3.0f }, withButton (0)));
    EXPECT_EQ (bar.chordsButton.state, Components::Button::pressed);
    EXPECT_TRUE (state.isMenuOpen());

    juce::PopupMenu::dismissAllActiveMenus();
    // Runs queued messages so the menu's dismissal is handled before the checks. Closing with no
    // choice must release the button and leave the row unchanged.
    zelvano::test::dispatchPendingMessages();

    EXPECT_EQ (bar.chordsButton.state, Components::Button::normal);
    EXPECT_FALSE (state.isMenuOpen());
    EXPECT_EQ (rowOf (state, BlockType::Intro), before);
}

TEST_F (ChordBarTest, MiniMapDrawsEveryBlockInProportionAndNothingWithoutWidth)
{
    // The blocks are Intro 4 bars, Chorus 8 and Intro 4, 16 bars in all. At a 544-pixel map the
    // outlines therefore split at 136 and 408.
    useArrangement ({ BlockType::Intro, BlockType::Chorus, BlockType::Intro },
                    { Length::Four, Length::Eight, Length::Four, Length::Four, Length::Four, Length::Four, Length::Four, Length::Four });

    const auto& outlines = bar.miniMap.getOutlines();
    ASSERT_EQ (outlines.size(), 3u);
    const auto w = (float) bar.miniMap.getWidth();
    EXPECT_NEAR (outlines[0].outline.getBounds().getRight(), w * 4.0f / 16.0f, 0.01f);
    EXPECT_NEAR (outlines[1].outline.getBounds().getX(), w * 4.0f / 16.0f, 0.01f);
    EXPECT_NEAR (outlines[1].outline.getBounds().getRight(), w * 12.0f / 16.0f, 0.01f);
    EXPECT_NEAR (outlines[2].outline.getBounds().getRight(), w, 0.01f);
    EXPECT_NEAR (outlines[1].outline.getBounds().getY(), 0.0f, 0.01f) << "the chorus rises to the top";
    EXPECT_EQ (bar.miniMap.getMarker().getTotalBars(), 16);

    // The play position, from the process-wide play values.
    dawInfo.global->position.store (4.0);
    ASSERT_TRUE (bar.miniMap.getMarker().getLineX().has_value());
    EXPECT_NEAR (*bar.miniMap.getMarker().getLineX(), w / 4.0f - 1.5f, 0.01f);

    // A collapsed window: no outlines, nothing divided by the width, nothing drawn.
    bar.miniMap.setSize (0, 24);
    EXPECT_TRUE (bar.miniMap.getOutlines().empty());
    // getRowAt reports -1 for no row, and the paint only has to finish.
    EXPECT_EQ (bar.miniMap.getRowAt ({ 0.0f, 20.0f }), -1);
    paintIntoImage (bar.miniMap);
}

TEST_F (ChordBarTest, MiniMapClickChoosesTheRowEverywhereOrOnlyHere)
{
    useArrangement ({ BlockType::Intro, BlockType::Chorus, BlockType::Verse, BlockType::Chorus });
    std::vector<juce::String> fired;
    // Both counters write to one log, so the expected list also fixes the order: MidiWindow before
    // GoToMidi.
    EventCounter midiWindow (state, EventIds::midiWindow, fired);
    EventCounter goToMidi (state, EventIds::goToMidi, fired);

    struct Case
    {
        bool guiSync;
        int block;
        int row;
        std::vector<juce::String> events;
    };

    // With GUI sync on, a click fires the two window events. With sync off, the row still changes
    // in this bar, the window and the shared chordRowShown, but no event fires. Blocks 1 and 3 are
    // both the Chorus, so the third case selects a Chorus block again.
    const Case cases[] {
        { true, 1, BlockType::Chorus, { "MidiWindow", "GoToMidi" } },
        { false, 2, BlockType::Verse, {} },
        { false, 3, BlockType::Chorus, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.block);
        state.global->settings.setGuiSync (c.guiSync);
        fired.clear();

        clickMap (insideBlock (c.block));

        EXPECT_EQ (fired, c.events);
        EXPECT_EQ (state.global->chordRowShown.load(), c.row);
        EXPECT_EQ (bar.miniMap.selectedRow, c.row);
        EXPECT_EQ (bar.getRowName(), getPartName (Genre::PopRockDisco, c.row));
        EXPECT_EQ (window.getRow(), c.row) << "this window's editor edits the row the bar names";

        // Every outline of the chosen block type is marked, so both Chorus outlines light up
        // together.
        for (const auto& outline : bar.miniMap.getOutlines())
            EXPECT_EQ (outline.selected, outline.blockType == c.row);
    }

    // Above the Verse's low outline: nothing is hit and nothing changes.
    fired.clear();
    const auto verseBox = bar.miniMap.getOutlines()[2].outline.getBounds();
    // x is inside the Verse's column and y = 1 is above its outline, which sits lower than the
    // Chorus's.
    clickMap ({ verseBox.getX() + 3.0f, 1.0f });
    EXPECT_TRUE (fired.empty());
    EXPECT_EQ (state.global->chordRowShown.load(), BlockType::Chorus);
}

TEST_F (ChordBarTest, MiniMapRightClickOpensTheRowMenuWhateverTheKeys)
{
    useArrangement ({ BlockType::Intro, BlockType::Chorus });
    std::vector<int> menus;
    // Replaces the menu handler with a recorder, so no menu is shown.
    bar.miniMap.onRowMenu = [&menus] (int row) { menus.push_back (row); };

    struct Case { const char* what; int button, keys; bool opensMenu; };

    const Case cases[] {
        { "left",         juce::ModifierKeys::leftButtonModifier,  0,                               false },
        { "ctrl + left",  juce::ModifierKeys::leftButtonModifier,  juce::ModifierKeys::ctrlModifier, false },
        { "right",        juce::ModifierKeys::rightButtonModifier, 0,                               true },
        { "ctrl + right", juce::ModifierKeys::rightButtonModifier, juce::ModifierKeys::ctrlModifier, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts with the Chorus shown, so a selecting click on block 0 visibly moves it
        // to the Intro.
        state.global->chordRowShown.store (BlockType::Chorus);
        bar.miniMap.selectedRow = BlockType::Chorus;
        menus.clear();

        clickMap (insideBlock (0), c.button, c.keys);

        // A menu click leaves the row shown as it was; a selecting click chooses the Intro.
        EXPECT_EQ (menus, c.opensMenu ? std::vector<int> { BlockType::Intro } : std::vector<int> {});
        EXPECT_EQ (state.global->chordRowShown.load(), c.opensMenu ? BlockType::Chorus : BlockType::Intro);
        EXPECT_EQ (bar.miniMap.selectedRow, c.opensMenu ? BlockType::Chorus : BlockType::Intro);
    }
}

TEST_F (ChordBarTest, EnteringTheViewShowsTheRowChosenElsewhere)
{
    state.global->settings.setGuiSync (false);
    // With sync off, the row is changed only in the shared value, with no event, as if chosen by
    // another view. Entering the view must read it.
    state.global->chordRowShown.store (BlockType::Bridge);

    commands.enterChordsView();

    EXPECT_EQ (bar.miniMap.selectedRow, BlockType::Bridge);
    EXPECT_EQ (bar.getRowName(), getPartName (Genre::PopRockDisco, BlockType::Bridge));
    EXPECT_EQ (window.getRow(), BlockType::Bridge);

    // A genre change fires only "Arrangement": the name follows it.
    state.global->arrangement.setGenre (Genre::JazzBlues);
    Events::fire (state.global->events, EventIds::arrangement);
    EXPECT_EQ (bar.getRowName(), getPartName (Genre::JazzBlues, BlockType::Bridge));
}

TEST_F (ChordBarTest, OnlyRowsHoldingNotesGetTheBottomLine)
{
    useArrangement ({ BlockType::Intro, BlockType::Air });
    setRow (BlockType::Air, { { 0, 4, {} } });   // a chord, but no note

    const auto image = paintIntoImage (bar.miniMap);
    // This is the line colour expected on the bottom pixel row under a block whose row holds
    // notes. The default Intro has notes, but the Air chord has none.
    const auto lineColour = themeColour (state, 8);
    const auto bottom = bar.miniMap.getHeight() - 1;
    const auto& outlines = bar.miniMap.getOutlines();

    EXPECT_EQ (image.getPixelAt ((int) outlines[0].outline.getBounds().getCentreX(), bottom), lineColour);
    EXPECT_NE (image.getPixelAt ((int) outlines[1].outline.getBounds().getCentreX(), bottom), lineColour);
}

TEST_F (ChordBarTest, DragWritesTheChordProgressionAndHandsItToTheSystem)
{
    bar.dragButton.onClick();

    // The fixture's services record each drag with its view and its files.
    ASSERT_EQ (services.drags.size(), 1u);
    EXPECT_EQ (services.drags[0].view, &bar);
    ASSERT_EQ (services.drags[0].files.size(), 1);

    const juce::File file (services.drags[0].files[0]);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.getFileName().startsWith ("Default Chord Progression - "));
    EXPECT_TRUE (file.hasFileExtension ("mid"));
}
