/*
 * Builds the top strip. The four view bars share the instance state, the confirmation overlay and
 * the host info, and only the home bar starts visible. All four are laid over the same left area,
 * so the main window can switch between them. The logo sits at the right end; pressing it opens
 * the settings menu.
 */
#include "TopBar.h"

#include <ui/toolkit/Resources.h>

namespace Components
{
    TopBar::TopBar (Local::State* instanceState, ConfirmationWindow* confirmation, DawInfo* dawInfo, AboutWindow* about)
        : ZVComponent (instanceState),
          homeBar (instanceState, confirmation, dawInfo),
          importBar (instanceState, confirmation, dawInfo),
          exportBar (instanceState, confirmation, dawInfo),
          midiBar (*instanceState, dawInfo),
          confirmationWindow (confirmation),
          aboutWindow (about),
          logo (Resources::createProductLogo())
    {
        addAndMakeVisible (homeBar);
        addChildComponent (importBar);
        addChildComponent (exportBar);
        addChildComponent (midiBar);

        subscribeToEvents();
    }

    TopBar::~TopBar()
    {
        unsubscribeFromEvents();
    }

    void TopBar::paint (juce::Graphics& g)
    {
        // The area is empty until the first layout.
        if (logo != nullptr && ! logoArea.isEmpty())
            logo->drawWithin (g, logoArea, juce::RectanglePlacement::xRight, 1.0f);
    }

    void TopBar::resized()
    {
        const auto s = state->getUiScale();
        const auto w = getWidth();
        const auto h = getHeight();
        const auto logoWidth = juce::jmin (w, (int) (150.0f * s));
        const auto barsWidth = w - logoWidth;
        // With h = 40, s = 1 and w = 1000, the inset is 4, giving a logo area of 854, 4, 142, 30.
        const auto inset = -(int) ((float) h * -0.1f);

        logoArea = { (float) (barsWidth + inset), (float) inset,
                     (float) juce::jmax (0, logoWidth - 2 * inset),
                     (float) juce::jmax (0, juce::jmax (0, h - 2 * inset) - (int) (0.05f * (float) h)) };

        // Hidden bars get bounds too, so one is already laid out when shown.
        for (auto* bar : { (juce::Component*) &homeBar, (juce::Component*) &importBar,
                           (juce::Component*) &exportBar, (juce::Component*) &midiBar })
            bar->setBounds (0, 0, barsWidth, h);
    }

    void TopBar::mouseDown (const juce::MouseEvent& event)
    {
        if (logoArea.contains (event.position))
            showSettingsMenu();
    }
}
