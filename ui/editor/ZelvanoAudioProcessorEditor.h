#pragma once

#include "FrameScheduler.h"
#include "MainWindow.h"

#include <engine/ZelvanoAudioProcessor.h>
#include <ui/toolkit/EditWindow.h>
#include <ui/toolkit/HostKeyboard.h>
#include <ui/toolkit/HostTooltips.h>
#include <ui/toolkit/LookAndFeel.h>

#include <array>
#include <vector>

/** The plug-in's window: the top, left and right bars, the main window and the overlays, sized from
    the UI scale and the instance's collapsed flag. Its timer runs the frames (see FrameScheduler:
    what changed, what to repaint, how soon to look again) and it tells them about input and paints;
    it draws the level lines and the chord indicator over its children, and carries out the
    navigation and collapse events of every window of the process. The host creates it and destroys
    it when the window closes; the instance lives on. Message thread only. */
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

    /** How long after the pointer's last move or press the tooltip window stays to show a tip: the
        tip's delay and a few of the tooltip window's own looks. */
    static constexpr double tooltipWatchMs = Components::HostTooltips::millisecondsBeforeTipAppears + 1000.0;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    //==============================================================================
    Components::TopBar& getTopBar() noexcept                          { return topBar; }
    Components::LeftBar& getLeftBar() noexcept                        { return leftBar; }
    Components::RightBar& getRightBar() noexcept                      { return rightBar; }
    Components::MainWindow& getMainWindow() noexcept                  { return mainWindow; }
    Components::ConfirmationWindow& getConfirmationWindow() noexcept  { return confirmationWindow; }
    Components::EditWindow& getEditWindow() noexcept                  { return editWindow; }
    Components::AboutWindow& getAboutWindow() noexcept                { return aboutWindow; }
    Components::SVGButton& getLogoButton() noexcept                   { return logoButton; }
    Components::HostTooltips& getTooltips() noexcept                  { return *tooltips; }
    LookAndFeel& getWindowLookAndFeel() noexcept                      { return lookAndFeel; }

    /** How often the editor has asked for a size (tests of hosts that refuse one). */
    int getNumSizeRequests() const noexcept                           { return sizeRequests; }

    /** What the frame timer does: repaint what changed, and ask again for a height the host has
        not given. */
    void refresh();

    /** Whether the window can be seen: shown, with a peer of some size, neither minimised nor
        hidden by the host. Asks the window system. */
    bool isOnScreen() const;

    /** Whether the last frame found the window out of sight; its frames then paint nothing and
        come every second until it is seen again, and the first frame after that repaints it whole. */
    bool isOutOfSight() const noexcept                                { return frames.isOutOfSight(); }

    /** The frames, whose tick the frame timer runs at (FrameScheduler::getTickMs). */
    const FrameScheduler& getFrames() const noexcept                  { return frames; }

    /** How often the editor's own paint ran, and how many frames asked for a repaint (tests of
        what a frame repaints). */
    int getNumPaints() const noexcept                                 { return numPaints; }
    int getNumRepaintingFrames() const noexcept                       { return numRepaintingFrames; }

private:
    /** Tells the editor about pointer events anywhere in the window, without taking them. */
    struct InputWatcher : public juce::MouseListener
    {
        explicit InputWatcher (ZelvanoAudioProcessorEditor& e) : editor (e) {}

        void mouseMove (const juce::MouseEvent& e) override                             { editor.pointerMoved (e.eventComponent); }
        void mouseEnter (const juce::MouseEvent& e) override                            { editor.pointerMoved (e.eventComponent); }
        void mouseExit (const juce::MouseEvent& e) override                             { editor.pointerMoved (e.eventComponent); }
        void mouseDrag (const juce::MouseEvent& e) override                             { editor.pointerMoved (e.eventComponent); }
        void mouseDown (const juce::MouseEvent&) override                               { editor.pointerPressed(); }
        void mouseUp (const juce::MouseEvent&) override                                 { editor.pointerPressed(); }
        void mouseDoubleClick (const juce::MouseEvent&) override                        { editor.pointerPressed(); }
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { editor.pointerPressed(); }

        ZelvanoAudioProcessorEditor& editor;
    };

    /** What the frames read of the window. */
    struct FrameWindow : public FrameScheduler::Window
    {
        explicit FrameWindow (ZelvanoAudioProcessorEditor& e) : editor (e) {}

        bool isOnScreen() override                      { return editor.isOnScreen(); }
        FrameScheduler::Values readValues() override    { return editor.readFrameValues(); }
        FrameScheduler::Places getPlaces() override     { return editor.getFramePlaces(); }

        ZelvanoAudioProcessorEditor& editor;
    };

    void subscribeToEvents();
    void timerCallback() override    { refresh(); }
    void showLogoButtonFor (Components::MainWindow::View);
    void retintPictures (const Theme&);

    void pointerMoved (juce::Component*);
    void pointerPressed();
    FrameScheduler::Values readFrameValues();
    FrameScheduler::Places getFramePlaces() const;
    bool positionMarkersMoved();
    void updatePositionMarkers();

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
    juce::SharedResourcePointer<Components::HostTooltips> tooltips;
    Events::Subscriber subscriber;
    Components::HostKeyboard hostKeyboard { *this };

    // The last height asked for and the height the window had then: a host that refuses a height is
    // asked once, not at every tick of the timer.
    int askedHeight = -1;
    int heightWhenAsked = -1;
    int sizeRequests = 0;

    // The theme faces the picture buttons were last tinted with.
    std::array<juce::Colour, 3> tintedFaces {};

    FrameWindow frameWindow { *this };
    FrameScheduler frames { frameWindow, [this] (int tickMs) { startTimer (tickMs); },
                            juce::Time::getMillisecondCounterHiRes() };

    // Whether the paint pass under way started at the window's corner: one from another corner came
    // from a view's own repaint between frames.
    bool inCornerBatch = false;
    juce::Component::SafePointer<juce::Component> pointerOwner;
    double lastPointerInputMs = 0.0;
    bool pointerInputSinceLastFrame = false;
    InputWatcher inputWatcher { *this };
    int numPaints = 0, numRepaintingFrames = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvanoAudioProcessorEditor)
};
