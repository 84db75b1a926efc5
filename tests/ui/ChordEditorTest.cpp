/*
 * Tests the chord window's editor: one key row per note, the chord cells laid over them, and the
 * edits made by key clicks, modifier clicks, double clicks, cell menus and ChordEdits calls.
 * Helpers find a cell by its chord index and click a key at the middle of a bar, calling mouse
 * handlers directly. Each edit is checked with expectEveryInstancePlays, so a change made in the
 * first instance must reach the second instance's row too. Chords are written as start bar, length
 * in bars and MIDI notes.
 */
#include "ChordsFixture.h"

#include <ui/chords/ChordEdits.h>
#include <ui/chords/MidiWindow.h>

namespace
{
    // Triads as MIDI notes, listed as root, third and fifth. A major third lies 4 semitones above
    // the root (60 to 64) and a minor third 3 (65 to 68), and the third decides a chord's quality
    // in the cases below.
    const std::vector<int> cMajor { 60, 64, 67 };
    const std::vector<int> dMajor { 62, 66, 69 };
    const std::vector<int> eMajor { 64, 68, 71 };
    const std::vector<int> fMinor { 65, 68, 72 };
    const std::vector<int> aMinor { 69, 72, 76 };
    const std::vector<int> gMajor { 67, 71, 74 };
}

/** The chord window of the first instance, laid out at 1000 x 240 pixels, showing the Intro row
    (the first block of the default arrangement, 8 bars). */
class ChordEditorTest : public ChordsTest
{
protected:
    ChordEditorTest()
    {
        window.setLookAndFeel (&lookAndFeel);
        window.setSize (1000, 240);
    }

    ~ChordEditorTest() override
    {
        window.setLookAndFeel (nullptr);
    }

    // Finds the cell showing a chord by its index in the row. It returns null when there is none,
    // as for a chord that starts past the part's end.
    Components::MidiChordComponent* cell (int chordIndex) const
    {
        for (const auto& c : window.getCells())
            if (c->chord.chordIndex == chordIndex)
                return c.get();

        return nullptr;
    }

    /** A click on a key row at the middle of a bar. */
    void clickKey (int note, int bar, int mods = 0)
    {
        auto* key = window.getKey (note);
        ASSERT_NE (key, nullptr);
        // Takes the middle of the bar along the key's grid. The hit test is asserted first, so a
        // click that the key would refuse fails here instead of passing as a no-op.
        const auto x = key->getGridStart() + (float) (ChordGrid::getBarWidth (key->getWidth()) * (bar + 0.5));
        ASSERT_TRUE (key->hitTest ((int) x, 1));
        key->mouseDown (mouseAt (*key, { x, 1.0f }, withButton (mods)));
    }

    void clickCell (int chordIndex, int mods, int button = juce::ModifierKeys::leftButtonModifier)
    {
        auto* c = cell (chordIndex);
        ASSERT_NE (c, nullptr);
        // Cells are hit two pixels in from their top left, with the given keys and mouse button.
        c->mouseDown (mouseAt (*c, { 2.0f, 2.0f }, withButton (mods, button)));
    }

    void doubleClickCell (int chordIndex, int mods = 0)
    {
        auto* c = cell (chordIndex);
        ASSERT_NE (c, nullptr);
        // The click count of 2 makes this a double click.
        c->mouseDoubleClick (mouseAt (*c, { 2.0f, 2.0f }, withButton (mods), 2));
    }

    Components::MidiWindow window { state, &dawInfo };
};

//==============================================================================
TEST_F (ChordEditorTest, KeyRowsAndCellsFollowWidthAndScale)
{
    for (const auto scale : { 0.75f, 1.0f, 1.5f })
    {
        for (const auto width : { 650, 1000, 1720 })
        {
            SCOPED_TRACE ("scale " + juce::String (scale) + ", width " + juce::String (width));
            state.setUiScale (scale);
            // Heights of 186, 186 and 185 (180 plus width % 7) are not multiples of 12. The twelve
            // rows must share the rounding and still end exactly at the bottom.
            const auto height = 180 + width % 7;
            window.setSize (width, height);
            window.resized();

            // Rows from note 71 at the top down to 60, tiling the height; each spans the full width.
            int top = 0;

            for (int note = 71; note >= 60; --note)
            {
                const auto bounds = window.getKey (note)->getBounds();
                EXPECT_EQ (bounds.getY(), top);
                EXPECT_EQ (bounds.getX(), 0);
                EXPECT_EQ (bounds.getWidth(), width);
                top = bounds.getBottom();
            }

            EXPECT_EQ (top, height);

            // Default Intro: G C D G, one bar each. The second chord (C) sits in the bottom row.
            const auto barWidth = width / 32.5;
            const auto x0 = 25.0f * scale;
            const auto lead = height / 24.0;
            auto* second = cell (1);
            ASSERT_NE (second, nullptr);
            EXPECT_EQ (second->getX(), (int) (1 * barWidth + x0 - lead));
            EXPECT_EQ (second->getWidth(), (int) std::round (barWidth + lead));
            EXPECT_EQ (second->getY(), window.getKey (60)->getY());
            EXPECT_EQ (second->getHeight(), window.getKey (60)->getHeight());
            EXPECT_EQ (cell (0)->getY(), window.getKey (67)->getY());

            // A key takes clicks from bar 0 to the end of the 8-bar part only.
            auto* key = window.getKey (64);
            // At width 1000 and scale 1 the part spans x from 25 to 271, so 270 hits and 271
            // misses.
            const auto partEnd = (int) (x0 + barWidth * 8);
            EXPECT_FALSE (key->hitTest ((int) x0 - 1, 2));
            EXPECT_TRUE (key->hitTest ((int) std::ceil (x0), 2));
            EXPECT_TRUE (key->hitTest (partEnd - 1, 2));
            EXPECT_FALSE (key->hitTest (partEnd, 2));
        }
    }
}

TEST_F (ChordEditorTest, KeyClicksSplitExtendAndReplaceChords)
{
    struct Case
    {
        const char* name;
        std::vector<Chord> before;
        int note, bar;
        std::vector<Chord> after;
    };

    // A click inside a chord splits it there, and the new chord takes the rest. Past the last
    // chord, or between chords, the chord before is stretched up to the clicked bar and the new
    // one lasts one bar. The new chord is built on the clicked note and is minor only when the
    // chord it lands on is minor.
    const Case cases[] {
        { "inside a chord: splits it", { { 0, 4, cMajor } }, 62, 2, { { 0, 2, cMajor }, { 2, 2, dMajor } } },
        { "past the last chord: extends it", { { 0, 1, cMajor } }, 64, 3, { { 0, 3, cMajor }, { 3, 1, eMajor } } },
        { "on a minor chord: stays minor", { { 0, 2, aMinor } }, 65, 0, { { 0, 2, fMinor } } },
        { "on a chord of neither quality: major", { { 0, 2, { 60, 65 } } }, 62, 0, { { 0, 2, dMajor } } },
        { "on an empty row", {}, 60, 0, { { 0, 1, cMajor } } },
        { "between chords", { { 0, 1, cMajor }, { 4, 1, gMajor } }, 62, 2,
          { { 0, 2, cMajor }, { 2, 1, dMajor }, { 4, 1, gMajor } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setRow (BlockType::Intro, c.before);
        clickKey (c.note, c.bar);
        expectEveryInstancePlays (BlockType::Intro, c.after);
        // No cell may be left over from the row before the click.
        EXPECT_EQ (window.getCells().size(), c.after.size());
    }
}

TEST_F (ChordEditorTest, KeyClicksAreIgnoredWhileAMenuIsOpenAndPastThePartsEnd)
{
    const std::vector<Chord> row { { 0, 1, cMajor } };
    setRow (BlockType::Intro, row);

    // While a menu is open, key clicks change nothing.
    state.setMenuOpen (true);
    clickKey (62, 2);
    state.setMenuOpen (false);
    expectEveryInstancePlays (BlockType::Intro, row);

    // The part gets shorter: only "Arrangement" is fired, and the keys follow it.
    setPartLength (BlockType::Intro, Length::Four);
    auto* key = window.getKey (62);
    // The keys take their part length from the arrangement, 4 bars, and the part's end itself is
    // no longer hit.
    EXPECT_EQ (key->getPartBars(), 4);
    EXPECT_FALSE (key->hitTest (key->getPartEnd(), 1));

    // Even a click that reaches the edit is refused beyond the part.
    EXPECT_FALSE (ChordEdits::placeChord (state, &dawInfo, BlockType::Intro, 62, 4));
    expectEveryInstancePlays (BlockType::Intro, row);
}

TEST_F (ChordEditorTest, ModifierClicksAndDoubleClicksEditTheChord)
{
    using Mods = juce::ModifierKeys;

    struct Case
    {
        const char* name;
        std::vector<Chord> before;
        int chordIndex;
        int mods;
        bool doubleClick;
        std::vector<Chord> after;
    };

    // ctrl and shift move the boundary with the next chord by one bar, and shift on the last chord
    // shortens the pattern. alt swaps the third between 4 and 3 semitones, or drops both thirds
    // when a chord has both. A double click removes the chord and gives its bars to the next chord
    // if it is the first, otherwise to the one before. Nothing changes at the part's end, on a
    // one-bar chord or on a lone chord.
    const Case cases[] {
        { "ctrl: one bar longer, taken from the next chord", { { 0, 1, cMajor }, { 1, 3, gMajor } }, 0, Mods::ctrlModifier, false,
          { { 0, 2, cMajor }, { 2, 2, gMajor } } },
        { "ctrl: the next chord goes when nothing of it remains", { { 0, 1, cMajor }, { 1, 1, gMajor }, { 2, 1, dMajor } }, 0,
          Mods::ctrlModifier, false, { { 0, 2, cMajor }, { 2, 1, dMajor } } },
        { "ctrl at the part's end: nothing", { { 0, 4, cMajor }, { 4, 4, gMajor } }, 1, Mods::ctrlModifier, false,
          { { 0, 4, cMajor }, { 4, 4, gMajor } } },
        { "shift: one bar shorter, the next chord grows back", { { 0, 3, cMajor }, { 3, 1, gMajor } }, 0, Mods::shiftModifier, false,
          { { 0, 2, cMajor }, { 2, 2, gMajor } } },
        { "shift on the last chord: the pattern shrinks", { { 0, 3, cMajor } }, 0, Mods::shiftModifier, false, { { 0, 2, cMajor } } },
        { "shift on a one-bar chord: nothing", { { 0, 1, cMajor } }, 0, Mods::shiftModifier, false, { { 0, 1, cMajor } } },
        { "alt: major becomes minor", { { 0, 1, cMajor } }, 0, Mods::altModifier, false, { { 0, 1, { 60, 63, 67 } } } },
        { "alt: minor becomes major", { { 0, 1, aMinor } }, 0, Mods::altModifier, false, { { 0, 1, { 69, 73, 76 } } } },
        { "alt: neither loses both thirds", { { 0, 1, { 60, 62, 63, 64, 67 } } }, 0, Mods::altModifier, false,
          { { 0, 1, { 60, 62, 67 } } } },
        { "no modifier: nothing", { { 0, 1, cMajor } }, 0, 0, false, { { 0, 1, cMajor } } },
        { "double click on the first chord: the next takes its time", { { 0, 2, cMajor }, { 2, 2, gMajor } }, 0, 0, true,
          { { 0, 4, gMajor } } },
        { "double click on a later chord: the previous takes its time", { { 0, 1, cMajor }, { 1, 2, gMajor }, { 3, 1, dMajor } }, 1, 0, true,
          { { 0, 3, cMajor }, { 3, 1, dMajor } } },
        { "double click on the only chord: nothing", { { 0, 2, cMajor } }, 0, 0, true, { { 0, 2, cMajor } } },
        { "shift double click: nothing", { { 0, 1, cMajor }, { 1, 1, gMajor } }, 1, Mods::shiftModifier, true,
          { { 0, 1, cMajor }, { 1, 1, gMajor } } },
    };

    // The part is eight bars, so in the part's-end case the two four-bar chords fill it and chord
    // 1 cannot grow.
    setPartLength (BlockType::Intro, Length::Eight);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setRow (BlockType::Intro, c.before);

        if (c.doubleClick)
            doubleClickCell (c.chordIndex, c.mods);
        else
            clickCell (c.chordIndex, c.mods);

        expectEveryInstancePlays (BlockType::Intro, c.after);
    }
}

TEST_F (ChordEditorTest, AChordOf32BarsGetsNoLonger)
{
    // The chord fills the whole 32-bar part, so ctrl finds no bar to add.
    state.global->arrangement.setLength (BlockType::Intro, Length::Thirtytwo);
    const std::vector<Chord> row { { 0, 32, cMajor } };
    setRow (BlockType::Intro, row);
    clickCell (0, juce::ModifierKeys::ctrlModifier);
    expectEveryInstancePlays (BlockType::Intro, row);
}

TEST_F (ChordEditorTest, CellMenuOffersWhatTheChordAllows)
{
    // A menu item as compared here: its text, the hint shown as its shortcut text, and whether it
    // is enabled.
    struct Item
    {
        juce::String text;
        juce::String hint;
        bool enabled;

        bool operator== (const Item& other) const
        {
            return text == other.text && hint == other.hint && enabled == other.enabled;
        }
    };

    const auto itemsOf = [] (const juce::PopupMenu& menu)
    {
        std::vector<Item> items;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator)
                items.push_back ({ it.getItem().text, it.getItem().shortcutKeyDescription, it.getItem().isEnabled });

        return items;
    };

    // A lone one-bar chord cannot be made shorter or deleted, and a major chord offers only Make
    // Minor.
    setRow (BlockType::Intro, { { 0, 1, cMajor } });
    EXPECT_EQ (itemsOf (cell (0)->buildMenu()), (std::vector<Item> {
        { "Make Minor", "Alt Click", true }, { "Make Shorter", "Shift Click", false },
        { "Make Longer", "Ctrl Click", true }, { "Delete", "Double Click", false }, { "Cancel", "", true } }));

    // {60, 65} has no third, so both qualities are offered. At two bars with a chord after it,
    // Shorter and Delete become available.
    setRow (BlockType::Intro, { { 0, 2, { 60, 65 } }, { 2, 1, aMinor } });
    EXPECT_EQ (itemsOf (cell (0)->buildMenu()), (std::vector<Item> {
        { "Make Major", "Alt Click", true }, { "Make Minor", "Alt Click", true }, { "Make Shorter", "Shift Click", true },
        { "Make Longer", "Ctrl Click", true }, { "Delete", "Double Click", true }, { "Cancel", "", true } }));

    // For the minor chord the first item is Make Major.
    EXPECT_EQ (itemsOf (cell (1)->buildMenu()).front().text, "Make Major");
}

TEST_F (ChordEditorTest, CellMenuActionsEditAndRecheckTheirChord)
{
    // Runs the item with the given text directly, and FAIL ends the test when there is none.
    const auto run = [] (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == text)
                return it.getItem().action();

        FAIL() << "no item " << text;
    };

    setRow (BlockType::Intro, { { 0, 2, cMajor }, { 2, 2, gMajor } });

    run (cell (0)->buildMenu(), "Make Minor");
    expectEveryInstancePlays (BlockType::Intro, { { 0, 2, { 60, 63, 67 } }, { 2, 2, gMajor } });

    // Make Longer takes a bar from the G chord: 2 + 1 = 3 and 2 - 1 = 1.
    run (cell (0)->buildMenu(), "Make Longer");
    expectEveryInstancePlays (BlockType::Intro, { { 0, 3, { 60, 63, 67 } }, { 3, 1, gMajor } });

    run (cell (0)->buildMenu(), "Make Shorter");
    expectEveryInstancePlays (BlockType::Intro, { { 0, 2, { 60, 63, 67 } }, { 2, 2, gMajor } });

    // A menu built for the second chord; the row loses that chord before the item is chosen.
    const auto stale = cell (1)->buildMenu();
    run (cell (0)->buildMenu(), "Cancel");
    // Deleting the later chord gives its two bars to the chord before, which now spans bars 0 to
    // 4.
    run (cell (1)->buildMenu(), "Delete");
    expectEveryInstancePlays (BlockType::Intro, { { 0, 4, { 60, 63, 67 } } });

    // Both items of the stale menu must leave the row as it is.
    run (stale, "Make Minor");
    run (stale, "Delete");
    expectEveryInstancePlays (BlockType::Intro, { { 0, 4, { 60, 63, 67 } } });
}

TEST_F (ChordEditorTest, OpeningTheCellMenuFlagsTheInstanceUntilItCloses)
{
    // The window is put on the desktop so that the right click can show the cell menu.
    window.addToDesktop (0);
    window.setVisible (true);

    clickCell (0, 0, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (state.isMenuOpen());

    juce::PopupMenu::dismissAllActiveMenus();
    zelvano::test::dispatchPendingMessages();
    EXPECT_FALSE (state.isMenuOpen());
    // Closing without a choice leaves the row equal to the other instance's untouched copy.
    expectEveryInstancePlays (BlockType::Intro, rowOf (other, BlockType::Intro));
}

TEST_F (ChordEditorTest, NotesStayInsideTheMidiRange)
{
    // A root of 124 made major would need note 128.
    setRow (BlockType::Intro, { { 0, 1, { 124, 127 } } });
    clickCell (0, juce::ModifierKeys::altModifier);
    // The minor third 127 is removed, and no major third can replace it, so only the root remains.
    expectEveryInstancePlays (BlockType::Intro, { { 0, 1, { 124 } } });

    // Quality 1 puts back the minor third 127, which fits the range.
    EXPECT_TRUE (ChordEdits::setQuality (state, &dawInfo, BlockType::Intro, 0, 1));
    expectEveryInstancePlays (BlockType::Intro, { { 0, 1, { 124, 127 } } });

    // A chord placed on 125 keeps only its root, because any third and the fifth would pass 127.
    EXPECT_TRUE (ChordEdits::placeChord (state, &dawInfo, BlockType::Intro, 125, 0));
    expectEveryInstancePlays (BlockType::Intro, { { 0, 1, { 125 } } });
}

TEST_F (ChordEditorTest, RestoredExtremeLengthsPaintAndEditPromptly)
{
    // A restored track is only known to hold finite, positive times.
    for (const auto length : { 1.0e-9, 1.0e300 })
    {
        SCOPED_TRACE (length);
        // The second chord starts where the first ends, at 1e-9 or 1e300 bars, while the play
        // positions lie far from either.
        setRow (BlockType::Intro, { { 0, length, cMajor }, { length, length, gMajor } });
        dawInfo.position.store (1.0);
        dawInfo.blockPosition.store (1.0e12);

        // At 1e-9 both chords start inside the part and get cells. At 1e300 the second starts past
        // the part's end and gets none.
        ASSERT_EQ (window.getCells().size(), length < 1.0 ? 2u : 1u);
        EXPECT_GE (cell (0)->getWidth(), 0);
        EXPECT_LE (cell (0)->getRight(), window.getWidth());
        paintIntoImage (window);

        // Lengthening, shortening and the sounding check must all finish and still leave the
        // window paintable at these extremes.
        clickCell (0, juce::ModifierKeys::ctrlModifier);
        clickCell (0, juce::ModifierKeys::shiftModifier);
        ChordEdits::requestNotesOffIfSounding (state.getMidiTrack().rows[BlockType::Intro],
                                               *state.getMidiTrack().rows[BlockType::Intro].chords[0], dawInfo);
        paintIntoImage (window);
    }
}

TEST_F (ChordEditorTest, EditsOfTheSoundingChordAskThisInstanceForAllNotesOff)
{
    struct Case
    {
        const char* name;
        int mods;
        bool expectRequest;
    };

    const Case cases[] {
        { "shorter", juce::ModifierKeys::shiftModifier, true },
        { "quality", juce::ModifierKeys::altModifier, true },
        { "longer", juce::ModifierKeys::ctrlModifier, false },
    };

    // The Intro is the first block (bars 0 .. 8): position 9.5 lies in the Verse after it. At 4.5
    // in the Intro the pattern of 3 bars is on its second pass, at 1.5: inside the second chord.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setRow (BlockType::Intro, { { 0, 1, cMajor }, { 1, 2, gMajor } });

        dawInfo.position.store (9.5);
        dawInfo.blockPosition.store (1.5);
        clickCell (1, c.mods);
        EXPECT_FALSE (dawInfo.allNotesOff.load()) << "not playing";

        setRow (BlockType::Intro, { { 0, 1, cMajor }, { 1, 2, gMajor } });
        dawInfo.position.store (4.5);
        dawInfo.blockPosition.store (4.5);
        clickCell (1, c.mods);
        // exchange clears the flag so that each case starts unrequested. Lengthening the sounding
        // chord asks for nothing, and the other instance is never asked.
        EXPECT_EQ (dawInfo.allNotesOff.exchange (false), c.expectRequest);
        EXPECT_FALSE (otherDawInfo.allNotesOff.load());
    }

    // A chord that does not sound at the position asks for nothing.
    setRow (BlockType::Intro, { { 0, 2, cMajor }, { 2, 2, gMajor } });
    // At 0.5 the first chord, bars 0 to 2, is the one sounding, not chord 1.
    dawInfo.blockPosition.store (0.5);
    clickCell (1, juce::ModifierKeys::shiftModifier);
    EXPECT_FALSE (dawInfo.allNotesOff.load());
}

TEST_F (ChordEditorTest, ShowsTheRowChosenAndFollowsArrangementChanges)
{
    // The default Air row is empty: no cells, no end line, no play line.
    state.global->chordRowShown.store (BlockType::Air);
    // rebuildCells makes the window read the new chordRowShown.
    window.rebuildCells();
    EXPECT_EQ (window.getRow(), BlockType::Air);
    EXPECT_TRUE (window.getCells().empty());
    dawInfo.position.store (0.5);
    EXPECT_FALSE (window.getPlayLineX().has_value());

    // Chords that start past a shortened part's end keep their place in the track but get no cell;
    // one that reaches past the end is drawn up to it.
    state.global->chordRowShown.store (BlockType::Intro);
    setRow (BlockType::Intro, { { 0, 3, cMajor }, { 3, 3, gMajor }, { 6, 2, dMajor } });
    EXPECT_EQ (window.getCells().size(), 3u);

    // The part shrinks to 4 bars: the chord at bar 6 loses its cell and the one at bar 3 is cut to
    // 1 bar, while the track keeps all three chords.
    setPartLength (BlockType::Intro, Length::Four);
    ASSERT_EQ (window.getCells().size(), 2u);
    EXPECT_EQ (cell (1)->chord.lengthBars, 1);
    EXPECT_EQ (rowOf (state, BlockType::Intro).size(), 3u);

    // Playing inside the Intro: the line stands at the position within the row's pattern.
    dawInfo.position.store (1.25);
    dawInfo.blockPosition.store (1.25);
    const auto x = window.getPlayLineX();
    ASSERT_TRUE (x.has_value());
    // 25 + 1000 / 32.5 * 1.25 - 1.5 ≈ 61.96: the bar position in pixels from the grid start, moved
    // 1.5 pixels to the left.
    EXPECT_NEAR (*x, 25.0f + 1000.0 / 32.5 * 1.25 - 1.5, 1.0e-3);

    const auto image = paintIntoImage (window);
    // The pixel one right of the line's start and three down from the top must show the colour
    // given here.
    EXPECT_EQ (image.getPixelAt ((int) *x + 1, 3), juce::Colour (0xffff0000));
}
