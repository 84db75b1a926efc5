#include "ZelvanoAudioProcessorEditor.h"

#include <engine/EventIds.h>
#include <platform/NativeWindow.h>
#include <ui/toolkit/HoverTarget.h>
#include <ui/toolkit/PopupOwner.h>
#include <ui/toolkit/Resources.h>
#include <ui/toolkit/ThemeColours.h>

#include <cmath>
#include <utility>

namespace
{
    constexpr float baseWidth = 1150.0f;
    constexpr float expandedHeight = 180.0f;
    constexpr float collapsedHeight = 40.0f;

    double now()
    {
        return juce::Time::getMillisecondCounterHiRes();
    }
}

ZelvanoAudioProcessorEditor::ZelvanoAudioProcessorEditor (ZelvanoAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      state (&p.state),
      lookAndFeel (state),
      topBar (state, &confirmationWindow, &p.dawInfo, &aboutWindow),
      leftBar (*state, &p.dawInfo),
      rightBar (state),
      mainWindow (state, &p.dawInfo, &topBar, &leftBar, &rightBar),
      confirmationWindow (state),
      editWindow (state),
      aboutWindow (state),
      logoButton (Resources::createLogoButton())
{
    // A window closed with a menu open, or while lengths were shown, must not leave this one
    // ignoring the pointer.
    state->setMenuOpen (false);
    state->setShowLengths (false);

    lookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colours::transparentBlack);
    rightBar.dawInfo = &p.dawInfo;

    setLookAndFeel (&lookAndFeel);

    // Only a field being edited takes the keyboard (see HostKeyboard).
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    const auto s = juce::jlimit (0.75f, 1.5f, state->getUiScale());
    setSize ((int) (baseWidth * s), (int) (expandedHeight * s));
    setResizable (true, true);
    applySize();

    tooltips->setLookAndFeel (&lookAndFeel);
    state->lookAndFeelProvider = [this]() -> juce::LookAndFeel* { return &lookAndFeel; };

    addAndMakeVisible (topBar);
    addAndMakeVisible (leftBar);
    addAndMakeVisible (rightBar);
    addAndMakeVisible (mainWindow);
    addChildComponent (editWindow);
    addChildComponent (aboutWindow);
    addChildComponent (confirmationWindow);
    addChildComponent (logoButton);

    logoButton.onClick = [this]
    {
        if (state->getGuiSync())
            Events::fire (state->global->events, EventIds::goToHome);
        else
            mainWindow.showHome();
    };

    mainWindow.onViewShown = [this] (Components::MainWindow::View view) { showLogoButtonFor (view); };

    mainWindow.onPaint = [this] (juce::Rectangle<int> area)
    {
        if (! inCornerBatch)
            frames.strayPainted (area + mainWindow.getPosition(), now());
    };

    subscribeToEvents();

    if (state->getGuiSync())
        Events::fire (state->global->events, EventIds::goToHome);

    addMouseListener (&inputWatcher, true);
    startTimer (frames.getTickMs());
}

ZelvanoAudioProcessorEditor::~ZelvanoAudioProcessorEditor()
{
    stopTimer();
    removeMouseListener (&inputWatcher);

    // Pop-ups of this window close now (another instance's stay open); their actions and closing
    // callbacks are guarded by the views' deletion checks, so none reaches what is destroyed below.
    Components::PopupOwner::closeAllIn (*this);

    state->lookAndFeelProvider = nullptr;

    juce::LookAndFeel* otherLookAndFeel = nullptr;
    {
        const juce::ScopedLock sl (state->global->instancesLock);

        for (auto* instance : state->global->instances)
        {
            if (instance->lookAndFeelProvider != nullptr)
            {
                otherLookAndFeel = instance->lookAndFeelProvider();
                break;
            }
        }
    }

    tooltips->setWanted (*this, false);
    tooltips->setLookAndFeel (otherLookAndFeel);
    setLookAndFeel (nullptr);
    subscriber.unlinkAll();
    mainWindow.onViewShown = nullptr;
    mainWindow.onPaint = nullptr;

    state->setMenuOpen (false);
    state->setShowLengths (false);
}

//==============================================================================
void ZelvanoAudioProcessorEditor::subscribeToEvents()
{
    auto& events = state->global->events;

    Events::subscribe (events, EventIds::resize, subscriber, [this] { applySize(); });

    Events::subscribe (events, EventIds::collapse, subscriber, [this]
    {
        state->setCollapsed (true);
        Events::fire (state->events, EventIds::collapsed);
    });

    Events::subscribe (events, EventIds::expand, subscriber, [this]
    {
        state->setCollapsed (false);
        Events::fire (state->events, EventIds::collapsed);
    });

    Events::subscribe (events, EventIds::goToHome, subscriber, [this] { mainWindow.showHome(); });
    Events::subscribe (events, EventIds::goToImport, subscriber, [this] { mainWindow.showImport(); });
    Events::subscribe (events, EventIds::goToExport, subscriber, [this] { mainWindow.showExport(); });
    Events::subscribe (events, EventIds::goToMidi, subscriber, [this] { mainWindow.showMidi(); });

    Events::subscribe (events, EventIds::goToAbout, subscriber, [this]
    {
        logoButton.setVisible (false);
        aboutWindow.setVisible (true);
        aboutWindow.toFront (false);
    });

    // An event of another window or instance changes what this one shows: its frames wake at once.
    // Fired on another thread (a host restoring a state), it is seen by the next frame instead.
    for (const auto* id : { &EventIds::arrangement, &EventIds::resize, &EventIds::collapse, &EventIds::expand,
                            &EventIds::goToHome, &EventIds::goToImport, &EventIds::goToExport, &EventIds::goToMidi,
                            &EventIds::goToAbout, &EventIds::midiWindow })
    {
        Events::subscribe (events, *id, subscriber, [this]
        {
            if (juce::MessageManager::existsAndIsCurrentThread())
                frames.wake (now());
        });
    }
}

void ZelvanoAudioProcessorEditor::showLogoButtonFor (Components::MainWindow::View view)
{
    // The way back from the chords view, whether one window or all of them switched.
    logoButton.setVisible (view == Components::MainWindow::View::chords);
    aboutWindow.setVisible (false);
}

//==============================================================================
int ZelvanoAudioProcessorEditor::getWantedHeight() const
{
    return (int) ((state->isCollapsed() ? collapsedHeight : expandedHeight) * state->getUiScale());
}

void ZelvanoAudioProcessorEditor::applySize()
{
    const auto s = state->getUiScale();
    const auto minWidth = (int) (s * baseWidth);
    const auto height = getWantedHeight();
    heightWhenAsked = getHeight();
    askedHeight = height;
    ++sizeRequests;

    setResizeLimits (minWidth, height, juce::jmax (minWidth, maxWidth), height);

    const auto width = getWidth() < minWidth ? minWidth : juce::jmin (getWidth(), juce::jmax (minWidth, maxWidth));
    const auto before = getLocalBounds();
    setSize (width, height);

    // A host that keeps the window at its size leaves no resize behind, but the scale or the fold
    // has changed all the same.
    if (getLocalBounds() == before)
        resized();
}

juce::Rectangle<int> ZelvanoAudioProcessorEditor::getLayoutArea() const
{
    // Hosts may keep a window larger than asked (some never shrink one, some force a width): the
    // layout keeps the size it wants at the top left, and the rest stays background.
    const auto widest = juce::jmax ((int) (state->getUiScale() * baseWidth), maxWidth);
    return { juce::jmin (getWidth(), widest), juce::jmin (getHeight(), getWantedHeight()) };
}

//==============================================================================
void ZelvanoAudioProcessorEditor::refresh()
{
    const auto wanted = getWantedHeight();
    const auto height = getHeight();

    // A host that answered this very request with this very height before refuses it: asking again
    // at every tick would only make it refuse 60 times a second.
    if (height != wanted && ! (wanted == askedHeight && height == heightWhenAsked))
        applySize();

    // The picture buttons take a new theme's colours before the frame that shows it.
    retintPictures (state->getTheme());
    const auto frame = frames.check (now());

    // Tips only for a pointer over a window in sight: the framework may think the pointer still
    // rests over a window the host hid under it. The tooltip window polls the pointer while it
    // exists, so a pointer that came to rest where no tip shows lets it go; its next move brings it
    // back, and a tip then shows after the usual delay.
    // Timed from the frame that sees the input: a frame a stalled machine delays still counts it.
    if (std::exchange (pointerInputSinceLastFrame, false))
        lastPointerInputMs = now();

    const auto pointerRecentlyUsed = now() - lastPointerInputMs < tooltipWatchMs;
    tooltips->setWanted (*this, ! frames.isOutOfSight() && tooltips->isPointerOver (*this)
                                    && (pointerRecentlyUsed || tooltips->isShowingTip()));

    if (! frame.repaints())
        return;

    ++numRepaintingFrames;

    if (frame.paint == FrameScheduler::Frame::Paint::whole)
        repaint();
    else
        for (const auto& area : frame.areas)
            repaint (area);

    updatePositionMarkers();
}

bool ZelvanoAudioProcessorEditor::isOnScreen() const
{
    for (auto* c = static_cast<const juce::Component*> (this); c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;

    auto* peer = getPeer();

    if (peer == nullptr || peer->getBounds().isEmpty())
        return false;

    return Platform::isWindowOnScreen (peer->getNativeHandle());
}

FrameScheduler::Values ZelvanoAudioProcessorEditor::readFrameValues()
{
    const auto theme = state->getTheme();
    FrameScheduler::Values values;
    values.whole.colours.reserve (theme.colours.size());

    for (const auto& entry : theme.colours)
        values.whole.colours.push_back (entry.colour);

    values.whole.scale = state->getUiScale();
    values.whole.collapsed = state->isCollapsed();
    values.whole.showLengths = state->getShowLengths();
    values.whole.menuOpen = state->isMenuOpen();
    values.whole.processEvents = state->global->events.getNumFirings();
    values.whole.modalComponents = juce::ModalComponentManager::getInstance()->getNumModalComponents();

    const auto& info = processor.dawInfo;
    values.levelIn = info.inputLevel.load (std::memory_order_relaxed);
    values.levelOut = info.outputLevel.load (std::memory_order_relaxed);
    values.bpm = info.bpm.load (std::memory_order_relaxed);
    values.trackName = info.getTrackName();
    values.markersMoved = positionMarkersMoved();
    values.hostPlaying = info.playing.load (std::memory_order_relaxed)
                      || info.global->playing.load (std::memory_order_relaxed);

    const auto showIndicator = state->global->sendMidi.load()
                            && ! values.whole.collapsed
                            && ! aboutWindow.isVisible()
                            && ! mainWindow.getImportWindow().isVisible()
                            && ! mainWindow.getExportWindow().isVisible();

    if (showIndicator)
    {
        const auto indicator = info.chordIndicator.load (std::memory_order_relaxed);
        values.indicator = indicator > 0.2f ? 27 : (indicator < -0.2f ? 28 : 13);
    }

    return values;
}

FrameScheduler::Places ZelvanoAudioProcessorEditor::getFramePlaces() const
{
    // Whole side bars, not strips of them: a repaint whose edge cuts through an antialiased shape
    // leaves that edge a shade off what a whole paint gives, and the bars' edges are edges of every
    // paint. The level lines run up the bars; the chord indicator lies on the left one's top.
    return { { 0, 0, leftBar.getWidth(), getHeight() }, rightBar.getBounds(), mainWindow.getBounds() };
}

bool ZelvanoAudioProcessorEditor::positionMarkersMoved()
{
    return mainWindow.getArrangementView().getPositionMarker().hasMoved()
        || topBar.midiBar.miniMap.getMarker().hasMoved();
}

void ZelvanoAudioProcessorEditor::updatePositionMarkers()
{
    mainWindow.getArrangementView().getPositionMarker().updateLine();
    topBar.midiBar.miniMap.getMarker().updateLine();
}

void ZelvanoAudioProcessorEditor::pointerMoved (juce::Component* target)
{
    pointerInputSinceLastFrame = true;
    frames.wake (now());

    if (target == nullptr || target == this || ! isParentOf (target))
        return;

    // A block or a combo box draws the hover of the child the pointer is over.
    target = &Components::HoverTarget::find (*target, *this);
    frames.pointerTouched (getLocalArea (target, target->getLocalBounds()), now());

    // The view the pointer left shows its hover no more.
    if (pointerOwner != nullptr && pointerOwner.getComponent() != target && isParentOf (pointerOwner))
        frames.pointerTouched (getLocalArea (pointerOwner, pointerOwner->getLocalBounds()), now());

    pointerOwner = target;
}

void ZelvanoAudioProcessorEditor::pointerPressed()
{
    pointerInputSinceLastFrame = true;
    FrameScheduler::inputInAnyWindow (now());
}

void ZelvanoAudioProcessorEditor::retintPictures (const Theme& theme)
{
    // The picture buttons keep copies in the theme's colours; a theme switch (a hidden code, or a
    // restored project) changes no size, so layout alone would leave them in the old colours.
    const std::array<juce::Colour, 3> faces { themeColour (theme, 12), themeColour (theme, 13), themeColour (theme, 15) };

    if (faces == tintedFaces)
        return;

    tintedFaces = faces;

    for (auto* button : { &logoButton, &leftBar.hueButton, &leftBar.chordsViewButton,
                          &topBar.homeBar.guideTrackButton, &topBar.midiBar.dragButton })
        button->applyTheme (*state);
}

//==============================================================================
void ZelvanoAudioProcessorEditor::paint (juce::Graphics& g)
{
    ++numPaints;
    frames.painted (now());

    // A batch from another corner came from a view's own repaint between frames.
    const auto clip = g.getClipBounds();
    inCornerBatch = clip.getPosition() == juce::Point<int>();

    if (! inCornerBatch)
        frames.strayPainted (clip, now());

    g.fillAll (themeColour (*state, 0));
}

void ZelvanoAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    // The end of a paint pass: the next one tells its own corner.
    const juce::ScopeGuard endOfPass { [this] { inCornerBatch = false; } };

    const auto s = state->getUiScale();
    const auto area = getLayoutArea();
    const auto w = (float) area.getWidth();
    const auto h = (float) area.getHeight();
    const auto& info = processor.dawInfo;

    const auto levelIn = info.inputLevel.load (std::memory_order_relaxed);
    const auto levelOut = info.outputLevel.load (std::memory_order_relaxed);

    g.setColour (themeColour (*state, 26));

    if (std::isfinite (levelIn))
        g.drawLine (0.0f, h - levelIn * h, 0.0f, h, 4.0f * s);

    if (std::isfinite (levelOut))
        g.drawLine (w, h - levelOut * h, w, h, 4.0f * s);

    const auto showIndicator = state->global->sendMidi.load()
                            && ! state->isCollapsed()
                            && ! aboutWindow.isVisible()
                            && ! mainWindow.getImportWindow().isVisible()
                            && ! mainWindow.getExportWindow().isVisible();

    if (! showIndicator)
        return;

    const auto unit = 8.0f * s;
    const auto margin = unit * 0.3f;
    const auto dot = unit * 0.75f;

    g.setColour (themeColour (*state, 0));
    g.fillRect (unit - margin, unit - margin, 2.0f * margin + dot, 2.0f * margin + dot);

    const auto indicator = info.chordIndicator.load (std::memory_order_relaxed);
    const auto role = indicator > 0.2f ? 27 : (indicator < -0.2f ? 28 : 13);
    g.setColour (themeColour (*state, role));
    g.fillEllipse (unit, unit, dot, dot);
}

std::unique_ptr<juce::ComponentTraverser> ZelvanoAudioProcessorEditor::createKeyboardFocusTraverser()
{
    return Components::HostKeyboard::createTraverser();
}

void ZelvanoAudioProcessorEditor::resized()
{
    const auto s = state->getUiScale();
    const auto area = getLayoutArea();
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    const auto collapsed = state->isCollapsed();

    aboutWindow.setBounds (0, 0, w, h);
    editWindow.setBounds (0, 0, w, h);

    const auto boxWidth = (int) (300.0f * s);
    const auto boxHeight = (int) (150.0f * s);
    confirmationWindow.setBounds (0, 0, w, h);
    confirmationWindow.setBoxSize (boxWidth, boxHeight);

    const auto f = (int) (40.0f * s);
    const auto leftWidth = juce::jmin (w, f);
    const auto rightWidth = juce::jmin (w - leftWidth, f);
    const auto middleWidth = w - leftWidth - rightWidth;

    leftBar.setBounds (0, 0, leftWidth, h);
    rightBar.setBounds (leftWidth + middleWidth, 0, rightWidth, h);

    if (collapsed)
    {
        topBar.setBounds (0, 0, middleWidth, 0);
        mainWindow.setBounds (leftWidth, 0, middleWidth, h);
    }
    else
    {
        const auto topHeight = juce::jmin (h, f);
        topBar.setBounds (leftWidth, 0, middleWidth, topHeight);
        mainWindow.setBounds (leftWidth, topHeight, middleWidth, h - topHeight);
    }

    const auto lb = leftBar.getWidth();
    const auto i = (int) (0.2 * lb);
    logoButton.setBounds (leftBar.getX() + i, leftBar.getY() + i, juce::jmax (0, lb - 2 * i),
                          juce::jmax (0, juce::jmin (leftBar.getHeight(), lb) - 2 * i));
    logoButton.applyTheme (*state);
}
