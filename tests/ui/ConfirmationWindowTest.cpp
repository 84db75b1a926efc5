/*
 * Drives the confirmation overlay through a fixture that places it in a 1150 by 180 desktop window
 * at UI scale 1 with a 300 by 150 box. The tests check its layout, which callback gets an answer,
 * how presses and keys end a question, and what it paints. askForName prepares the overlay the
 * same way each time, so a test that needs other allowed characters sets them after calling it.
 * Buttons are pressed either by a simulated mouse click at their centre or by calling onClick
 * directly.
 */
#include "MouseInput.h"
#include "UiFixture.h"

#include <ui/toolkit/ConfirmationWindow.h>

#include <gtest/gtest.h>

using zelvano::test::clickAt;

namespace
{
    /** The overlay over a 1150 x 180 window at s = 1, as the editor lays it out. */
    class ConfirmationWindowTest : public UiTest
    {
    protected:
        ConfirmationWindowTest()
        {
            // The layout expectations below are in unscaled pixels, so the scale is pinned to 1
            // before anything is laid out.
            state.setUiScale (1.0f);
            window.setLookAndFeel (&lookAndFeel);
            window.addChildComponent (overlay);
            // The overlay covers the whole window and the box is centred in it, e.g. x = (1150 -
            // 300) / 2 = 425 and y = (180 - 150) / 2 = 15.
            overlay.setBounds (window.getLocalBounds());
            overlay.setBoxSize (300, 150);
        }

        ~ConfirmationWindowTest() override
        {
            // Detaches the look-and-feel from the window before the fixture's members are
            // destroyed.
            window.setLookAndFeel (nullptr);
        }

        /** Asks for a name, as the library bar does. */
        void askForName (const juce::String& message, std::function<void (const juce::String&)> onResult)
        {
            // Letters, digits and space; each call resets the set, overwriting whatever an earlier
            // step chose.
            overlay.allowedCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
            overlay.onResult = std::move (onResult);
            // Made visible before show() so the layout that show() produces includes the field.
            overlay.getInputField().setVisible (true);
            overlay.show (message);
        }

        void clickButton (Components::Button& button)
        {
            clickAt (button, button.getLocalBounds().getCentre());
        }

        zelvano::test::DesktopWindow window { { 40, 40, 1150, 180 } };
        Components::ConfirmationWindow overlay { &state };
    };
}

TEST_F (ConfirmationWindowTest, LayoutAtScaleOne)
{
    struct Case
    {
        bool input;
        juce::Rectangle<int> message, inputField, cancel, confirm;
    };

    // The 250-wide field is centred at 450, and the two 100-wide buttons sit at 450 and 600 so
    // their outer edges match the field's. Without the field the message grows from 52 to 75 high
    // and the buttons rise from 117 to 112.
    const Case cases[] = {
        { true,  { 425, 15, 300, 52 }, { 450, 68, 250, 30 }, { 450, 117, 100, 30 }, { 600, 117, 100, 30 } },
        { false, { 425, 15, 300, 75 }, {},                   { 450, 112, 100, 30 }, { 600, 112, 100, 30 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input ? "with input field" : "without input field");
        overlay.getInputField().setVisible (c.input);
        overlay.show ("Overwrite?");

        EXPECT_EQ (overlay.getBox(), juce::Rectangle<int> (425, 15, 300, 150));
        EXPECT_EQ (overlay.getMessageField().getBounds(), c.message);
        EXPECT_EQ (overlay.getCancelButton().getBounds(), c.cancel);
        EXPECT_EQ (overlay.getConfirmButton().getBounds(), c.confirm);

        // A hidden field's bounds are not checked, which is why the second case leaves them empty.
        if (c.input)
        {
            EXPECT_EQ (overlay.getInputField().getBounds(), c.inputField);
        }
    }
}

TEST_F (ConfirmationWindowTest, ConfirmAnswersWithTheTextAndCancelAnswersNothing)
{
    juce::StringArray answers;
    askForName ("Save As...", [&] (const juce::String& text) { answers.add (text); });
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.getMessageField().getText(), "Save As...");

    clickButton (overlay.getConfirmButton());
    EXPECT_FALSE (overlay.isVisible());
    // Confirming with nothing typed still answers, with an empty string, and hides the overlay.
    EXPECT_EQ (answers, juce::StringArray ({ "" }));   // empty: the asking view decides

    askForName ("Save As...", [&] (const juce::String& text) { answers.add (text); });
    overlay.getInputField().insertTextAtCaret ("My Song");
    clickButton (overlay.getCancelButton());
    EXPECT_FALSE (overlay.isVisible());
    // Cancel hides without calling onResult, so the count stays at the one answer from the confirm
    // above.
    EXPECT_EQ (answers.size(), 1);

    // The next question starts with an empty field.
    askForName ("Save As...", [&] (const juce::String& text) { answers.add (text); });
    EXPECT_TRUE (overlay.getInputField().isEmpty());
}

TEST_F (ConfirmationWindowTest, AnswerThatAsksAgainIsSafeAndOnlyTheSecondQuestionAnswers)
{
    int firstAnswers = 0;
    juce::StringArray secondAnswers;

    // The "name cannot be empty" path: the first callback replaces itself while it runs.
    std::function<void (const juce::String&)> first = [&] (const juce::String& text)
    {
        ++firstAnswers;

        if (text.isEmpty())
            askForName ("Name cannot be empty!", [&] (const juce::String& again) { secondAnswers.add (again); });
    };

    askForName ("Save As...", first);
    // Clearing the test's copy leaves the overlay's std::function as the lambda's only owner while
    // that running lambda assigns a new onResult through askForName.
    first = nullptr;   // only the overlay holds the first callback now

    // Called directly rather than through a mouse click, so the whole chain runs inside this
    // statement.
    overlay.getConfirmButton().onClick();
    EXPECT_EQ (firstAnswers, 1);
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.getMessageField().getText(), "Name cannot be empty!");

    overlay.getInputField().insertTextAtCaret ("Chorus Heavy");
    clickButton (overlay.getConfirmButton());

    // The first callback ran once, and confirming the second question reaches only its
    // replacement.
    EXPECT_EQ (firstAnswers, 1);
    EXPECT_EQ (secondAnswers, juce::StringArray ({ "Chorus Heavy" }));
    EXPECT_FALSE (overlay.isVisible());
}

TEST_F (ConfirmationWindowTest, QuestionReplacedByAnotherIsNeverAnswered)
{
    juce::StringArray answers;
    askForName ("Rename Arrangement As...", [&] (const juce::String& text) { answers.add ("rename " + text); });

    overlay.getInputField().setVisible (false);
    // Assigning onResult and calling show again replaces the pending rename question, so
    // confirming answers only "delete".
    overlay.onResult = [&] (const juce::String&) { answers.add ("delete"); };
    overlay.show ("Delete Arrangement?");

    clickButton (overlay.getConfirmButton());
    EXPECT_EQ (answers, juce::StringArray ({ "delete" }));
}

TEST_F (ConfirmationWindowTest, PressOutsideTheBoxCancelsAndInsideDoesNothing)
{
    int answers = 0;
    askForName ("Save As...", [&] (const juce::String&) { ++answers; });
    const auto box = overlay.getBox();

    // Inside the box but on none of its controls, so the overlay stays up.
    clickAt (overlay, { box.getX() + 5, box.getBottom() - 5 });   // inside, beside the buttons
    EXPECT_TRUE (overlay.isVisible());

    // The window corner, one pixel right of the box and two below it; each press hides a freshly
    // asked question, and the final count of zero shows that none of them answered.
    for (auto point : { juce::Point<int> (5, 5), juce::Point<int> (box.getRight() + 1, box.getCentreY()),
                        juce::Point<int> (box.getCentreX(), box.getBottom() + 2) })
    {
        askForName ("Save As...", [&] (const juce::String&) { ++answers; });
        clickAt (overlay, point);
        EXPECT_FALSE (overlay.isVisible()) << point.toString();
    }

    EXPECT_EQ (answers, 0);
}

TEST_F (ConfirmationWindowTest, ReturnConfirmsEscapeDoesNothingAndTypingIsFiltered)
{
    juce::StringArray answers;
    askForName ("Save As...", [&] (const juce::String& text) { answers.add (text); });
    // Set after askForName, which would otherwise overwrite it.
    overlay.allowedCharacters = "abcd ";

    auto& field = overlay.getInputField();
    field.insertTextAtCaret ("a$b_c d!e");
    // Each character outside "abcd " is dropped, including the final 'e'.
    EXPECT_EQ (field.getText(), "abc d");

    // The field reports both keys through a posted message.
    field.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    // Until the posted messages are dispatched, neither key has reached the overlay.
    zelvano::test::dispatchPendingMessages();
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_TRUE (answers.isEmpty());

    field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    zelvano::test::dispatchPendingMessages();
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (answers, juce::StringArray ({ "abc d" }));

    // With no allowed characters nothing can be typed.
    askForName ("Save As...", [&] (const juce::String& text) { answers.add (text); });
    // An empty set admits no character at all.
    overlay.allowedCharacters = {};
    field.insertTextAtCaret ("abc");
    EXPECT_TRUE (field.isEmpty());
}

TEST_F (ConfirmationWindowTest, PaintsOnlyTheBoxWithItsFrameAndField)
{
    askForName ("Save As...", [] (const juce::String&) {});

    juce::Image image (juce::Image::ARGB, overlay.getWidth(), overlay.getHeight(), true);
    {
        juce::Graphics g (image);
        overlay.paint (g);
    }

    const auto theme = state.getTheme();
    const auto box = overlay.getBox();
    const auto field = overlay.getInputField().getBounds();

    // Nothing is drawn outside the box. The frame at the box's left edge is opaque black, the
    // box's face has alpha 0xec and the field shows the theme colour at index 6.
    EXPECT_EQ (image.getPixelAt (5, 5).getARGB(), 0u);                                    // outside: transparent
    EXPECT_EQ (image.getPixelAt (box.getX(), box.getY() + 40), juce::Colour (0xff000000));   // the frame
    EXPECT_EQ (image.getPixelAt (box.getX() + 5, box.getBottom() - 5).getAlpha(), 0xec);  // the box
    EXPECT_EQ (image.getPixelAt (field.getX() + 2, field.getY() + 2), theme.colours[6].colour);
}
