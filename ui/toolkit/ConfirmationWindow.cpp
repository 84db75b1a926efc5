/*
 * Shows a box centred in the component with a read-only message, an optional input field filtered
 * to allowedCharacters, and "Cancel" and "Confirm" buttons. show() lays the box out, fills the
 * message, clears the input and makes the overlay visible. confirm() hides it and passes the
 * input's text to a copy of onResult, while cancel() and a press outside the box hide it without
 * an answer. The layout depends on whether the input field is visible, so a change in that field's
 * visibility runs resized() again.
 */
#include "ConfirmationWindow.h"

#include "ThemeColours.h"
#include "Typefaces.h"

namespace Components
{
    namespace
    {
        const juce::Colour transparent { 0x00000000 };

        // Clears the background and both outlines, so the fills drawn in paint() show through the
        // field.
        void makeTransparent (juce::TextEditor& field)
        {
            field.setColour (juce::TextEditor::backgroundColourId, transparent);
            field.setColour (juce::TextEditor::outlineColourId, transparent);
            field.setColour (juce::TextEditor::focusedOutlineColourId, transparent);
        }
    }

    ConfirmationWindow::ConfirmationWindow (Local::State* s)
        : ZVComponent (s)
    {
        addAndMakeVisible (messageField);
        addAndMakeVisible (inputField);
        addAndMakeVisible (cancelButton);
        addAndMakeVisible (confirmButton);

        makeTransparent (messageField);
        makeTransparent (inputField);
        messageField.setJustification (juce::Justification::centred);
        inputField.setJustification (juce::Justification::centred);
        messageField.setMultiLine (true, true);
        messageField.setReadOnly (true);

        // This window is the input field's listener (Return), its input filter, and its component
        // listener (visibility changes).
        inputField.addListener (this);
        inputField.setInputFilter (this, false);
        inputField.addComponentListener (this);

        // Each button gets one painter per state, all drawing the same text, with a theme colour
        // picked by the state; the lambdas capture the text by value and read the state at paint
        // time.
        const auto installPaints = [this] (Button& button, const juce::String& text)
        {
            button.paintNormal = [this, text] (juce::Graphics& g, Button& b) { paintTextButton (g, b, themeColour (*state, 13), text, *state); };
            button.paintHover  = [this, text] (juce::Graphics& g, Button& b) { paintTextButton (g, b, themeColour (*state, 14), text, *state); };
            button.paintDown   = [this, text] (juce::Graphics& g, Button& b) { paintTextButton (g, b, themeColour (*state, 15), text, *state); };
        };

        installPaints (cancelButton, "Cancel");
        installPaints (confirmButton, "Confirm");

        cancelButton.onClick = [this] { cancel(); };
        confirmButton.onClick = [this] { confirm(); };

        subscribeToEvents();
    }

    ConfirmationWindow::~ConfirmationWindow()
    {
        // Detaches from the input field before the members are destroyed, so the field holds no
        // pointer back to this window.
        unsubscribeFromEvents();
        inputField.removeComponentListener (this);
        inputField.removeListener (this);
        inputField.setInputFilter (nullptr, false);
    }

    //==============================================================================
    void ConfirmationWindow::show (const juce::String& message)
    {
        // Laid out first so the fields have bounds before the text is set; focus is taken only if
        // the input field is visible and on screen.
        resized();
        messageField.setText (message, false);
        inputField.clear();
        setVisible (true);

        if (inputField.isVisible() && inputField.isShowing())
            inputField.grabKeyboardFocus();

        cancelButton.setVisible (true);
        confirmButton.setVisible (true);
    }

    void ConfirmationWindow::setBoxSize (int width, int height)
    {
        // Negative sizes are clamped, so setBoxSize (-5, 200) gives a 0 x 200 box; resized()
        // re-centres it at once.
        box.setSize (juce::jmax (0, width), juce::jmax (0, height));
        resized();
    }

    void ConfirmationWindow::confirm()
    {
        // A copy: the callback may ask the next question, which installs its own callback.
        auto callback = onResult;
        // Hiding comes before the call, so a question shown by the callback is not hidden again by
        // this one.
        const auto answer = inputField.getText();

        setVisible (false);

        if (callback != nullptr)
            callback (answer);
    }

    void ConfirmationWindow::cancel()
    {
        setVisible (false);
    }

    //==============================================================================
    void ConfirmationWindow::resized()
    {
        const auto s = state->getUiScale();
        const auto bw = box.getWidth();
        const auto bh = box.getHeight();
        // Centres the box: with a width of 800 and a box width of 400, x0 is 200.
        const auto x0 = getWidth() / 2 - bw / 2;
        const auto y0 = getHeight() / 2 - bh / 2;
        box.setPosition (x0, y0);

        const auto hasInput = inputField.isVisible();
        // The message takes 35% of the box height with an input field and 50% without; for
        // example, a height of 200 with input gives 70.
        const auto m = juce::jmin (bh, (int) ((float) bh * (hasInput ? 0.35f : 0.5f)));
        messageField.setBounds (x0, y0, bw, m);

        const auto o = 100.0f * s;
        const auto t = 30.0f * s;
        auto below = y0 + m;
        auto rest = bh - m;

        if (hasInput)
        {
            // The input row is 1.1 x t high, capped to what is left. The field is 2.5 x o wide and
            // t high, centred in the row: at a scale of 1, t is 30, u is 33 and v is 250, so in a
            // 400-wide box the field starts 75 in.
            const auto u = juce::jmin (bh - m, (int) (t * 1.1f));
            const auto v = (int) (o * 2.5f);
            inputField.setBounds (x0 + (bw - v) / 2, y0 + m + (u - (int) t) / 2, v, (int) t);
            below = y0 + m + u;
            rest = bh - m - u;
        }

        // Each button is o wide and is centred in its half of the box, and vertically in the space
        // left: with a box width of 400, cancel sits at x0 + 50 and confirm at x0 + 250.
        const auto half = juce::jmin (bw, (int) ((float) bw * 0.5f));
        const auto b = (int) o;
        const auto top = below + (rest - (int) t) / 2;
        cancelButton.setBounds (x0 + (half - b) / 2, top, b, (int) t);
        confirmButton.setBounds (x0 + half + (bw - half - b) / 2, top, b, (int) t);

        // Fonts and colours are applied to the whole text, old and new.
        messageField.applyFontToAllText (makeFont (robotoRegular(), 16.0f * s));
        messageField.applyColourToAllText (themeColour (*state, 3));
        inputField.applyFontToAllText (makeFont (robotoLight(), 22.0f * s));
        inputField.applyColourToAllText (themeColour (*state, 0));
    }

    void ConfirmationWindow::paint (juce::Graphics& g)
    {
        // Children paint over this. The box fill and outline come first, then the input field's
        // background, only while the field is shown.
        g.setColour (themeColour (*state, 0, 0xec));
        g.fillRect (box);

        g.setColour (juce::Colour (0xff000000));
        g.drawRect (box, 1);

        if (inputField.isVisible())
        {
            g.setColour (themeColour (*state, 6));
            g.fillRect (inputField.getBounds());
        }
    }

    void ConfirmationWindow::mouseDown (const juce::MouseEvent& e)
    {
        // Presses inside the box that no child takes land here and are ignored.
        if (! box.contains (e.getPosition()))
            cancel();
    }

    //==============================================================================
    void ConfirmationWindow::textEditorReturnKeyPressed (juce::TextEditor&)
    {
        // Return reaching a field whose overlay is hidden does nothing.
        if (isVisible())
            confirm();
    }

    juce::String ConfirmationWindow::filterNewText (juce::TextEditor&, const juce::String& newInput)
    {
        // Keeps only the characters listed in allowedCharacters, in their order, for typed and
        // pasted text alike.
        return newInput.retainCharacters (allowedCharacters);
    }

    void ConfirmationWindow::componentVisibilityChanged (juce::Component&)
    {
        // The asking view may show or hide the input field after show().
        resized();
        // paint() draws the field's background only while the field is visible, hence the repaint.
        repaint();
    }
}
