/*
 * Tests the home bar's library controls: listing and searching stored arrangements, marking and
 * guarding unsaved edits, stepping, the genre and guide-track menus, and the library menu's Save,
 * Save As, Rename, New and Delete commands. The fixture fills the global storage with five keys,
 * loads "Bbb", and places the bar and a ConfirmationWindow overlay in one owner component. It also
 * counts every arrangement event. The helpers drive the bar as a user would: choose runs a
 * library-menu item by its text, answer types into the overlay and confirms, and namesOnDisk reads
 * the library back through a fresh StorageFile.
 */
#include "UiFixture.h"

#include <engine/EventIds.h>
#include <model/DefaultArrangements.h>
#include <ui/library/HomeBar.h>
#include <ui/toolkit/ConfirmationWindow.h>

namespace
{
    /** A key of an arrangement of the given number of four-bar Verse blocks. */
    juce::String makeKey (const juce::String& name, int blocks, int genre = Genre::PopRockDisco)
    {
        // The block count is the only thing besides the name that differs between keys, and it
        // sets each entry's place in the length order.
        const Arrangement arrangement (name, genre, std::vector<int> ((size_t) blocks, BlockType::Verse),
                                       std::vector<int> (BlockType::count, Length::Four));
        return arrangement.encodeShareKey (Arrangement::ownComment);
    }

    juce::StringArray namesOf (const std::vector<ShareKey>& entries)
    {
        juce::StringArray names;

        for (const auto& entry : entries)
            names.add (entry.getName());

        return names;
    }

    /** The names stored in the library file, as a new process would read them. */
    juce::StringArray namesOnDisk (Global::State& live)
    {
        // Saves first so the fresh file reads exactly what the live storage holds.
        live.storage.save();
        Cache::StorageFile file;
        file.load();

        juce::StringArray names;

        for (const auto& text : file.getKeys())
            names.add (ShareKey (text).getName());

        // A case-sensitive sort gives code-point order, so "10 x" comes before "Aaa", and "Zed"
        // comes before "abc".
        names.sort (false);
        return names;
    }
}

/** The library bar of one instance with the window's overlay, at scale 1 (1150 x 40 pixels), on a
    library of five known arrangements. */
class LibraryBarTest : public UiTest
{
protected:
    LibraryBarTest()
    {
        // With block counts 4, 2, 8, 1 and 3, the length order is abc, Aaa, 10 x, Bbb, Zed, which
        // puts "Bbb" at index 3.
        setLibrary ({ makeKey ("Bbb", 4), makeKey ("Aaa", 2), makeKey ("Zed", 8), makeKey ("abc", 1), makeKey ("10 x", 3) });
        load ("Bbb");

        owner.setSize (1150, 400);
        owner.addAndMakeVisible (bar);
        owner.addChildComponent (overlay);
        overlay.setBounds (owner.getLocalBounds());
        bar.setLookAndFeel (&lookAndFeel);
        bar.setBounds (0, 0, 1150, 40);
        // The counter subscription keeps fired in step with every arrangement event, including the
        // ones the helpers fire themselves.
        Events::subscribe (state.global->events, EventIds::arrangement, counter, [this] { ++fired; });
    }

    ~LibraryBarTest() override
    {
        // Detaches the fixture's look and feel from the bar before teardown goes on.
        bar.setLookAndFeel (nullptr);
    }

    void setLibrary (const juce::StringArray& keys)
    {
        auto& storage = state.global->storage;

        // Removes every stored key first so the library holds only the given ones;
        // reloadStoredArrangements then rebuilds the list the bar reads.
        for (const auto& text : storage.getKeys())
            storage.removeKey (text);

        storage.addKeys (keys);
        state.global->reloadStoredArrangements();
    }

    void load (const juce::String& name)
    {
        // Loads every entry with a matching name, so with duplicates the last match wins. Firing
        // the event afterwards lets the bar refresh as it would after a change made in another
        // window.
        for (const auto& entry : state.global->storedArrangements)
            if (entry.getName() == name)
                state.loadStoredArrangement (entry);

        Events::fire (state.global->events, EventIds::arrangement);
    }

    void edit()
    {
        // Inserts a Chorus block at position 0, marks the arrangement modified and announces it,
        // which is the state the unsaved-change guards react to.
        state.insertBlock (BlockType::Chorus, 0);
        state.global->arrangement.setModified (true);
        Events::fire (state.global->events, EventIds::arrangement);
    }

    juce::String current() const    { return state.global->arrangement.getName(); }
    juce::StringArray listed() const    { return namesOf (bar.getEntries()); }

    int indexOf (const juce::String& name) const    { return listed().indexOf (name); }

    /** Runs the library menu's item with that text. */
    void choose (const juce::String& itemText)
    {
        // Rebuilds the menu on each call, so the enabled flags match the current state. A failed
        // ASSERT here leaves only this helper, not the test.
        auto menu = bar.buildLibraryMenu();

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            if (it.getItem().text == itemText)
            {
                ASSERT_TRUE (it.getItem().isEnabled);
                it.getItem().action();
                return;
            }
        }

        FAIL() << "no item " << itemText;
    }

    void answer (const juce::String& text)
    {
        // The overlay must already be showing a question. The text is set without a change
        // notification, then confirmed.
        ASSERT_TRUE (overlay.isVisible());
        overlay.getInputField().setText (text, false);
        overlay.confirm();
    }

    juce::Component owner;
    // The overlay is declared before the bar because members are built in declaration order and
    // the bar is given the overlay's address.
    Components::ConfirmationWindow overlay { &state };
    DawInfo dawInfo;
    Components::HomeBar bar { &state, &overlay, &dawInfo };
    Events::Subscriber counter;
    int fired = 0;
};

//==============================================================================
TEST_F (LibraryBarTest, ListsByLengthSelectsTheCurrentNameAndSearchesAsTheUserTypes)
{
    EXPECT_EQ (listed(), juce::StringArray ({ "abc", "Aaa", "10 x", "Bbb", "Zed" }));
    // Index 3 is "Bbb" in the length order, and the label shows the same name.
    EXPECT_EQ (bar.libraryBox.selectedIndex, 3);
    EXPECT_EQ (bar.libraryBox.getLabel().getText(), "Bbb");

    // One letter: by the position of its first occurrence, names without it last.
    bar.libraryBox.onTextChanged ("a");
    const auto byA = listed();
    // Both names contain "a" near the start, so the test accepts either order for them. The three
    // names without "a" are sorted before comparing because their order is not checked.
    EXPECT_TRUE (byA[0] == "abc" || byA[0] == "Aaa");
    EXPECT_TRUE (byA[1] == "abc" || byA[1] == "Aaa");
    auto withoutA = juce::StringArray (byA.begin() + 2, byA.size() - 2);
    withoutA.sort (false);
    EXPECT_EQ (withoutA, juce::StringArray ({ "10 x", "Bbb", "Zed" }));

    bar.libraryBox.onTextChanged ("ze");
    EXPECT_EQ (listed()[0], "Zed");

    // Cleared: code-point order; a long search text is cut, not refused.
    bar.libraryBox.onTextChanged ({});
    // Code-point order, the same order namesOnDisk produces.
    EXPECT_EQ (listed(), juce::StringArray ({ "10 x", "Aaa", "Bbb", "Zed", "abc" }));
    // 10,000 characters of search text still leave all five entries listed.
    bar.libraryBox.onTextChanged (juce::String::repeatedString ("ab", 5000));
    EXPECT_EQ (listed().size(), 5);

    // Closing the list restores the length order and selects nothing new.
    bar.libraryBox.onMenuClose();
    EXPECT_EQ (listed(), juce::StringArray ({ "abc", "Aaa", "10 x", "Bbb", "Zed" }));
    EXPECT_EQ (current(), "Bbb");
}

TEST_F (LibraryBarTest, RefreshNeverLoadsAndLeavesAnUnknownNameUnselected)
{
    // An out-of-range index set beforehand must end up as -1, because the refresh finds no entry
    // named "Elsewhere".
    bar.libraryBox.selectedIndex = 40;
    ASSERT_EQ (state.global->setShareKey (makeKey ("Elsewhere", 5)), 0);
    Events::fire (state.global->events, EventIds::arrangement);

    EXPECT_EQ (current(), "Elsewhere");
    EXPECT_EQ (bar.libraryBox.selectedIndex, -1);
    EXPECT_EQ (bar.libraryBox.getLabel().getText(), "Elsewhere");
    EXPECT_EQ (fired, 1);
}

TEST_F (LibraryBarTest, UnsavedChangesAreMarkedAndGuardedByAQuestion)
{
    // Two paints, before and after the edit, are compared pixel by pixel inside the library box
    // only.
    const auto clean = paintIntoImage (bar);
    edit();
    const auto marked = paintIntoImage (bar);

    EXPECT_EQ (bar.libraryBox.selectedIndex, -1);
    EXPECT_EQ (bar.libraryBox.getLabel().getText(), "Bbb");

    // The mark: theme colour 0 somewhere in the library box that was not there before.
    const auto box = bar.libraryBox.getBounds();
    auto changed = false;

    for (int x = box.getX(); x < box.getRight(); ++x)
        for (int y = box.getY(); y < box.getBottom(); ++y)
            changed = changed || marked.getPixelAt (x, y) != clean.getPixelAt (x, y);

    EXPECT_TRUE (changed);

    // Cancel keeps the edit; Confirm loads the entry chosen at the time of the question.
    bar.libraryBox.setSelectedIndex (indexOf ("Zed"), true);
    EXPECT_EQ (overlay.getMessageField().getText(), "Unsaved Changes Will Be Lost");
    EXPECT_FALSE (overlay.getInputField().isVisible());
    overlay.cancel();
    EXPECT_EQ (current(), "Bbb");
    EXPECT_TRUE (state.global->arrangement.isModified());

    bar.libraryBox.setSelectedIndex (indexOf ("Zed"), true);
    // A refresh between the question and the answer must not change which entry the confirm loads.
    bar.refresh();
    overlay.confirm();
    EXPECT_EQ (current(), "Zed");
    EXPECT_FALSE (state.global->arrangement.isModified());
    EXPECT_EQ (bar.libraryBox.selectedIndex, indexOf ("Zed"));
}

TEST_F (LibraryBarTest, StepsWrapAroundAndAConfirmedStepLoadsWithoutAskingAgain)
{
    struct Case { juce::String from; bool plus; juce::String to; };
    // "Zed" is last and "abc" first, so these steps wrap around. From "Aaa" at index 1, plus gives
    // index 2 ("10 x") and minus gives index 0 ("abc").
    const Case cases[] {
        { "Zed", true, "abc" },  { "abc", false, "Zed" },
        { "Aaa", true, "10 x" }, { "Aaa", false, "abc" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.from + (c.plus ? " plus" : " minus"));
        load (c.from);
        (c.plus ? bar.libraryBox.getNextButton() : bar.libraryBox.getPreviousButton()).onClick();
        EXPECT_EQ (current(), c.to);
        EXPECT_FALSE (overlay.isVisible());
    }

    // With no row selected, minus gives the last entry and plus the first.
    state.global->arrangement.setModified (false);
    choose ("New Default");
    ASSERT_EQ (bar.libraryBox.selectedIndex, -1);
    bar.libraryBox.getPreviousButton().onClick();
    EXPECT_EQ (current(), "Zed");

    // With an edit pending, plus asks first. Confirming then loads the first entry directly, with
    // no second question.
    edit();
    bar.libraryBox.getNextButton().onClick();
    EXPECT_EQ (overlay.getMessageField().getText(), "Unsaved Changes Will Be Lost");
    overlay.confirm();
    EXPECT_EQ (current(), "abc");
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (state.global->arrangement.isModified());
}

TEST_F (LibraryBarTest, AnEntryThatDoesNotApplyKeepsTheEditAndItsMark)
{
    edit();
    // The share key encoded before the attempt must come back unchanged, which shows the
    // undecodable entry applied nothing.
    const auto before = state.global->arrangement.encodeShareKey (Arrangement::ownComment);

    ShareKey broken (makeKey ("Broken", 2));
    broken.status = ShareKey::undecodable;
    state.loadStoredArrangement (broken);

    EXPECT_TRUE (state.global->arrangement.isModified());
    EXPECT_EQ (state.global->arrangement.encodeShareKey (Arrangement::ownComment), before);
}

TEST_F (LibraryBarTest, GenreChangeMarksOnlyARealChange)
{
    const auto firedBefore = fired;
    // Re-selecting the current genre fires one event but does not mark the arrangement modified. A
    // different genre marks it modified and clears the selection.
    bar.genreBox.setSelectedIndex (Genre::PopRockDisco, true);
    EXPECT_FALSE (state.global->arrangement.isModified());
    EXPECT_EQ (fired, firedBefore + 1);

    bar.genreBox.setSelectedIndex (Genre::JazzBlues, true);
    EXPECT_TRUE (state.global->arrangement.isModified());
    EXPECT_EQ (state.global->getGenre(), Genre::JazzBlues);
    EXPECT_EQ (bar.libraryBox.selectedIndex, -1);
}

TEST_F (LibraryBarTest, GuideTrackMenuChoosesTheFormThatTheButtonDrags)
{
    struct Case { juce::String label, form, extension; };
    // Each menu label maps to a guide form in the settings and to the extension of the file the
    // button drags.
    const Case cases[] { { "Audio Full", "wav1", ".wav" }, { "Midi Outline", "midi2", ".mid" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto menu = bar.buildGuideTrackMenu();

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == c.label)
                it.getItem().action();

        // Rebuilding the menu must tick only the chosen label. Then one button click must add
        // exactly one drag from this bar.
        EXPECT_EQ (state.global->settings.getGuide(), c.form);

        auto ticked = bar.buildGuideTrackMenu();

        for (juce::PopupMenu::MenuItemIterator it (ticked); it.next();)
            EXPECT_EQ (it.getItem().isTicked, it.getItem().text == c.label);

        const auto drags = services.drags.size();
        bar.guideTrackButton.onClick();
        ASSERT_EQ (services.drags.size(), drags + 1);
        EXPECT_EQ (services.drags.back().view, &bar);
        EXPECT_TRUE (services.drags.back().files[0].endsWith (c.extension));
    }
}

//==============================================================================
TEST_F (LibraryBarTest, LibraryMenuOffersSaveOnlyForUnsavedChanges)
{
    // Checks the full list of item texts, separators excluded, on every call, and returns whether
    // Save is enabled.
    const auto saveEnabled = [this]
    {
        auto menu = bar.buildLibraryMenu();
        juce::StringArray texts;
        auto enabled = false;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            if (! it.getItem().isSeparator)
                texts.add (it.getItem().text);

            if (it.getItem().text == "Save")
                enabled = it.getItem().isEnabled;
        }

        EXPECT_EQ (texts, juce::StringArray ({ "Save", "Save As...", "Rename", "New Empty", "New Default", "Delete" }));
        return enabled;
    };

    EXPECT_FALSE (saveEnabled());
    edit();
    EXPECT_TRUE (saveEnabled());
}

TEST_F (LibraryBarTest, SaveOverwritesExactlyTheCurrentName)
{
    // "X (1)" is already taken, so a numbered copy would show up on disk as a fourth name.
    setLibrary ({ makeKey ("X", 2), makeKey ("X (1)", 3), makeKey ("Other", 1) });
    load ("X");
    edit();

    choose ("Save");
    EXPECT_EQ (overlay.getMessageField().getText(), "Overwrite X?");
    overlay.confirm();

    EXPECT_EQ (current(), "X");
    EXPECT_FALSE (state.global->arrangement.isModified());
    // Exactly three names on disk means Save replaced "X" in place and added no numbered copy.
    EXPECT_EQ (namesOnDisk (*state.global), juce::StringArray ({ "Other", "X", "X (1)" }));

    // The saved X is the edited one.
    for (const auto& entry : state.global->storedArrangements)
    {
        if (entry.getName() == "X")
        {
            EXPECT_EQ (entry.text, state.global->arrangement.encodeShareKey (Arrangement::ownComment));
        }
    }
}

TEST_F (LibraryBarTest, RenameLeavesNoOldNameAndSaveAsNumbersATakenName)
{
    // Rename prefills the field with the current name, highlighted so that typing replaces it.
    choose ("Rename");
    EXPECT_EQ (overlay.getMessageField().getText(), "Rename Arrangement As...");
    EXPECT_EQ (overlay.getInputField().getText(), "Bbb");
    EXPECT_EQ (overlay.getInputField().getHighlightedText(), "Bbb");
    answer ("Yyy");

    EXPECT_EQ (current(), "Yyy");
    // "Bbb" is gone from disk and "Yyy" is stored in its place.
    EXPECT_EQ (namesOnDisk (*state.global), juce::StringArray ({ "10 x", "Aaa", "Yyy", "Zed", "abc" }));
    EXPECT_EQ (bar.libraryBox.getLabel().getText(), "Yyy");

    choose ("Save As...");
    EXPECT_EQ (overlay.getMessageField().getText(), "Save Arrangement As...");
    // "Zed" is taken, so Save As stores "Zed (1)" and leaves both "Yyy" and "Zed" in the library.
    answer ("Zed");
    EXPECT_EQ (current(), "Zed (1)");
    EXPECT_EQ (namesOnDisk (*state.global), juce::StringArray ({ "10 x", "Aaa", "Yyy", "Zed", "Zed (1)", "abc" }));

    // An empty name asks again; a long one is cut.
    choose ("Save As...");
    // After an empty answer the field stays visible, so the next answer goes to the same question.
    // 300 characters are cut to maxNameLength.
    answer ({});
    EXPECT_EQ (overlay.getMessageField().getText(), "Name cannot be empty!");
    EXPECT_TRUE (overlay.getInputField().isVisible());
    answer (juce::String::repeatedString ("n", 300));
    EXPECT_EQ (current().length(), Components::HomeBar::maxNameLength);
}

TEST_F (LibraryBarTest, QuestionsActOnlyOnTheArrangementTheyNamed)
{
    const auto before = namesOnDisk (*state.global);

    choose ("Delete");
    EXPECT_EQ (overlay.getMessageField().getText(), "Delete Bbb?");
    load ("Zed");   // another window changed the current arrangement meanwhile
    // The question named "Bbb", but the current arrangement is now "Zed". The test expects the
    // confirm to leave the disk unchanged.
    overlay.confirm();
    EXPECT_EQ (namesOnDisk (*state.global), before);

    choose ("Rename");
    load ("Aaa");
    answer ("Other");
    EXPECT_EQ (namesOnDisk (*state.global), before);
    EXPECT_EQ (current(), "Aaa");
}

TEST_F (LibraryBarTest, DeleteMovesToTheNeighbour)
{
    // Deleting "Bbb" at index 3 moves to index 2, "10 x". Deleting "abc" at index 0 has no entry
    // above, so it moves to "Aaa".
    choose ("Delete");
    overlay.confirm();
    EXPECT_EQ (current(), "10 x");   // the entry above
    EXPECT_EQ (listed(), juce::StringArray ({ "abc", "Aaa", "10 x", "Zed" }));

    load ("abc");
    choose ("Delete");
    overlay.confirm();
    EXPECT_EQ (current(), "Aaa");    // the first entry moves down
    EXPECT_EQ (namesOnDisk (*state.global), juce::StringArray ({ "10 x", "Aaa", "Zed" }));

    // Unsaved changes: the stored entries go, the edit stays on screen, unselected.
    edit();
    choose ("Delete");
    overlay.confirm();
    EXPECT_EQ (current(), "Aaa");
    EXPECT_TRUE (state.global->arrangement.isModified());
    EXPECT_EQ (listed(), juce::StringArray ({ "10 x", "Zed" }));
    EXPECT_EQ (bar.libraryBox.selectedIndex, -1);
}

TEST_F (LibraryBarTest, NewEmptyAndDefaultDiscardEditsAndStoreNothing)
{
    const auto before = namesOnDisk (*state.global);
    edit();

    // "New Empty" drops the edit without asking, selects no row and shows the empty arrangement's
    // name.
    choose ("New Empty");
    EXPECT_EQ (current(), getEmptyArrangement().getName());
    EXPECT_FALSE (state.global->arrangement.isModified());
    EXPECT_EQ (bar.libraryBox.selectedIndex, -1);
    EXPECT_EQ (bar.libraryBox.getLabel().getText(), getEmptyArrangement().getName());

    choose ("New Default");
    EXPECT_EQ (current(), getDefaultArrangement().getName());
    EXPECT_EQ (namesOnDisk (*state.global), before);
}

TEST_F (LibraryBarTest, UnreadableLibrarySeedsThePresetsAndKeepsItsLines)
{
    // Passes the file's quick check but does not parse: the payload decodes to nothing useful.
    const auto unreadable = makeKey ("Odd", 2).upToLastOccurrenceOf ("_", true, false) + "1";
    ASSERT_NE (ShareKey (unreadable).status, ShareKey::valid);
    setLibrary ({ unreadable });
    Events::fire (state.global->events, EventIds::arrangement);

    // A library with only this key still gets presets listed. The unreadable line stays in storage
    // rather than being dropped.
    EXPECT_FALSE (state.global->storedArrangements.empty());
    EXPECT_EQ (bar.getEntries().size(), state.global->storedArrangements.size());
    EXPECT_TRUE (state.global->storage.containsKey (unreadable));

    // Stepping and Return read only what is there.
    bar.libraryBox.getNextButton().onClick();
    // Next and then Return with empty text must end on the first listed entry.
    bar.libraryBox.onReturn ({});
    EXPECT_EQ (current(), bar.getEntries()[0].getName());
}

TEST_F (LibraryBarTest, UserNameSettingIsCleanedWhenRead)
{
    // The expected result keeps letters, digits and spaces, drops ";", "-" and "/", and cuts the
    // rest to 24 characters: "Ann rm rf  and a name fa".
    state.global->settings.setValue ("username", "Ann; rm -rf / and a name far too long for a comment");
    EXPECT_EQ (state.global->settings.getUserName(), "Ann rm rf  and a name fa");
}
