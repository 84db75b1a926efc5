#include "UiFixture.h"

#include <ui/toolkit/TextField.h>
#include <ui/toolkit/Typefaces.h>

namespace
{
    struct ChangeCounter : public juce::TextEditor::Listener
    {
        void textEditorTextChanged (juce::TextEditor&) override    { ++changes; }
        int changes = 0;
    };

    const juce::String longKey = "Zelvano-Pop-Verse-Chorus-Verse-Chorus-Bridge-Chorus-Outro-123456789012345678901234567890";
}

class TextFieldTest : public UiTest
{
protected:
    TextFieldTest()
    {
        field.setSize (120, 24);
        field.setText (longKey, false);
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
        EXPECT_FLOAT_EQ (field.getFont().getHeight(), 16.0f * scale);
        EXPECT_EQ (field.getCaretPosition(), 0);   // the beginning is in view
    }

    juce::TextEditor field;
    ChangeCounter counter;
};

TEST_F (TextFieldTest, KeepsItsTextWhenGivenTheRestyleMark)
{
    state.setUiScale (1.5f);
    Components::styleTextField (field, state, "@!");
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
