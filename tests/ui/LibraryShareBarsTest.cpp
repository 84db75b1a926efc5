/*
 * Tests the import bar, which pastes, previews and imports share keys, and the export bar, which
 * copies the key, filters the comment and lays out its controls at two widths. The fixture sizes
 * both bars to 1150 x 40 and records previews and home-button clicks through the import bar's
 * callbacks. It also counts arrangement events and keeps the current arrangement's key, so tests
 * can check that nothing touched it. Clipboard reads and drags go through the fixture's services,
 * which can hold a clipboard read until the test answers it.
 */
#include "UiFixture.h"

#include <engine/EventIds.h>
#include <ui/library/ExportBar.h>
#include <ui/library/ImportBar.h>

namespace
{
    juce::String makeKey (const juce::String& name, int blocks)
    {
        // Jazz Blues with Chorus blocks of length Two, so these keys differ from the library
        // test's Verse keys.
        const Arrangement arrangement (name, Genre::JazzBlues, std::vector<int> ((size_t) blocks, BlockType::Chorus),
                                       std::vector<int> (BlockType::count, Length::Two));
        return arrangement.encodeShareKey (Arrangement::ownComment);
    }
}

/** The import and share bars of one instance at scale 1, 1150 x 40 pixels each. */
class LibraryShareBarsTest : public UiTest
{
protected:
    LibraryShareBarsTest()
    {
        // The casts give the initializer list one element type.
        for (auto* bar : { static_cast<juce::Component*> (&importBar), static_cast<juce::Component*> (&exportBar) })
        {
            bar->setLookAndFeel (&lookAndFeel);
            bar->setBounds (0, 0, 1150, 40);
        }

        importBar.onPreview = [this] (const juce::String& text) { previews.add (text); };
        importBar.homeButton.onClick = [this] { ++homeClicks; };
        Events::subscribe (state.global->events, EventIds::arrangement, counter, [this] { ++fired; });
        currentKey = state.global->arrangement.encodeShareKey (Arrangement::ownComment);
    }

    ~LibraryShareBarsTest() override
    {
        importBar.setLookAndFeel (nullptr);
        exportBar.setLookAndFeel (nullptr);
    }

    int countStored (const juce::String& name) const
    {
        // Compares base names, so a numbered copy counts under the name it was made from; the
        // confirm test counts 2 after "Twice (1)" exists.
        return (int) std::count_if (state.global->storedArrangements.begin(), state.global->storedArrangements.end(),
                                    [&name] (const ShareKey& k) { return getBaseName (k.getName()) == name; });
    }

    DawInfo dawInfo;
    Components::ImportBar importBar { &state, nullptr, &dawInfo };
    Components::ExportBar exportBar { &state, nullptr, &dawInfo };
    juce::StringArray previews;
    int homeClicks = 0, fired = 0;
    Events::Subscriber counter;
    juce::String currentKey;
};

TEST_F (LibraryShareBarsTest, PastePreviewsTheTrimmedKeyWithoutTouchingTheCurrentArrangement)
{
    const auto key = makeKey ("Imported", 3);
    // White space on both sides and a ".jpg" ending around the key; the field must end up holding
    // the bare key.
    services.clipboard = "  \n" + key + ".jpg\t ";
    importBar.pasteButton.onClick();
    zelvano::test::dispatchPendingMessages();   // the field reports changes asynchronously

    EXPECT_EQ (importBar.keyField.getText(), key);
    ASSERT_FALSE (previews.isEmpty());
    EXPECT_EQ (previews[previews.size() - 1], key);

    // decodePreview is static and reads only the text, so checking the name and genre here touches
    // no state.
    const auto preview = Components::ImportBar::decodePreview (key);
    ASSERT_TRUE (preview.has_value());
    EXPECT_EQ (preview->getName(), "Imported");
    EXPECT_EQ (preview->getGenre(), Genre::JazzBlues);

    // Typing and previewing change nothing that other windows or the audio thread read.
    EXPECT_EQ (state.global->arrangement.encodeShareKey (Arrangement::ownComment), currentKey);
    EXPECT_EQ (fired, 0);

    // Empty text, plain words and a three-part text with underscores must all give no preview.
    for (const auto* text : { "", "nonsense", "a_b_c" })
        EXPECT_FALSE (Components::ImportBar::decodePreview (text).has_value()) << text;
}

TEST_F (LibraryShareBarsTest, HugePasteIsCut)
{
    // 200,000 characters are cut to maxFieldLength.
    services.clipboard = juce::String::repeatedString ("x", 200000);
    importBar.pasteKey();
    EXPECT_EQ (importBar.keyField.getText().length(), Components::ImportBar::maxFieldLength);
}

TEST_F (LibraryShareBarsTest, PasteWaitsForTheClipboardAndWithoutTextLeavesTheFieldAsItWas)
{
    const auto key = makeKey ("Kept", 2);
    const auto commandV = juce::KeyPress ('v', juce::ModifierKeys::commandModifier, 0);
    // Every paste now waits until the test answers the read.
    services.holdClipboardReads = true;

    struct Case { const char* name; bool withKeys; juce::String answer, expected; };
    // An empty or white-space-only answer leaves the field as it was and sends no preview. Ctrl+V
    // with the caret at 0 inserts "ab" before the key. The button replaces the whole field with
    // the trimmed text.
    const Case cases[] {
        { "button, no text",             false, {},            key },
        { "button, only white space",    false, " \n\t ",     key },
        { "ctrl+v, no text",             true,  {},            key },
        { "ctrl+v at the start",         true,  "ab",          "ab" + key },
        { "button, a text",              false, " Other \n",   "Other" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        importBar.keyField.setText (key, false);
        importBar.keyField.setCaretPosition (0);
        previews.clear();

        if (c.withKeys)
            EXPECT_TRUE (importBar.keyField.keyPressed (commandV));
        else
            importBar.pasteButton.onClick();

        // Nothing changes until the clipboard has answered.
        EXPECT_EQ (importBar.keyField.getText(), key);
        services.answerClipboardRead (c.answer);
        zelvano::test::dispatchPendingMessages();

        EXPECT_EQ (importBar.keyField.getText(), c.expected);
        // A preview is sent only when the text actually changed.
        EXPECT_EQ (previews.isEmpty(), c.expected == key);
    }

    // One clipboard read per case, so each paste asks exactly once.
    EXPECT_EQ (services.clipboardReads, (int) std::size (cases));

    // An answer that comes after the bar is gone reaches nothing.
    auto gone = std::make_unique<Components::ImportBar> (&state, nullptr, &dawInfo);
    gone->pasteKey();
    gone.reset();
    services.answerClipboardRead (key);
}

TEST_F (LibraryShareBarsTest, ConfirmStoresANumberedCopyMakesItCurrentAndGoesHome)
{
    const auto key = makeKey ("Twice", 2);

    // The first round stores "Twice". The second finds the name taken and stores "Twice (1)". Each
    // round clears the field and fires one event and one home click.
    for (int round = 0; round < 2; ++round)
    {
        importBar.keyField.setText (key, true);
        importBar.keyField.onReturnKey();

        EXPECT_TRUE (importBar.keyField.isEmpty());
        EXPECT_EQ (countStored ("Twice"), round + 1);
        EXPECT_EQ (state.global->arrangement.getName(), round == 0 ? "Twice" : "Twice (1)");
        EXPECT_EQ (fired, round + 1);
        EXPECT_EQ (homeClicks, round + 1);
    }
}

TEST_F (LibraryShareBarsTest, BadKeysAndHiddenCodesStoreNothing)
{
    const auto stored = state.global->storedArrangements.size();
    const auto valid = makeKey ("Fine", 2);
    // Replaces the token between the first pair of "$" signs with "Other"; the result must not be
    // a valid key.
    const auto otherProduct = valid.replaceFirstOccurrenceOf ("$" + ShareKey (valid).tokens[1] + "$", "$Other$");
    ASSERT_NE (ShareKey (otherProduct).status, ShareKey::valid);

    struct Case { juce::String text, hint; };
    // Every case must leave the library unchanged and stay on the bar. All but the last show
    // "Invalid Key!"; the last gets its own hint.
    const Case cases[] {
        { {}, "Invalid Key!" },
        { "not a key", "Invalid Key!" },
        { otherProduct, "Invalid Key!" },
        { "Bad name!" + valid.fromFirstOccurrenceOf ("$", true, false), "Invalid Key!" },
        { "fenwix", "Easter Egg?" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        importBar.setHint ("Enter Share Key...");
        importBar.keyField.setText (c.text, false);
        importBar.importKey();

        EXPECT_EQ (importBar.getHint(), c.hint);
        EXPECT_EQ (state.global->storedArrangements.size(), stored);
        EXPECT_EQ (homeClicks, 0);
    }

    state.applyTheme (Themes::Normal());
}

TEST_F (LibraryShareBarsTest, ShareBarCopiesTheTrimmedKeyAndFiltersTheComment)
{
    // The key field is filled with padding, and the copy puts only the trimmed key on the
    // clipboard.
    exportBar.keyField.setText ("  " + currentKey + " \n", false);
    exportBar.copyButton.onClick();
    EXPECT_EQ (services.clipboard, currentKey);

    exportBar.commentField.insertTextAtCaret ("Ann, the 2nd! and far too long a comment");
    // Commas and "!" are dropped and the text is cut to 24 characters, the same limit as the user
    // name.
    EXPECT_EQ (exportBar.commentField.getText(), "Ann the 2nd and far too ");
    EXPECT_TRUE (exportBar.keyField.isReadOnly());
}

TEST_F (LibraryShareBarsTest, NarrowShareBarKeepsTheFieldWidthsAndShrinksTheButtons)
{
    // At 300 pixels the two fields keep their widths of 240 and 288, and both buttons shrink to 0.
    exportBar.setSize (300, 40);
    EXPECT_EQ (exportBar.commentField.getWidth(), 240);
    EXPECT_EQ (exportBar.keyField.getWidth(), 288);
    EXPECT_EQ (exportBar.copyButton.getWidth(), 0);
    EXPECT_EQ (exportBar.saveImageButton.getWidth(), 0);

    exportBar.setSize (1150, 40);
    // At full width the comment field starts at x 0 and the save-image button ends before the home
    // button begins.
    EXPECT_EQ (exportBar.commentField.getX(), 0);
    EXPECT_GT (exportBar.saveImageButton.getWidth(), 0);
    EXPECT_LE (exportBar.saveImageButton.getRight(), exportBar.homeButton.getX());
}
