#pragma once

#include "TopBar.h"

#include <ui/arrangement/ArrangementView.h>
#include <ui/arrangement/ExportWindow.h>
#include <ui/arrangement/ImportWindow.h>
#include <ui/arrangement/LeftBar.h>
#include <ui/chords/ChordRowCommands.h>
#include <ui/chords/MidiWindow.h>
#include <ui/toolkit/RightBar.h>
#include <ui/toolkit/ScaledPicture.h>

#include <functional>

namespace Components
{
    /** The middle of the window: the arrangement view over the sky, and in the same place the import,
        share and chords views. It switches between the four views of the window (showing the matching
        bar of the top bar, and the side bars only at home) and wires the bars' buttons and fields.
        The bars must outlive it. Message thread only. */
    class MainWindow : public ZVComponent
    {
    public:
        enum class View
        {
            home,
            import,
            share,
            chords
        };

        MainWindow (Local::State* state, DawInfo* dawInfo, TopBar* topBar, LeftBar* leftBar, RightBar* rightBar);
        ~MainWindow() override;

        void subscribeToEvents() override {}

        //==============================================================================
        void showHome();
        void showImport();
        void showExport();
        void showMidi();

        View getView() const noexcept     { return view; }

        /** Called after every view switch; the editor shows or hides its logo button here, whichever
            path (one window, or every window through the events) switched the view. */
        std::function<void (View)> onViewShown;

        /** Called at the start of every paint with the area it paints (this view is opaque: the
            window's own paint does not run under it). */
        std::function<void (juce::Rectangle<int>)> onPaint;

        //==============================================================================
        /** The picture of the current arrangement for the share view. */
        juce::Image renderImage() const;

        /** Draws the key text into the import view, or the sky when it is no valid key. The picture
            is made from a private copy: the current arrangement and the other windows never see it. */
        void previewImportKey (const juce::String& text);

        /** The share bar's comment: stored as "username", drawn into the picture and carried by the key. */
        void storeComment();

        //==============================================================================
        ArrangementView& getArrangementView() noexcept     { return arrangementView; }
        ImportWindow& getImportWindow() noexcept           { return importWindow; }
        ExportWindow& getExportWindow() noexcept           { return exportWindow; }
        MidiWindow& getMidiWindow() noexcept               { return midiWindow; }
        ChordRowCommands& getChordRowCommands() noexcept   { return chordRowCommands; }

        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        /** Navigation of a click: with "UI Sync" every window through the event, else this one. */
        void navigate (View target);
        void showBars (View target);

        DawInfo* const dawInfo;
        TopBar& topBar;
        LeftBar& leftBar;
        RightBar& rightBar;
        ScaledPicture background;

        ArrangementView arrangementView;
        ExportWindow exportWindow;
        ImportWindow importWindow;
        MidiWindow midiWindow;
        ChordRowCommands chordRowCommands;

        View view = View::home;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };
}
