#pragma once

#include "MainWindow.h"

#include <engine/ZelvanoAudioProcessor.h>
#include <ui/toolkit/EditWindow.h>
#include <ui/toolkit/HostTooltipWindow.h>
#include <ui/toolkit/LookAndFeel.h>

#include <array>

/** The plug-in's window: the top, left and right bars, the main window and the overlays, sized from
    the UI scale and the instance's collapsed flag. It repaints itself every 16 ms, draws the level
    lines and the chord indicator over its children, and carries out the navigation and collapse
    events of every window of the process. The host creates it and destroys it when the window
    closes; the instance lives on. Message thread only. */
class ZelvanoAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::DragAndDropContainer,
                                    private juce::Timer
{
public:
    explicit ZelvanoAudioProcessorEditor (ZelvanoAudioProcessor&);
    ~ZelvanoAudioProcessorEditor() override;

    /** Sets the resize limits and the size from the scale and the collapsed flag. */
    void applySize();

    /** The widest window a host may make. */
    static constexpr int maxWidth = 5000;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    Components::TopBar& getTopBar() noexcept                          { return topBar; }
    Components::LeftBar& getLeftBar() noexcept                        { return leftBar; }
    Components::RightBar& getRightBar() noexcept                      { return rightBar; }
    Components::MainWindow& getMainWindow() noexcept                  { return mainWindow; }
    Components::ConfirmationWindow& getConfirmationWindow() noexcept  { return confirmationWindow; }
    Components::EditWindow& getEditWindow() noexcept                  { return editWindow; }
    Components::AboutWindow& getAboutWindow() noexcept                { return aboutWindow; }
    Components::SVGButton& getLogoButton() noexcept                   { return logoButton; }
    LookAndFeel& getWindowLookAndFeel() noexcept                      { return lookAndFeel; }

    /** How often the editor has asked for a size (tests of hosts that refuse one). */
    int getNumSizeRequests() const noexcept                           { return sizeRequests; }

    /** What the 16 ms timer does: repaint, and ask again for a height the host has not given. */
    void refresh();

private:
    void subscribeToEvents();
    void timerCallback() override    { refresh(); }
    void showLogoButtonFor (Components::MainWindow::View);
    void retintPictures();

    /** The height the window should have now. */
    int getWantedHeight() const;

    /** Where the bars and views lie: the window, or its top left part when the host keeps it
        larger than the scale, the fold and the widest window allow. */
    juce::Rectangle<int> getLayoutArea() const;

    ZelvanoAudioProcessor& processor;
    Local::State* const state;

    LookAndFeel lookAndFeel;
    Components::TopBar topBar;
    Components::LeftBar leftBar;
    Components::RightBar rightBar;
    Components::MainWindow mainWindow;
    Components::ConfirmationWindow confirmationWindow;
    Components::EditWindow editWindow;
    Components::AboutWindow aboutWindow;
    Components::SVGButton logoButton;
    juce::SharedResourcePointer<Components::HostTooltipWindow> tooltipWindow;
    Events::Subscriber subscriber;

    // The last height asked for and the height the window had then: a host that refuses a height is
    // asked once, not at every tick of the timer.
    int askedHeight = -1;
    int heightWhenAsked = -1;
    int sizeRequests = 0;

    // The theme faces the picture buttons were last tinted with.
    std::array<juce::Colour, 3> tintedFaces {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvanoAudioProcessorEditor)
};
