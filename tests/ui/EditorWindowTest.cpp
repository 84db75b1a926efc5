/*
 * Opens editors of real processor instances and checks window sizing across UI scales, collapse
 * and host limits, the layout of the bars, and navigation between views with and without UI Sync.
 * It also covers painted indicators and theme colours, the import and share bars, and the shared
 * tooltip window. The fixture turns UI Sync on and MIDI sending off around every test. setScale
 * stores the scale and fires the resize event that open editors react to. Settings and events
 * under state.global reach the editors of both processors, so a change made through one editor can
 * show in the other.
 */
#include "MouseInput.h"
#include "UiFixture.h"

#include <engine/EventIds.h>
#include <ui/arrangement/ArrangementPicture.h>
#include <ui/editor/ZelvanoAudioProcessorEditor.h>

#include <gmock/gmock.h>

namespace
{
    using View = Components::MainWindow::View;

    /** Editors of real plug-in instances, with "UI Sync" on, the scale at 1 and nothing collapsed. */
    class EditorTest : public UiTest
    {
    protected:
        EditorTest()
        {
            // Every test starts from UI Sync on and sending off, and the destructor restores the
            // same values for the next test.
            state.global->settings.setGuiSync (true);
            state.global->sendMidi.store (false);
        }

        ~EditorTest() override
        {
            state.global->settings.setGuiSync (true);
            state.global->sendMidi.store (false);
        }

        // Each call builds a new editor, so opening and resetting in turn checks what a fresh
        // window reads from the processor's state.
        static std::unique_ptr<ZelvanoAudioProcessorEditor> open (ZelvanoAudioProcessor& processor)
        {
            return std::make_unique<ZelvanoAudioProcessorEditor> (processor);
        }

        void setScale (float s)
        {
            state.setUiScale (s);
            // Open editors learn of the new scale through this resize event.
            Events::fire (state.global->events, EventIds::resize);
        }

        ZelvanoAudioProcessor processorA, processorB;
    };

    juce::Rectangle<int> boundsOf (const juce::Component& c)    { return c.getBounds(); }
}

//==============================================================================
TEST_F (EditorTest, OpensAtTheScaleAndCollapsesToAStrip)
{
    struct Case { float scale; int width, height, collapsedHeight; };

    // Width and height are 1150 by 180 times the scale with the fraction dropped, e.g. 1150 × 0.75
    // = 862.5 gives 862; the collapsed strip is 40 × scale high.
    for (const auto& c : { Case { 0.75f, 862, 135, 30 }, Case { 1.0f, 1150, 180, 40 },
                           Case { 1.25f, 1437, 225, 50 }, Case { 1.5f, 1725, 270, 60 } })
    {
        SCOPED_TRACE (c.scale);
        state.setUiScale (c.scale);
        processorA.state.setCollapsed (false);

        auto editor = open (processorA);
        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), c.height);

        // Collapsing keeps the width and changes only the height. The flag lives in the
        // processor's state, which is why a reopened editor starts collapsed.
        editor->getRightBar().toggleCollapsed();
        EXPECT_TRUE (processorA.state.isCollapsed());
        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), c.collapsedHeight);

        // A window opened for a collapsed instance starts collapsed.
        editor.reset();
        editor = open (processorA);
        EXPECT_EQ (editor->getHeight(), c.collapsedHeight);

        editor->getRightBar().toggleCollapsed();
        EXPECT_EQ (editor->getHeight(), c.height);
    }
}

TEST_F (EditorTest, LaysOutTheBarsExpandedAndCollapsed)
{
    auto editor = open (processorA);
    ASSERT_EQ (editor->getWidth(), 1150);

    // At scale 1 the side bars are 40 wide, and the top bar and main window share the 1070 pixels
    // between them (1150 - 2 × 40); the about window covers the whole editor.
    EXPECT_EQ (boundsOf (editor->getLeftBar()), juce::Rectangle<int> (0, 0, 40, 180));
    EXPECT_EQ (boundsOf (editor->getRightBar()), juce::Rectangle<int> (1110, 0, 40, 180));
    EXPECT_EQ (boundsOf (editor->getTopBar()), juce::Rectangle<int> (40, 0, 1070, 40));
    EXPECT_EQ (boundsOf (editor->getMainWindow()), juce::Rectangle<int> (40, 40, 1070, 140));
    EXPECT_EQ (boundsOf (editor->getLogoButton()), juce::Rectangle<int> (8, 8, 24, 24));
    EXPECT_EQ (boundsOf (editor->getAboutWindow()), juce::Rectangle<int> (0, 0, 1150, 180));
    EXPECT_EQ (editor->getConfirmationWindow().getBox().getWidth(), 300);
    EXPECT_EQ (editor->getConfirmationWindow().getBox().getHeight(), 150);

    editor->getRightBar().toggleCollapsed();
    // Collapsed, the top bar is zero high and the main window takes the 40-high strip.
    EXPECT_EQ (boundsOf (editor->getTopBar()), juce::Rectangle<int> (0, 0, 1070, 0));
    EXPECT_EQ (boundsOf (editor->getMainWindow()), juce::Rectangle<int> (40, 0, 1070, 40));
    editor->getRightBar().toggleCollapsed();
}

TEST_F (EditorTest, KeepsTheWidthWithinTheLimits)
{
    auto editor = open (processorA);

    // As a host resizing the window through the editor's constraints.
    editor->setBoundsConstrained ({ 0, 0, 6000, 180 });
    // 5000 is the widest allowed; asking for 500 by 400 gives the minimum width 1150 and the fixed
    // height 180 at this scale.
    EXPECT_EQ (editor->getWidth(), 5000);

    editor->setBoundsConstrained ({ 0, 0, 500, 400 });
    EXPECT_EQ (editor->getWidth(), 1150);
    EXPECT_EQ (editor->getHeight(), 180);

    // A width that still fits is kept through scale changes.
    editor->setBoundsConstrained ({ 0, 0, 3000, 180 });
    // Height follows the scale (180 × 1.5 = 270, 180 × 0.75 = 135), while a width inside the
    // limits is left as it is.
    setScale (1.5f);
    EXPECT_EQ (editor->getWidth(), 3000);
    EXPECT_EQ (editor->getHeight(), 270);
    setScale (0.75f);
    EXPECT_EQ (editor->getWidth(), 3000);
    EXPECT_EQ (editor->getHeight(), 135);

    // An unconstrained size from elsewhere comes back inside at the next size request.
    editor->setSize (7000, 135);
    setScale (1.0f);
    EXPECT_EQ (editor->getWidth(), 5000);
}

TEST_F (EditorTest, LaysOutForTheSizeAHostKeepsWhateverItAskedFor)
{
    auto editor = open (processorA);

    // Each step asks for a size; the host keeps its own (as one that never shrinks a window below
    // its first size, or forces a width), and the bars lie where the scale and the fold want them.
    struct Step
    {
        const char* what;
        std::function<void()> action;
        juce::Rectangle<int> kept, leftBar, topBar, mainWindow, rightBar;
    };

    // Width comes from the kept size held to the limits, and height from the scale and the fold. A
    // kept 7000 is laid out as 5000, giving a top bar of 5000 - 80 = 4920 and the right bar at
    // 4960. At scale 0.75 the kept 1150 holds 30-wide bars and a 1090 top bar, and collapsed bars
    // are 40 high inside a kept 180.
    const Step steps[] {
        { "collapse", [&] { editor->getRightBar().toggleCollapsed(); }, { 1150, 180 },
          { 0, 0, 40, 40 }, { 0, 0, 1070, 0 }, { 40, 0, 1070, 40 }, { 1110, 0, 40, 40 } },
        { "expand", [&] { editor->getRightBar().toggleCollapsed(); }, { 1150, 180 },
          { 0, 0, 40, 180 }, { 40, 0, 1070, 40 }, { 40, 40, 1070, 140 }, { 1110, 0, 40, 180 } },
        { "scale S", [&] { setScale (0.75f); }, { 1150, 180 },
          { 0, 0, 30, 135 }, { 30, 0, 1090, 30 }, { 30, 30, 1090, 105 }, { 1120, 0, 30, 135 } },
        { "scale M", [&] { setScale (1.0f); }, { 1150, 180 },
          { 0, 0, 40, 180 }, { 40, 0, 1070, 40 }, { 40, 40, 1070, 140 }, { 1110, 0, 40, 180 } },
        { "a forced width", [] {}, { 7000, 180 },
          { 0, 0, 40, 180 }, { 40, 0, 4920, 40 }, { 40, 40, 4920, 140 }, { 4960, 0, 40, 180 } },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.action();
        // The host's size is applied after the action, as a host that overrides the editor's
        // request would do.
        editor->setSize (step.kept.getWidth(), step.kept.getHeight());

        EXPECT_EQ (boundsOf (editor->getLeftBar()), step.leftBar);
        EXPECT_EQ (boundsOf (editor->getTopBar()), step.topBar);
        EXPECT_EQ (boundsOf (editor->getMainWindow()), step.mainWindow);
        EXPECT_EQ (boundsOf (editor->getRightBar()), step.rightBar);
    }
}

TEST_F (EditorTest, DamagedScaleSettingsGiveAUsableWindow)
{
    for (const auto& value : { juce::var ("junk"), juce::var (1.0e30), juce::var (-3.0), juce::var (0.0),
                               juce::var (std::numeric_limits<double>::quiet_NaN()), juce::var (std::numeric_limits<double>::infinity()) })
    {
        SCOPED_TRACE (value.toString());
        state.global->settings.setValue (state.global->settings.scale, value);

        auto editor = open (processorA);
        // Whatever the stored value is (text, huge, negative, zero, NaN or infinity), the window
        // ends up between the sizes of the 0.75 and 1.5 scales.
        EXPECT_GE (editor->getWidth(), 862);
        EXPECT_LE (editor->getWidth(), 1725);
        EXPECT_GE (editor->getHeight(), 135);
        EXPECT_LE (editor->getHeight(), 270);
    }

    // Puts a valid scale back into the shared settings for later tests.
    state.setUiScale (1.0f);
}

TEST_F (EditorTest, AsksARefusingHostOncePerWantedHeight)
{
    auto editor = open (processorA);
    const auto before = editor->getNumSizeRequests();

    // The host keeps the window 100 high whatever the editor asks.
    for (int tick = 0; tick < 10; ++tick)
    {
        // The editor asks once for the height it wants, and the same refused height on later ticks
        // adds no request.
        editor->setSize (1150, 100);
        editor->refresh();
    }

    EXPECT_EQ (editor->getNumSizeRequests(), before + 1);

    // Another height from the host, or another wanted height, is worth one more request each.
    editor->setSize (1150, 120);
    editor->refresh();
    editor->setSize (1150, 120);
    editor->refresh();
    // A new host height of 120 earns one more request, and repeating it does not.
    EXPECT_EQ (editor->getNumSizeRequests(), before + 2);

    processorA.state.setCollapsed (true);
    editor->setSize (1150, 120);
    editor->refresh();
    // Collapsing changes the wanted height to 40; this time the size is granted, so the height is
    // 40 and the count rises by one.
    EXPECT_EQ (editor->getHeight(), 40);
    EXPECT_EQ (editor->getNumSizeRequests(), before + 3);

    // A host that gives the wanted height is never asked again.
    for (int tick = 0; tick < 5; ++tick)
        editor->refresh();

    EXPECT_EQ (editor->getNumSizeRequests(), before + 3);
    processorA.state.setCollapsed (false);
}

//==============================================================================
TEST_F (EditorTest, NavigationFollowsUiSync)
{
    auto editorA = open (processorA);
    auto editorB = open (processorB);
    auto& mainA = editorA->getMainWindow();
    auto& mainB = editorB->getMainWindow();

    struct Case { bool sync; bool bothFollow; };

    // With sync off the second editor stays home on every switch, and with sync on it follows each
    // view.
    for (const auto& c : { Case { true, true }, Case { false, false } })
    {
        SCOPED_TRACE (c.sync);
        state.global->settings.setGuiSync (c.sync);
        mainA.showHome();
        mainB.showHome();

        // onClick is called directly, so the view switch completes within this call.
        editorA->getTopBar().homeBar.importTab.onClick();
        EXPECT_EQ (mainA.getView(), View::import);
        EXPECT_EQ (mainB.getView(), c.bothFollow ? View::import : View::home);
        EXPECT_TRUE (editorA->getTopBar().importBar.isVisible());
        // The left bar is hidden in the import view and comes back at home, together with the
        // right bar.
        EXPECT_FALSE (editorA->getLeftBar().isVisible());
        EXPECT_TRUE (mainA.getImportWindow().isVisible());

        editorA->getTopBar().importBar.homeButton.onClick();
        EXPECT_EQ (mainA.getView(), View::home);
        EXPECT_TRUE (editorA->getLeftBar().isVisible());
        EXPECT_TRUE (editorA->getRightBar().isVisible());

        editorA->getTopBar().homeBar.shareTab.onClick();
        EXPECT_EQ (mainA.getView(), View::share);
        EXPECT_EQ (mainB.getView(), c.bothFollow ? View::share : View::home);
        EXPECT_TRUE (mainA.getExportWindow().isVisible());
        EXPECT_TRUE (editorA->getTopBar().exportBar.isVisible());

        editorA->getTopBar().exportBar.homeButton.onClick();

        // The chords view, and the logo button as the way back, on both paths.
        editorA->getLeftBar().chordsViewButton.onClick();
        EXPECT_EQ (mainA.getView(), View::chords);
        EXPECT_EQ (mainB.getView(), c.bothFollow ? View::chords : View::home);
        EXPECT_TRUE (mainA.getMidiWindow().isVisible());
        EXPECT_TRUE (editorA->getTopBar().midiBar.isVisible());
        EXPECT_TRUE (editorA->getLogoButton().isVisible());
        // The logo button appears with the chords view, and in the second editor only when that
        // editor followed.
        EXPECT_EQ (editorB->getLogoButton().isVisible(), c.bothFollow);

        editorA->getLogoButton().onClick();
        EXPECT_EQ (mainA.getView(), View::home);
        EXPECT_FALSE (editorA->getLogoButton().isVisible());
        // In both cases the logo button takes both editors home, since without sync the second one
        // never left.
        EXPECT_EQ (mainB.getView(), View::home);
    }
}

TEST_F (EditorTest, ChordsViewFiresTheRowBeforeTheSwitch)
{
    auto editor = open (processorA);
    std::vector<juce::Identifier> fired;
    Events::Subscriber watcher;

    // Records the order in which the two events fire.
    for (const auto& id : { EventIds::midiWindow, EventIds::goToMidi })
        Events::subscribe (state.global->events, id, watcher, [&fired, id] { fired.push_back (id); });

    editor->getLeftBar().chordsViewButton.onClick();
    // With sync on, the chords button fires midiWindow before goToMidi; with it off it fires
    // neither and still switches its own view.
    EXPECT_THAT (fired, ::testing::ElementsAre (EventIds::midiWindow, EventIds::goToMidi));

    fired.clear();
    state.global->settings.setGuiSync (false);
    editor->getMainWindow().showHome();
    editor->getLeftBar().chordsViewButton.onClick();
    EXPECT_TRUE (fired.empty());
    EXPECT_EQ (editor->getMainWindow().getView(), View::chords);
}

TEST_F (EditorTest, OpeningAWindowSendsOthersHomeOnlyWithUiSync)
{
    auto editorA = open (processorA);

    for (const auto sync : { true, false })
    {
        state.global->settings.setGuiSync (sync);
        // editorB is declared inside the loop, so it is destroyed at the end of each pass. Opening
        // it with sync on sends editorA home; with sync off editorA stays in import.
        editorA->getMainWindow().showImport();

        auto editorB = open (processorB);
        EXPECT_EQ (editorA->getMainWindow().getView(), sync ? View::home : View::import);
        EXPECT_EQ (editorB->getMainWindow().getView(), View::home);
    }
}

TEST_F (EditorTest, AboutOverlayAndLogoButton)
{
    auto editor = open (processorA);
    editor->getLeftBar().chordsViewButton.onClick();
    ASSERT_TRUE (editor->getLogoButton().isVisible());

    Events::fire (state.global->events, EventIds::goToAbout);
    EXPECT_TRUE (editor->getAboutWindow().isVisible());
    // The about overlay hides the logo button, leaving for the chords view brings it back, and
    // going home hides it again.
    EXPECT_FALSE (editor->getLogoButton().isVisible());

    Events::fire (state.global->events, EventIds::goToMidi);
    EXPECT_FALSE (editor->getAboutWindow().isVisible());
    EXPECT_TRUE (editor->getLogoButton().isVisible());

    Events::fire (state.global->events, EventIds::goToHome);
    EXPECT_FALSE (editor->getLogoButton().isVisible());
}

//==============================================================================
TEST_F (EditorTest, LevelLinesAndChordIndicator)
{
    auto editor = open (processorA);
    auto& info = processorA.dawInfo;
    const auto background = juce::Colour (0xff123456);

    // Input at half level and output at full, painted over a known background colour.
    info.inputLevel.store (0.5f);
    info.outputLevel.store (1.0f);
    auto image = paintIntoImage (*editor, background);

    // Half of each 4-pixel line shows inside the window.
    EXPECT_TRUE (pixelIs (image, 0, 170, colour (26)));
    // With input at 0.5 the left line is lit at y 100 and 170 but not at 80, so it ends between
    // those rows of the 180-high window.
    EXPECT_TRUE (pixelIs (image, 1, 100, colour (26)));
    EXPECT_FALSE (pixelIs (image, 0, 80, colour (26)));
    // The full output level reaches the top right corner.
    EXPECT_TRUE (pixelIs (image, 1149, 5, colour (26)));

    // No indicator while sending is off: the chords-view button shows there.
    EXPECT_FALSE (pixelIs (image, 11, 11, colour (27)));

    state.global->sendMidi.store (true);

    struct Case { float indicator; int role; };

    // Above 0.2 shows role 27 and below -0.2 shows role 28, while anything from -0.2 to 0.2
    // inclusive shows role 13; 0.21 and -0.21 sit just past the thresholds.
    for (const auto& c : { Case { 1.0f, 27 }, Case { 0.21f, 27 }, Case { 0.2f, 13 }, Case { 0.0f, 13 },
                           Case { -0.2f, 13 }, Case { -0.21f, 28 }, Case { -1.0f, 28 } })
    {
        SCOPED_TRACE (c.indicator);
        info.chordIndicator.store (c.indicator);
        image = paintIntoImage (*editor, background);
        EXPECT_TRUE (pixelIs (image, 11, 11, colour (c.role)));
        // The pixel at (6, 6) keeps role 0 whatever the indicator shows.
        EXPECT_TRUE (pixelIs (image, 6, 6, colour (0)));
    }

    // Not in the import and share views, nor collapsed; the level lines stay.
    info.chordIndicator.store (1.0f);

    // The unary plus turns each captureless lambda into a plain function pointer, so both fit in
    // one initializer list.
    for (auto* show : { +[] (Components::MainWindow& m) { m.showImport(); }, +[] (Components::MainWindow& m) { m.showExport(); } })
    {
        show (editor->getMainWindow());
        image = paintIntoImage (*editor, background);
        EXPECT_FALSE (pixelIs (image, 11, 11, colour (27)));
        EXPECT_TRUE (pixelIs (image, 0, 170, colour (26)));
    }

    editor->getMainWindow().showHome();
    editor->getRightBar().toggleCollapsed();
    image = paintIntoImage (*editor, background);
    EXPECT_FALSE (pixelIs (image, 11, 11, colour (27)));
    // Collapsed, the level line is still drawn, here at y 35 in the 40-high strip.
    EXPECT_TRUE (pixelIs (image, 0, 35, colour (26)));
    editor->getRightBar().toggleCollapsed();
}

TEST_F (EditorTest, PictureButtonsFollowAThemeSwitch)
{
    auto editor = open (processorA);
    auto& button = editor->getLeftBar().chordsViewButton;

    // Counts the pixels of the button, painted over magenta, that exactly match the wanted colour.
    auto count = [&] (juce::Colour wanted)
    {
        const auto image = paintIntoImage (button, juce::Colours::magenta);
        int n = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y) == wanted ? 1 : 0;

        return n;
    };

    const auto normalFace = colour (13);
    ASSERT_GT (count (normalFace), 10);

    // A switch changes no size: the next tick of the window's timer recolours the pictures.
    state.applyTheme (Themes::Modern());
    // refresh() stands in for the timer tick that recolours the pictures after the switch.
    editor->refresh();
    const auto modernFace = colour (13);
    ASSERT_NE (modernFace, normalFace);
    // No pixel keeps the old face colour, and more than ten take the new one.
    EXPECT_EQ (count (normalFace), 0);
    EXPECT_GT (count (modernFace), 10);

    // Restores the default theme, since the theme lives in shared state.
    state.applyTheme (Themes::Normal());
}

TEST_F (EditorTest, TrackNameShowsOnceTheHostNamesTheTrack)
{
    auto editor = open (processorA);
    auto& main = editor->getMainWindow();
    // The strip at the top left of the main window where the track name is drawn.
    const auto nameArea = juce::Rectangle<int> (16, 0, 200, 20);

    auto countNamePixels = [&]
    {
        const auto image = paintIntoImage (main);
        int count = 0;

        // Counts pixels within a tolerance of 40 of role 3, so that anti-aliased text edges count
        // too.
        for (int y = nameArea.getY(); y < nameArea.getBottom(); ++y)
            for (int x = nameArea.getX(); x < nameArea.getRight(); ++x)
                count += isNear (image.getPixelAt (x, y), colour (3), 40) ? 1 : 0;

        return count;
    };

    const auto without = countNamePixels();
    processorA.dawInfo.setTrackName ("Bass");
    const auto with = countNamePixels();
    processorA.dawInfo.setTrackName ({});

    EXPECT_GT (with, without + 20);
    // After the name is cleared the count stays at the named value, so clearing does not remove
    // the drawn name.
    EXPECT_EQ (countNamePixels(), with);
}

//==============================================================================
TEST_F (EditorTest, ShareCommentReachesTheSettingPictureAndKey)
{
    auto editor = open (processorA);
    auto& bar = editor->getTopBar().exportBar;
    auto& main = editor->getMainWindow();
    // Starts with no user name, so typing "Mia" is a change.
    state.global->settings.setUserName ({});

    main.showExport();
    EXPECT_EQ (bar.keyField.getText(), state.global->getShareKey());
    const auto keyBefore = bar.keyField.getText();
    const auto before = main.getExportWindow().getDecoratedPicture().createCopy();

    bar.commentField.setText ("Mia", true);
    // The field's change is handled through posted messages, which are dispatched before checking.
    zelvano::test::dispatchPendingMessages();
    EXPECT_EQ (state.global->settings.getUserName(), "Mia");
    EXPECT_EQ (bar.keyField.getText(), state.global->getShareKey());
    // The comment becomes the user name and goes into the share key, so the key changes.
    EXPECT_NE (bar.keyField.getText(), keyBefore);

    const auto after = main.getExportWindow().getDecoratedPicture();
    bool differs = false;

    // Scans the top 400 by 60 pixels of the decorated picture for any pixel that differs from the
    // copy taken before typing.
    for (int y = 0; y < 60 && ! differs; ++y)
        for (int x = 0; x < 400 && ! differs; ++x)
            differs = before.getPixelAt (x, y) != after.getPixelAt (x, y);

    EXPECT_TRUE (differs);

    // The picture's file name is the key field's text; "Save Image" asks where to save.
    EXPECT_EQ (main.getExportWindow().keyTextProvider(), bar.keyField.getText());
    bar.saveImageButton.onClick();
    // The test services record exactly one save dialog request.
    EXPECT_EQ (services.saveDialogs.size(), 1u);

    state.global->settings.setUserName ({});
}

TEST_F (EditorTest, ImportPreviewLeavesTheCurrentArrangementAlone)
{
    auto editor = open (processorA);
    auto& main = editor->getMainWindow();
    auto& field = editor->getTopBar().importBar.keyField;
    // The last stored arrangement's text serves as a valid key.
    ASSERT_FALSE (state.global->storedArrangements.empty());
    const auto key = state.global->storedArrangements.back().text;

    int arrangementEvents = 0;
    Events::Subscriber watcher;
    Events::subscribe (state.global->events, EventIds::arrangement, watcher, [&] { ++arrangementEvents; });

    const auto currentKey = state.global->getShareKey();
    editor->getTopBar().homeBar.importTab.onClick();

    field.setText (key, true);
    zelvano::test::dispatchPendingMessages();
    EXPECT_TRUE (main.getImportWindow().getPreview().isValid());
    // Previewing leaves the current share key as it was and fires no arrangement event.
    EXPECT_EQ (state.global->getShareKey(), currentKey);
    EXPECT_EQ (arrangementEvents, 0);

    field.setText (key + ".jpg", true);
    zelvano::test::dispatchPendingMessages();
    // A trailing ".jpg" is stripped from the field, and the remaining key still previews.
    EXPECT_EQ (field.getText(), key);
    EXPECT_TRUE (main.getImportWindow().getPreview().isValid());

    field.setText ("not a key", true);
    zelvano::test::dispatchPendingMessages();
    // Text that is not a key clears the preview.
    EXPECT_FALSE (main.getImportWindow().getPreview().isValid());

    // Entering the view again starts without a preview or text.
    field.setText (key, true);
    zelvano::test::dispatchPendingMessages();
    main.showImport();
    EXPECT_FALSE (main.getImportWindow().getPreview().isValid());
    EXPECT_TRUE (field.getText().isEmpty());
}

TEST_F (EditorTest, ImportPreviewDrawsTheKeysCommentAndHomeKeepsTheCurrentOne)
{
    auto editorA = open (processorA);
    auto editorB = open (processorB);
    auto& main = editorA->getMainWindow();
    auto& field = editorA->getTopBar().importBar.keyField;
    auto& current = state.global->arrangement;

    const auto commentBefore = current.getComment();
    current.setComment ("Own");
    // The current arrangement's key with its own comment, taken before the other editor's share
    // bar is touched, to compare after returning home.
    const auto currentKey = current.encodeShareKey (Arrangement::ownComment);

    // A name typed in the other instance's share bar travels in the key that bar shows.
    editorB->getMainWindow().showExport();
    editorB->getTopBar().exportBar.commentField.setText ("Mia", true);
    zelvano::test::dispatchPendingMessages();
    const auto typedKey = editorB->getTopBar().exportBar.keyField.getText();

    struct Case { juce::String key, comment; };
    // A fixed key whose comment is "Al", and the key the other editor shows after "Mia" was typed
    // as its comment.
    const Case cases[] { { "Demo_Song$Zelvano$2kaj46PJDREXHdr$", "Al" }, { typedKey, "Mia" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.comment);
        editorA->getTopBar().homeBar.importTab.onClick();
        field.setText (c.key, true);
        zelvano::test::dispatchPendingMessages();

        const auto& preview = main.getImportWindow().getPreview();
        ASSERT_TRUE (preview.isValid());

        const auto keyed = Components::ImportBar::decodePreview (c.key);
        ASSERT_TRUE (keyed.has_value());

        const auto decorated = [&] (const juce::String& comment)
        {
            // Renders the keyed arrangement and decorates it with the given comment and its name,
            // as a reference for the preview.
            auto image = Components::ArrangementPicture::render (processorA.state, keyed->getSnapshot(), keyed->getGenre());
            Components::ArrangementPicture::decorate (image, processorA.state, comment, keyed->getName());
            return image;
        };

        // The comment's rectangle at the top left, clear of the centred name.
        const auto withComment = decorated (c.comment);
        const auto withoutComment = decorated ({});
        int sameAsComment = 0, differFromNone = 0;
        const juce::Rectangle<int> area (8, 8, 400, 40);

        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                sameAsComment += preview.getPixelAt (x, y) == withComment.getPixelAt (x, y) ? 1 : 0;
                differFromNone += preview.getPixelAt (x, y) != withoutComment.getPixelAt (x, y) ? 1 : 0;
            }
        }

        // Every pixel of the comment's area matches the render with the key's comment, and more
        // than 50 differ from the render with no comment.
        EXPECT_EQ (sameAsComment, area.getWidth() * area.getHeight());
        EXPECT_GT (differFromNone, 50);

        // Home shows the current arrangement, its own comment untouched.
        editorA->getTopBar().importBar.homeButton.onClick();
        EXPECT_EQ (main.getView(), View::home);
        // Going home leaves the current arrangement's comment and key unchanged.
        EXPECT_EQ (current.getComment(), "Own");
        EXPECT_EQ (current.encodeShareKey (Arrangement::ownComment), currentKey);
    }

    // Typing in the share bar set the global user name, so it is cleared and the comment restored.
    state.global->settings.setUserName ({});
    current.setComment (commentBefore);
}

TEST_F (EditorTest, ArrangementChangesRebuildEveryWindow)
{
    auto editorA = open (processorA);
    auto editorB = open (processorB);
    const auto blocks = editorB->getMainWindow().getArrangementView().getNumBlocks();

    processorA.state.insertBlock (BlockType::Verse, 0);
    Events::fire (state.global->events, EventIds::arrangement);
    // The arrangement event rebuilds the views of both editors, not only the one whose processor
    // changed.
    EXPECT_EQ (editorB->getMainWindow().getArrangementView().getNumBlocks(), blocks + 1);
    EXPECT_EQ (editorA->getMainWindow().getArrangementView().getNumBlocks(), blocks + 1);

    // Removes the inserted block and fires again, so the shared arrangement is back for later
    // tests.
    processorA.state.removeBlock (0);
    Events::fire (state.global->events, EventIds::arrangement);
}

//==============================================================================
TEST_F (EditorTest, ClosingAWindowWithAMenuOpenLeavesTheNextOneWorking)
{
    zelvano::test::DesktopWindow desktop ({ 100, 100, 1150, 180 });
    auto editor = open (processorA);
    desktop.addAndMakeVisible (*editor);

    // A block menu, as a right-click opens it.
    auto* block = editor->getMainWindow().getArrangementView().getBlock (0);
    ASSERT_NE (block, nullptr);
    // Opening a block's context menu sets the menu-open flag in the processor's state.
    block->showContextMenu();
    ASSERT_TRUE (processorA.state.isMenuOpen());
    processorA.state.setShowLengths (true);

    editor.reset();
    // Once posted messages run after the editor is destroyed with the menu open, both the menu
    // flag and the show-lengths flag are clear.
    zelvano::test::dispatchPendingMessages();
    EXPECT_FALSE (processorA.state.isMenuOpen());
    EXPECT_FALSE (processorA.state.getShowLengths());

    // Flags left set by anything else are cleared when a window opens, and its first hover counts.
    processorA.state.setMenuOpen (true);
    editor = open (processorA);
    desktop.addAndMakeVisible (*editor);
    // A freshly opened editor clears a menu-open flag left set by anything else.
    EXPECT_FALSE (processorA.state.isMenuOpen());

    auto& view = editor->getMainWindow().getArrangementView();
    auto& first = *view.getBlock (0);
    // Opens the view's pointer gate so this first move counts as a hover.
    view.openPointerGate();
    // A move at 60% of the block's height gives a non-zero pointer state for that block's type.
    first.mouseMove (mouseEvent (first, {}, { (float) first.getWidth() / 2.0f, (float) first.getHeight() * 0.6f }));
    EXPECT_NE (processorA.state.getPartPointerState (processorA.state.getBlockInfo (0).type), 0);
}

TEST_F (EditorTest, TooltipWindowFollowsTheOpenEditors)
{
    auto editorA = open (processorA);
    auto editorB = open (processorB);

    {
        juce::SharedResourcePointer<Components::HostTooltips> tooltips;
        // Three references: this pointer and one for each of the two open editors.
        EXPECT_EQ (tooltips.getReferenceCount(), 3);

        // Made only while a window wants tips, in the look-and-feel of an open window.
        EXPECT_EQ (tooltips->getWindow(), nullptr);
        // The tooltip window exists only while some editor wants tips.
        tooltips->setWanted (*editorA, true);
        ASSERT_NE (tooltips->getWindow(), nullptr);

        editorB.reset();
        // After an editor closes, the tooltips and their window use the look-and-feel of the
        // editor still open.
        EXPECT_EQ (tooltips->getLookAndFeel(), &editorA->getWindowLookAndFeel());
        EXPECT_EQ (&tooltips->getWindow()->getLookAndFeel(), &editorA->getWindowLookAndFeel());

        editorB = open (processorB);
        tooltips->setWanted (*editorB, true);
        editorA.reset();
        ASSERT_NE (tooltips->getWindow(), nullptr);
        EXPECT_EQ (&tooltips->getWindow()->getLookAndFeel(), &editorB->getWindowLookAndFeel());

        tooltips->setWanted (*editorB, false);
        // Once no editor wants tips the window is gone, but the look-and-feel of the open editor
        // is kept.
        EXPECT_EQ (tooltips->getWindow(), nullptr);
        EXPECT_EQ (tooltips->getLookAndFeel(), &editorB->getWindowLookAndFeel());
    }

    editorB.reset();
    juce::SharedResourcePointer<Components::HostTooltips> fresh;
    // With every editor closed, only this pointer holds the shared tooltips.
    EXPECT_EQ (fresh.getReferenceCount(), 1);
}

//==============================================================================
TEST_F (EditorTest, ConfirmationBoxTakesTheHostsContentScaleInTheMiddleOfTheWindow)
{
    // The box is drawn inside the window, so a host's content scale reaches it with the window's.
    for (const auto scale : { 1.5f, 2.0f })
    {
        SCOPED_TRACE (scale);
        auto editor = open (processorA);
        // The host's content scale is applied to the whole editor.
        editor->setScaleFactor (scale);

        auto& confirmation = editor->getConfirmationWindow();
        confirmation.getInputField().setVisible (true);
        confirmation.show ("Rename Arrangement As...");

        const auto field = confirmation.getInputField().getScreenBounds();
        const auto window = editor->getScreenBounds();
        // The field keeps its 250 by 30 layout size times the host scale, within a pixel, and
        // stays horizontally centred in the window.
        EXPECT_NEAR (field.getWidth(), 250 * scale, 1);
        EXPECT_NEAR (field.getHeight(), 30 * scale, 1);
        EXPECT_NEAR (field.getCentreX(), window.getCentreX(), 1);
    }
}
