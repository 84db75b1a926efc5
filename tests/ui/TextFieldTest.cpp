/*
 * Tests styleTextField, which sets an editor's indents, justification, colour, Roboto font at the
 * UI scale and caret. It either keeps the text when given the exact mark "@!" or replaces it, and
 * neither path notifies listeners. A second fixture builds the home, import and export bars and a
 * confirmation window. It checks that each field taking text pastes through the fake clipboard
 * reader, both by keys and by the context menu, only once the held read is answered.
 */
#include "UiFixture.h"

#include <engine/DawInfo.h>
#include <ui/library/ExportBar.h>
#include <ui/library/HomeBar.h>
#include <ui/library/ImportBar.h>
#include <ui/toolkit/ConfirmationWindow.h>
#include <ui/toolkit/TextField.h>
#include <ui/toolkit/Typefaces.h>

namespace
{
    // Counts both routes of change notification: the listener callback here and the onTextChange
    // lambda set on the field, so either one firing makes the count non-zero.
    struct ChangeCounter : public juce::TextEditor::Listener
    {
        void textEditorTextChanged (juce::TextEditor&) override    { ++changes; }
        int changes = 0;
    };

    // Far wider than the 120-pixel field, so with the caret at its end the view is scrolled and
    // expectStyled can see the caret brought back to 0.
    const juce::String longKey = "Zelvano-Pop-Verse-Chorus-Verse-Chorus-Bridge-Chorus-Outro-123456789012345678901234567890";
}

class TextFieldTest : public UiTest
{
protected:
    TextFieldTest()
    {
        field.setSize (120, 24);
        field.setText (longKey, false);
        // The starting top indent of 5 differs from the 0 that expectStyled expects, so passing
        // shows that styling itself set the indents.
        field.setIndents (7, 5);
        field.addListener (&counter);
        field.onTextChange = [this] { ++counter.changes; };
        field.moveCaretToEnd();
    }

    ~TextFieldTest() override
    {
        field.removeListener (&counter);
    }

    void expectStyled (float scale)
    {
        EXPECT_EQ (field.getTopIndent(), 0);
        EXPECT_EQ (field.getLeftIndent(), 7);
        EXPECT_EQ (field.getJustificationType(), juce::Justification::centredLeft);
        EXPECT_EQ (field.findColour (juce::TextEditor::textColourId), colour (0));
        EXPECT_EQ (field.getFont().getTypefacePtr(), robotoRegular());
        // The font height is 16 units times the UI scale, for example 24 pixels at scale 1.5.
        EXPECT_FLOAT_EQ (field.getFont().getHeight(), 16.0f * scale);
        EXPECT_EQ (field.getCaretPosition(), 0);   // the beginning is in view
    }

    juce::TextEditor field;
    ChangeCounter counter;
};

TEST_F (TextFieldTest, KeepsItsTextWhenGivenTheRestyleMark)
{
    state.setUiScale (1.5f);
    // "@!" keeps the existing text; the next test shows that "@" and "@!!" are taken literally, so
    // only this exact mark counts.
    Components::styleTextField (field, state, "@!");
    // Messages are dispatched so that any asynchronous change notification would land before the
    // counter is checked.
    zelvano::test::dispatchPendingMessages();

    EXPECT_EQ (field.getText(), longKey);
    expectStyled (1.5f);
    EXPECT_EQ (counter.changes, 0);
}

TEST_F (TextFieldTest, ReplacesItsTextWithoutTellingListeners)
{
    for (const auto* text : { "Pop 1", "", "@", "@!!" })
    {
        Components::styleTextField (field, state, text);
        zelvano::test::dispatchPendingMessages();

        EXPECT_EQ (field.getText(), text);
        expectStyled (1.0f);
    }

    EXPECT_EQ (counter.changes, 0);
}

//==============================================================================
/** The bars and the question of one instance, with every field of the window that takes text. */
class TextFieldPasteTest : public UiTest
{
protected:
    TextFieldPasteTest()
    {
        // Each clipboard read stays pending until answerClipboardRead, so the test can see that
        // nothing changes before the answer.
        services.holdClipboardReads = true;
    }

    DawInfo dawInfo;
    Components::ConfirmationWindow question { &state };
    Components::HomeBar homeBar { &state, &question, &dawInfo };
    Components::ImportBar importBar { &state, nullptr, &dawInfo };
    Components::ExportBar exportBar { &state, nullptr, &dawInfo };
};

TEST_F (TextFieldPasteTest, EveryFieldThatTakesTextPastesThroughTheReaderWithoutWaiting)
{
    homeBar.askRenameName();

    // The library's search field is its list's label while it is edited.
    const auto searchField = [this]
    {
        // A label's editor exists only while it is being edited, so each call reopens it instead
        // of keeping a pointer that could go stale.
        auto& label = homeBar.libraryBox.getLabel();
        label.showEditor();
        return label.getCurrentTextEditor();
    };

    const std::pair<const char*, std::function<juce::TextEditor*()>> fields[] {
        { "comment", [this] { return &exportBar.commentField; } },
        { "rename",  [this] { return &question.getInputField(); } },
        { "search",  searchField },
        { "import",  [this] { return &importBar.keyField; } },
    };

    const auto commandV = juce::KeyPress ('v', juce::ModifierKeys::commandModifier, 0);

    for (const auto& [name, getField] : fields)
    {
        for (const auto withKeys : { true, false })
        {
            SCOPED_TRACE (juce::String (name) + (withKeys ? ", ctrl+v" : ", menu"));
            auto* field = getField();
            ASSERT_NE (field, nullptr);
            // Reads are counted from this pass's start: the two pastes below must add exactly 2,
            // one per paste.
            const auto readsBefore = services.clipboardReads;
            field->setText ("Ab", false);
            field->moveCaretToEnd();

            const auto paste = [&]
            {
                if (withKeys)
                    EXPECT_TRUE (field->keyPressed (commandV));
                else
                    field->performPopupMenuAction (juce::StandardApplicationCommandIDs::paste);
            };

            // Nothing changes until the owner answers; an answer without text changes nothing.
            paste();
            EXPECT_EQ (field->getText(), "Ab");
            services.answerClipboardRead ({});
            EXPECT_EQ (field->getText(), "Ab");

            paste();
            services.answerClipboardRead ("Cd");
            // The caret was moved to the end, so the answered text is appended: "Ab" plus "Cd"
            // gives "AbCd".
            EXPECT_EQ (field->getText(), "AbCd");
            EXPECT_EQ (services.clipboardReads, readsBefore + 2);
        }
    }
}
