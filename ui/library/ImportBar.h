#pragma once

#include <engine/DawInfo.h>
#include <ui/toolkit/AsyncPasteTextEditor.h>
#include <ui/toolkit/Button.h>
#include <ui/toolkit/ConfirmationWindow.h>
#include <ui/toolkit/TopBarBase.h>

#include <optional>

namespace Components
{
    /** The top bar of the import view: a share-key field with "Paste", "Confirm" and "Home".

        Every change of the field's text goes to onPreview, which the main window sets to draw the
        key; decodePreview gives it the keyed arrangement as a private copy, so a preview never
        touches the current arrangement. "Confirm" (or Return) tries the text as a hidden code,
        else stores the key in the library and makes it current. Message thread. */
    class ImportBar : public TopBarBase,
                      public ZVComponent
    {
    public:
        ImportBar (Local::State* state, ConfirmationWindow* confirmationWindow, DawInfo* dawInfo);
        ~ImportBar() override;

        void subscribeToEvents() override {}

        /** Imports the field's text (or performs its hidden code) and empties the field. */
        void importKey();

        /** Reads the clipboard without waiting for it and, when its text comes, puts it trimmed
            into the field, as typed, so the preview runs. Without a text the field stays as it is. */
        void pasteKey();

        /** The arrangement a key text shows, decoded apart from the current one; empty when the
            text is no valid key. */
        static std::optional<Arrangement> decodePreview (const juce::String& text);

        /** The field's text after each change (picture file names already reduced to their key). */
        std::function<void (const juce::String&)> onPreview;

        /** Longest text the field takes, typed or pasted: more than any key this program writes. */
        static constexpr int maxFieldLength = 8192;

        Button homeButton;
        AsyncPasteTextEditor keyField;
        Button pasteButton, confirmButton;

        void setHint (const juce::String& hint);
        const juce::String& getHint() const noexcept     { return hintText; }

        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        void keyTextChanged();

        ConfirmationWindow* const confirmationWindow;
        DawInfo* const dawInfo;
        juce::String hintText;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImportBar)
    };
}
