/*
 * Lays out the middle of the editor: a sky background, the arrangement view, and three overlay
 * views that all fill the same bounds, of which showBars makes only the matching ones visible.
 * Clicks on the bars go through navigate(), which with UI Sync fires global events and otherwise
 * calls the show methods of this window directly. Each show method first sets visibility with
 * showBars(), then does its own setup and finally calls onViewShown. The constructor hands the
 * bars callbacks that capture this window, and the destructor clears every one of them.
 */
#include "MainWindow.h"

#include <engine/EventIds.h>
#include <ui/arrangement/ArrangementPicture.h>
#include <ui/toolkit/Resources.h>
#include <ui/toolkit/TextField.h>
#include <ui/toolkit/ThemeColours.h>
#include <ui/toolkit/Typefaces.h>

namespace Components
{
    // The bar pointers are dereferenced at once, so none of them may be null.
    MainWindow::MainWindow (Local::State* instanceState, DawInfo* info, TopBar* top, LeftBar* left, RightBar* right)
        : ZVComponent (instanceState),
          dawInfo (info),
          topBar (*top),
          leftBar (*left),
          rightBar (*right),
          background (Resources::getSky()),
          arrangementView (*instanceState, info),
          exportWindow (*instanceState, top),
          importWindow (*instanceState),
          midiWindow (*instanceState, info),
          chordRowCommands (*instanceState, top->midiBar, midiWindow)
    {
        // The sky covers the whole window: nothing behind it needs painting.
        setOpaque (true);

        addAndMakeVisible (arrangementView);
        // The import, export and MIDI views start hidden, and showBars() decides which of them
        // appears.
        addChildComponent (exportWindow);
        addChildComponent (importWindow);
        addChildComponent (midiWindow);

        // These lambdas capture `this` in components the window does not own, which is why the
        // destructor sets each one back to nullptr.
        topBar.importBar.homeButton.onClick = [this] { navigate (View::home); };
        topBar.exportBar.homeButton.onClick = [this] { navigate (View::home); };
        topBar.homeBar.importTab.onClick = [this] { navigate (View::import); };
        topBar.homeBar.shareTab.onClick = [this] { navigate (View::share); };
        leftBar.chordsViewButton.onClick = [this] { navigate (View::chords); };

        topBar.exportBar.commentField.onTextChange = [this] { storeComment(); };
        topBar.exportBar.saveImageButton.onClick = [this] { exportWindow.saveImage(); };
        // The export view reads the key lazily, so it always gets what the key field holds at that
        // moment.
        exportWindow.keyTextProvider = [this] { return topBar.exportBar.keyField.getText(); };
        topBar.importBar.onPreview = [this] (const juce::String& text) { previewImportKey (text); };

        subscribeToEvents();
    }

    MainWindow::~MainWindow()
    {
        // Unsubscribing comes first, so no event reaches the window while it is being torn down.
        unsubscribeFromEvents();

        // The bars belong to the top bar, which outlives this window: leave nothing pointing here.
        topBar.importBar.homeButton.onClick = nullptr;
        topBar.exportBar.homeButton.onClick = nullptr;
        topBar.homeBar.importTab.onClick = nullptr;
        topBar.homeBar.shareTab.onClick = nullptr;
        leftBar.chordsViewButton.onClick = nullptr;
        topBar.exportBar.commentField.onTextChange = nullptr;
        topBar.exportBar.saveImageButton.onClick = nullptr;
        topBar.importBar.onPreview = nullptr;
    }

    //==============================================================================
    void MainWindow::navigate (View target)
    {
        // With UI Sync the click only fires events and returns at once; this window is not
        // switched directly here.
        if (state->getGuiSync())
        {
            auto& events = state->global->events;

            switch (target)
            {
                case View::home:    Events::fire (events, EventIds::goToHome); break;
                case View::import:  Events::fire (events, EventIds::goToImport); break;
                case View::share:   Events::fire (events, EventIds::goToExport); break;
                // The chords view fires two events, the MIDI window event first and then goToMidi.
                case View::chords:  Events::fire (events, EventIds::midiWindow);
                                    Events::fire (events, EventIds::goToMidi); break;
            }

            return;
        }

        // Without UI Sync, only this window switches.
        switch (target)
        {
            case View::home:    showHome(); break;
            case View::import:  showImport(); break;
            case View::share:   showExport(); break;
            case View::chords:  showMidi(); break;
        }
    }

    void MainWindow::showBars (View target)
    {
        view = target;
        topBar.homeBar.setVisible (target == View::home);
        topBar.importBar.setVisible (target == View::import);
        topBar.exportBar.setVisible (target == View::share);
        topBar.midiBar.setVisible (target == View::chords);
        leftBar.setVisible (target == View::home);
        rightBar.setVisible (target == View::home);
        importWindow.setVisible (target == View::import);
        // The export view is always hidden here; showExport() shows it only after its picture and
        // fields are filled.
        exportWindow.setVisible (false);
        midiWindow.setVisible (target == View::chords);
    }

    void MainWindow::showHome()
    {
        showBars (View::home);

        if (onViewShown != nullptr)
            onViewShown (view);
    }

    void MainWindow::showImport()
    {
        showBars (View::import);
        // A preview left from an earlier visit is cleared, and the key field is styled with empty
        // text.
        importWindow.clearPreview();
        styleTextField (topBar.importBar.keyField, *state, {});
        importWindow.repaint();

        if (onViewShown != nullptr)
            onViewShown (view);
    }

    void MainWindow::showExport()
    {
        showBars (View::share);
        // The share picture is rendered anew each time the view opens, so it matches the current
        // arrangement.
        exportWindow.setPicture (renderImage());

        // Filling the comment field runs storeComment, which also fills the key field.
        styleTextField (topBar.exportBar.keyField, *state, state->global->getShareKey());
        styleTextField (topBar.exportBar.commentField, *state, state->global->settings.getUserName());
        // toFront(false) raises the view above its siblings without taking keyboard focus.
        exportWindow.setVisible (true);
        exportWindow.toFront (false);

        if (onViewShown != nullptr)
            onViewShown (view);
    }

    void MainWindow::showMidi()
    {
        showBars (View::chords);
        chordRowCommands.enterChordsView();

        if (onViewShown != nullptr)
            onViewShown (view);
    }

    //==============================================================================
    juce::Image MainWindow::renderImage() const
    {
        return ArrangementPicture::renderCurrent (*state);
    }

    void MainWindow::previewImportKey (const juce::String& text)
    {
        // An empty optional, meaning text that is no valid key, clears the preview and draws
        // nothing.
        const auto preview = ImportBar::decodePreview (text);

        if (! preview.has_value())
        {
            importWindow.clearPreview();
            return;
        }

        // The preview is a copy, and a copy starts without a comment; its key still carries the comment.
        DecodedShareKey decoded;
        // If the key does not decode as valid, the comment stays empty.
        const auto comment = preview->getShareKey().decode (decoded) == ShareKey::valid ? decoded.comment : juce::String();

        importWindow.setPreview (ArrangementPicture::render (*state, preview->getSnapshot(), preview->getGenre()),
                                 comment, preview->getName());
    }

    void MainWindow::storeComment()
    {
        auto& settings = state->global->settings;
        // The name is stored first, so the picture decoration and the share key made right after
        // both read the new text.
        settings.setUserName (topBar.exportBar.commentField.getText());
        exportWindow.decoratePicture();
        styleTextField (topBar.exportBar.keyField, *state, state->global->getShareKey());
    }

    //==============================================================================
    void MainWindow::paint (juce::Graphics& g)
    {
        // The hook runs before anything is drawn and gets the clip area of this paint.
        if (onPaint != nullptr)
            onPaint (g.getClipBounds());

        // When the sky picture is missing, theme colour 0 fills the window instead, so the view
        // still paints every pixel as an opaque component must.
        if (background.isValid())
            background.draw (g, getLocalBounds());
        else
            g.fillAll (themeColour (*state, 0));

        // Without host info there is no track name to draw.
        if (dawInfo == nullptr)
            return;

        // The name is drawn only when the host gives one.
        if (const auto trackName = dawInfo->getTrackName())
        {
            const auto s = state->getUiScale();
            const auto w = getWidth();
            const auto x = 16.0f * s;
            g.setColour (themeColour (*state, 3));
            g.setFont (makeFont (robotoRegular(), 16.0f));
            // The text box starts at 16*s and runs to the right edge, no taller than 20*s; with s
            // = 1.25 and a width of 400 this gives x = 20, a width of 380 and a height of
            // min(height, 25), and jmax keeps the width at zero on a window narrower than x.
            g.drawText (*trackName, juce::Rectangle<float> (x, 0.0f, juce::jmax (0.0f, (float) w - x),
                                                            juce::jmin ((float) getHeight(), 20.0f * s)),
                        juce::Justification::centredLeft, true);
        }
    }

    void MainWindow::resized()
    {
        const auto area = getLocalBounds();

        // All four child views get the full bounds; visibility alone decides which one is seen.
        for (auto* child : { (juce::Component*) &arrangementView, (juce::Component*) &exportWindow,
                             (juce::Component*) &importWindow, (juce::Component*) &midiWindow })
            child->setBounds (area);
    }
}
