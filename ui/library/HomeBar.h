#pragma once

#include <engine/DawInfo.h>
#include <ui/toolkit/Button.h>
#include <ui/toolkit/ConfirmationWindow.h>
#include <ui/toolkit/CustomComboBox.h>
#include <ui/toolkit/TopBarBase.h>

#include <optional>
#include <vector>

namespace Components
{
    /** The library bar, top bar of the home view: the genre of the current arrangement, the library
        (searchable by name as the user types, stepped with minus and plus), the library menu on the
        "Arrangement" tab with its commands, the "Import" and "Share" tabs (wired by the main window)
        and the guide-track drag.

        Message thread. It refreshes on "Arrangement"; one fired on another thread (a host restore)
        is posted to the message thread. Every question it asks names one arrangement and, at
        "Confirm", acts only while that arrangement is still the current one. */
    class HomeBar : public TopBarBase,
                    public ZVComponent
    {
    public:
        HomeBar (Local::State* state, ConfirmationWindow* confirmationWindow, DawInfo* dawInfo);
        ~HomeBar() override;

        void subscribeToEvents() override;

        //==============================================================================
        /** Rebuilds the list from the library in length order and shows the current arrangement;
            never loads anything. */
        void refresh();

        /** Re-orders the list: by name for an empty text, else best name match first. */
        void searchLibrary (const juce::String& text);

        void selectStoredArrangement();
        void selectPreviousArrangement();
        void selectNextArrangement();
        void setGenre();
        void dragGuideTrack();

        juce::PopupMenu buildGuideTrackMenu();
        void showGuideTrackMenu();

        //==============================================================================
        // The library commands.
        juce::PopupMenu buildLibraryMenu();
        void showLibraryMenu();
        void confirmSave();
        void askSaveAsName();
        void askRenameName();
        void newEmptyArrangement();
        void newDefaultArrangement();
        void confirmDelete();

        /** The bar's list in display order. */
        const std::vector<ShareKey>& getEntries() const noexcept    { return entries; }

        /** Longest name a prompt stores and longest search text used. */
        static constexpr int maxNameLength = 64;

        Button arrangementTab, importTab, shareTab;
        CustomComboBox genreBox, libraryBox;
        SVGButton guideTrackButton;

        void resized() override;
        void paintOverChildren (juce::Graphics&) override;

    private:
        /** The current arrangement's key with its own comment: what a question names. */
        juce::String getCurrentKeyText() const;
        bool isCurrent (const juce::String& keyText) const;

        void askUnsavedChanges (std::function<void()> onConfirm);
        void askYesNo (const juce::String& message, std::function<void()> onConfirm);
        void makeCurrent (const Arrangement& arrangement);
        void askName (const juce::String& message, const juce::String& preset,
                      std::function<void (const juce::String&)> onName);
        void loadEntry (const ShareKey& entry);
        void stepTo (int index);
        void fireArrangement();

        /** The current arrangement under a typed name, when the question still names it; asks again
            when the name is empty. */
        std::optional<ShareKey> currentUnderTypedName (const juce::String& questionKey, const juce::String& typed,
                                                       std::function<void (const juce::String&)> askAgain);

        void saveArrangement (const juce::String& questionKey);
        void saveArrangementAs (const juce::String& questionKey, const juce::String& text);
        void renameArrangement (const juce::String& questionKey, const juce::String& text);
        void deleteArrangement (const juce::String& questionKey);

        ConfirmationWindow* const confirmationWindow;
        DawInfo* const dawInfo;

        std::vector<ShareKey> entries;

        /** Total bars by key text, kept while the library holds the key, so a refresh decodes only
            keys it has not seen. */
        juce::HashMap<juce::String, int> totalBarsCache;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HomeBar)
    };
}
