/*
 * Builds the import bar's controls and routes their actions. Typing goes through keyTextChanged to
 * onPreview, and Paste fills the field from the clipboard without waiting. Confirm or Return runs
 * importKey, which empties the field and then tries the text first as a hidden code and then as a
 * share key. Only a key whose status is valid is stored and announced with the arrangement event
 * before the view switches home. decodePreview is static and decodes into a fresh empty
 * arrangement, so it shares no state with the bar.
 */
#include "ImportBar.h"

#include <engine/EventIds.h>
#include <model/DefaultArrangements.h>
#include <ui/toolkit/Services.h>
#include <ui/toolkit/TextField.h>
#include <ui/toolkit/ThemeColours.h>

namespace Components
{
    ImportBar::ImportBar (Local::State* instanceState, ConfirmationWindow* confirmation, DawInfo* info)
        : ZVComponent (instanceState),
          confirmationWindow (confirmation),
          dawInfo (info)
    {
        addTabButton (*this, homeButton, "Home");
        addTextField (*this, keyField);
        addTabButton (*this, pasteButton, "Paste");
        addTabButton (*this, confirmButton, "Confirm");

        keyField.setMultiLine (false);
        // Caps typed input at maxFieldLength; pasted text is capped separately in pasteKey.
        keyField.setInputRestrictions (maxFieldLength);
        setHint ("Enter Share Key...");

        confirmButton.onClick = [this] { importKey(); };
        pasteButton.onClick = [this] { pasteKey(); };
        keyField.onReturnKey = [this]
        {
            // Return goes through the button's handler, so it does whatever Confirm currently
            // does, and nothing if that handler is cleared.
            if (confirmButton.onClick != nullptr)
                confirmButton.onClick();
        };
        keyField.onEscapeKey = [this]
        {
            // Passing false suppresses the change callback, so clearing the field does not reach
            // onPreview.
            keyField.setText ({}, false);
            keyField.giveAwayKeyboardFocus();
        };
        keyField.onTextChange = [this] { keyTextChanged(); };

        subscribeToEvents();
    }

    ImportBar::~ImportBar()
    {
        unsubscribeFromEvents();
    }

    void ImportBar::setHint (const juce::String& hint)
    {
        // Stored so that resized can reapply the hint after restyling the field.
        hintText = hint;
        keyField.setTextToShowWhenEmpty (hint, themeColour (*state, 0));
        keyField.repaint();
    }

    void ImportBar::pasteKey()
    {
        Services::get().readTextFromClipboard (*this, [this] (const juce::String& text)
        {
            // setText skips the field's input filter: the length cap is applied here too.
            const auto key = text.trim().substring (0, maxFieldLength);

            if (key.isNotEmpty())
                keyField.setText (key, true);
        });
    }

    void ImportBar::keyTextChanged()
    {
        const auto text = keyField.getText();

        // An exported picture is named after its key: its file name reduces to the key.
        if (text.contains (".jpg"))
        {
            // The notifying setText runs this method again with the reduced text, which then
            // reaches onPreview; returning here keeps the unreduced text from reaching it too. For
            // example, "abc.jpg" becomes "abc", and every ".jpg" in the text is removed.
            keyField.setText (text.replace (".jpg", {}), true);
            return;
        }

        if (onPreview != nullptr)
            onPreview (text);
    }

    std::optional<Arrangement> ImportBar::decodePreview (const juce::String& text)
    {
        // Cheap checks come before a ShareKey is built: an empty text, an over-long text or a
        // nonzero validate result gives no preview.
        if (text.isEmpty() || text.length() > maxFieldLength || ShareKey::validate (text) != 0)
            return std::nullopt;

        const ShareKey key (text);

        if (key.status != ShareKey::valid)
            return std::nullopt;

        // The key is applied to a fresh empty arrangement, never the current one; a nonzero result
        // from applyShareKey rejects it.
        Arrangement preview (getEmptyArrangement());

        if (preview.applyShareKey (key) != 0)
            return std::nullopt;

        return preview;
    }

    void ImportBar::importKey()
    {
        // The capped text is captured before the field is cleared, and that clearing sends no
        // preview.
        const auto text = keyField.getText().substring (0, maxFieldLength);
        keyField.setText ({}, false);
        keyField.giveAwayKeyboardFocus();

        // A hidden code takes precedence: the hint changes and nothing is stored.
        if (state->applyHiddenCode (text))
        {
            setHint ("Easter Egg?");
            return;
        }

        const ShareKey key (ShareKey::validate (text) == 0 ? text : juce::String());

        // Whatever keeps a key from applying, nothing is stored.
        if (key.status != ShareKey::valid)
        {
            setHint ("Invalid Key!");
            return;
        }

        state->saveStoredArrangement (key);

        // Firing the event may run handlers that destroy this bar, so homeButton is touched only
        // if the pointer is still set.
        const SafePointer<ImportBar> self (this);
        Events::fire (state->global->events, EventIds::arrangement);

        if (self != nullptr && homeButton.onClick != nullptr)
            homeButton.onClick();
    }

    void ImportBar::paint (juce::Graphics& g)
    {
        g.setColour (themeColour (*state, 6));
        g.fillRect (keyField.getBounds());
    }

    void ImportBar::resized()
    {
        const auto s = state->getUiScale();
        const auto c = (int) (24.0f * s);
        const auto g = (int) (8.0f * s);
        const auto t = (int) ((float) c * 2.5f);
        const auto y = (getHeight() - c) / 2;
        const auto buttonWidth = (int) ((float) t * 0.75f + 8.0f * s);

        // r is the width still free, starting after a right margin of g and clamped so it never
        // goes negative. At width 1000 and scale 1: c=24, g=8, t=60 and buttonWidth=53. Home sits
        // at 939, the field takes 544 from x=0, and Paste sits at 552. Confirm is 66 wide and is
        // right-aligned at 857, leaving 16 before Home.
        auto r = getWidth() - juce::jmin (getWidth(), g);

        auto w = juce::jmin (r, buttonWidth);
        homeButton.setBounds (r - w, y, w, c);
        r -= w;
        r -= juce::jmin (r, g);

        const auto fieldWidth = juce::jmin (r, (int) (16.0f * s + 22.0f * (float) c));
        keyField.setBounds (0, y, fieldWidth, c);
        r -= fieldWidth;

        const auto gap = juce::jmin (r, g);
        r -= gap;
        w = juce::jmin (r, buttonWidth);
        pasteButton.setBounds (fieldWidth + gap, y, w, c);
        r -= w;

        r -= juce::jmin (r, g);
        w = juce::jmin (r, (int) ((float) t * 1.1f));
        confirmButton.setBounds (pasteButton.getRight() + r - w, y, w, c);

        styleTextField (keyField, *state, "@!");
        // Reapplied so that the hint shows in the field's new style.
        setHint (hintText);
    }
}
