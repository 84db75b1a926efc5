#pragma once

#include <engine/DawInfo.h>
#include <ui/toolkit/AsyncPasteTextEditor.h>
#include <ui/toolkit/Button.h>
#include <ui/toolkit/ConfirmationWindow.h>
#include <ui/toolkit/TopBarBase.h>

namespace Components
{
    /** The top bar of the share view: the current share key (read-only) with "Copy", a field for
        the user's name or comment, "Save Image" and "Home".

        The main window fills the fields when the view opens and sets the actions of "Home", "Save
        Image" and the comment field's changes. Message thread. */
    class ExportBar : public TopBarBase,
                      public ZVComponent
    {
    public:
        ExportBar (Local::State* state, ConfirmationWindow* confirmationWindow, DawInfo* dawInfo);
        ~ExportBar() override;

        void subscribeToEvents() override {}

        /** Puts the key field's trimmed text on the clipboard. */
        void copyKey();

        /** Longest comment: the settings keep no more of "username" either. */
        static constexpr int maxCommentLength = 24;

        Button homeButton, copyButton, saveImageButton;
        juce::TextEditor keyField;
        AsyncPasteTextEditor commentField;

        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        ConfirmationWindow* const confirmationWindow;
        DawInfo* const dawInfo;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportBar)
    };
}
