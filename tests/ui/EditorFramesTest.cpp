#include "NativeWindows.h"
#include "UiFixture.h"

#include <engine/EventIds.h>
#include <ui/editor/ZelvanoAudioProcessorEditor.h>

namespace
{
    namespace native = zelvano::test::native;

    /** A window of the host, as a Linux host lends one to a plug-in: the editor lies in it, and the
        host hides and shows it (rather than closing the editor). */
    struct HostWindow
    {
        HostWindow() : window (native::createHostWindow (1200, 300)) {}
        ~HostWindow()    { native::destroyHostWindow (window); }

        void show()      { native::showHostWindow (window, true); }
        void hide()      { native::showHostWindow (window, false); }

        void* window;
    };

    /** An editor of a real instance in a host window on the display, with its frames run by hand. */
    class EditorFramesTest : public UiTest
    {
    protected:
        EditorFramesTest()
        {
            state.global->settings.setGuiSync (true);
            state.global->sendMidi.store (true);
            processor.dawInfo.chordIndicator.store (0.0f);
            processor.dawInfo.global->position.store (0.0);

            if (! native::hasDisplay())
                return;

            host = std::make_unique<HostWindow>();
            editor = std::make_unique<ZelvanoAudioProcessorEditor> (processor);
            editor->setTopLeftPosition (0, 0);
            editor->addToDesktop (0, host->window);
            editor->setVisible (true);
            runFrames();
        }

        ~EditorFramesTest() override
        {
            editor.reset();
            host.reset();
            state.global->sendMidi.store (false);
            state.applyTheme (Themes::Normal());
        }

        /** Lets X events arrive, then runs the editor's frames and paints what they asked for. */
        void runFrames (int frames = 3)
        {
            for (int i = 0; i < frames; ++i)
            {
                native::sync();
                zelvano::test::dispatchPendingMessages();
                editor->refresh();

                if (auto* peer = editor->getPeer())
                    peer->performAnyPendingRepaintsNow();
            }

            native::sync();
        }

        /** Runs frames until the condition holds or a generous deadline passes. */
        template <typename Condition>
        bool runFramesUntil (Condition&& condition)
        {
            for (const auto end = juce::Time::getMillisecondCounter() + 20000; ! condition() && juce::Time::getMillisecondCounter() < end;)
            {
                runFrames (1);
                juce::Thread::sleep (5);
            }

            return condition();
        }

        /** What the display shows of the editor's window. */
        juce::Image grabWindow()
        {
            return native::grab (editor->getWindowHandle(), editor->getWidth(), editor->getHeight());
        }

        /** The first pixel where the window on the display differs from a whole paint of it, or none. */
        std::optional<juce::Point<int>> firstDifferenceFromWholePaint()
        {
            const auto shown = grabWindow();
            const auto whole = editor->createComponentSnapshot (editor->getLocalBounds());

            if (! shown.isValid() || shown.getBounds() != whole.getBounds())
                return juce::Point<int>();

            for (int py = 0; py < shown.getHeight(); ++py)
                for (int px = 0; px < shown.getWidth(); ++px)
                    if (shown.getPixelAt (px, py).getARGB() != whole.getPixelAt (px, py).withAlpha ((juce::uint8) 255).getARGB())
                        return juce::Point<int> (px, py);

            return {};
        }

        /** The first pixel that still differs from a whole paint once the frames have had their
            chance: the display takes each drawing a little later than it is sent, and a loaded
            machine leaves a frame's paint for the next frame while the last one is on its way.
            A place the frames never repaint stays different however long this waits. */
        std::optional<juce::Point<int>> differenceLeftAfterFrames()
        {
            auto difference = firstDifferenceFromWholePaint();

            for (int frame = 0; frame < 60 && difference.has_value(); ++frame)
            {
                runFrames (1);
                difference = firstDifferenceFromWholePaint();
            }

            return difference;
        }

        /** Runs frames until three in a row paint nothing (at most a second's worth). */
        void settle()
        {
            for (int frame = 0, quiet = 0; frame < 60 && quiet < 3; ++frame)
            {
                const auto paints = editor->getNumPaints();
                runFrames (1);
                quiet = editor->getNumPaints() == paints ? quiet + 1 : 0;
            }
        }

        /** Puts the real pointer over a point of a component, as a hand moves it. */
        void movePointerTo (juce::Component& target, juce::Point<int> point)
        {
            native::warpPointer (editor->getWindowHandle(), editor->getLocalPoint (&target, point));
            runFrames();
        }

        void setPosition (double bars)
        {
            processor.dawInfo.global->position.store (bars);
        }

        ZelvanoAudioProcessor processor;
        std::unique_ptr<HostWindow> host;
        std::unique_ptr<ZelvanoAudioProcessorEditor> editor;
    };

    #define SKIP_WITHOUT_DISPLAY() \
        if (! native::hasDisplay()) GTEST_SKIP() << "needs a display of the X window system (Linux)"
}

//==============================================================================
TEST_F (EditorFramesTest, EveryFrameShowsWhatAWholePaintShows)
{
    SKIP_WITHOUT_DISPLAY();
    auto& info = processor.dawInfo;
    auto& blocks = editor->getMainWindow().getArrangementView();
    ASSERT_GT (blocks.getNumBlocks(), 2);

    const auto paintsAfter = [this] (const std::function<void()>& step)
    {
        const auto before = editor->getNumPaints();
        step();
        runFrames();
        return editor->getNumPaints() - before;
    };

    // Nothing changed, nothing painted.
    EXPECT_EQ (paintsAfter ([] {}), 0);
    EXPECT_EQ (differenceLeftAfterFrames(), std::nullopt);

    struct Step
    {
        const char* name;
        std::function<void()> apply;
    };

    const std::vector<Step> steps
    {
        { "playing, levels rising",   [&] { info.playing = true; info.inputLevel = 0.3f; info.outputLevel = 0.4f; setPosition (1.3); } },
        { "levels higher, major",     [&] { info.inputLevel = 0.9f; info.outputLevel = 1.2f; info.chordIndicator = 1.0f; setPosition (2.71); } },
        { "levels falling, minor",    [&] { info.inputLevel = 0.5f; info.outputLevel = 0.1f; info.chordIndicator = -0.6f; setPosition (7.05); } },
        { "silent, neutral",          [&] { info.inputLevel = 0.0f; info.outputLevel = 0.0f; info.chordIndicator = 0.1f; setPosition (7.5); } },
        { "stopped",                  [&] { info.playing = false; setPosition (0.0); } },
        { "tempo",                    [&] { info.bpm = 97.0; } },
        { "track name",               [&] { info.setTrackName ("Bass"); } },
        { "hover on a block",         [&] { movePointerTo (*blocks.getBlock (0), blocks.getBlock (0)->getLocalBounds().getCentre()); } },
        { "hover on another block",   [&] { movePointerTo (*blocks.getBlock (1), blocks.getBlock (1)->getLocalBounds().getCentre()); } },
        { "hover on a handle",        [&] { movePointerTo (blocks.getMuteCurtain(), { 2, 12 }); } },
        { "hover on the chords view button", [&] { auto& b = editor->getLeftBar().chordsViewButton; movePointerTo (b, b.getLocalBounds().getCentre()); } },
        { "hover on the collapse button",    [&] { auto& b = editor->getRightBar(); movePointerTo (b, { b.getWidth() / 2, 20 }); } },
        { "pointer away",             [&] { movePointerTo (editor->getMainWindow(), { 500, 130 }); } },
        { "a menu opened",            [&] { editor->getTopBar().showSettingsMenu(); } },
        { "the menu closed",          [&] { juce::PopupMenu::dismissAllActiveMenus(); } },
        { "chords view",              [&] { Events::fire (state.global->events, EventIds::goToMidi); setPosition (3.0); } },
        { "playing in the chords view", [&] { setPosition (5.5); info.inputLevel = 0.7f; } },
        { "share view",               [&] { Events::fire (state.global->events, EventIds::goToExport); } },
        { "home view",                [&] { Events::fire (state.global->events, EventIds::goToHome); } },
        { "theme switch",             [&] { processor.state.applyTheme (Themes::Modern()); } },
        { "hue",                      [&] { processor.state.setHue (0.4f); } },
        { "collapsed",                [&] { editor->getRightBar().toggleCollapsed(); } },
        { "playing collapsed",        [&] { setPosition (9.25); info.outputLevel = 0.8f; } },
        { "expanded",                 [&] { editor->getRightBar().toggleCollapsed(); } },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        step.apply();
        runFrames();
        EXPECT_EQ (differenceLeftAfterFrames(), std::nullopt);
    }

    // Settled again: the next frames paint nothing.
    EXPECT_EQ (paintsAfter ([] {}), 0);
}

TEST_F (EditorFramesTest, AMovingValuePaintsOnlyItsOwnPlace)
{
    SKIP_WITHOUT_DISPLAY();
    auto& info = processor.dawInfo;

    // The level lines repaint their edges; the whole window would also repaint the sky between them.
    auto& sky = editor->getMainWindow();
    struct Counter : public juce::Component
    {
        void paint (juce::Graphics&) override   { ++paints; }
        int paints = 0;
    } probe;
    probe.setInterceptsMouseClicks (false, false);
    sky.addAndMakeVisible (probe);
    probe.setBounds (300, 40, 200, 40);
    editor->repaint();
    runFrames();

    // Other tests' windows on the same display may expose this one, which repaints the sky: one
    // clean round of the few tried shows the frames leave it alone.
    int extraPaints = -1;

    for (int attempt = 0; attempt < 3 && extraPaints != 0; ++attempt)
    {
        const auto before = probe.paints;

        for (const auto level : { 0.2f, 0.6f, 0.9f, 0.3f })
        {
            info.inputLevel = level;
            info.outputLevel = level;
            info.chordIndicator = -info.chordIndicator.load() + 0.5f;
            runFrames (1);
        }

        extraPaints = probe.paints - before;
    }

    EXPECT_EQ (extraPaints, 0);
    EXPECT_EQ (differenceLeftAfterFrames(), std::nullopt);
    sky.removeChildComponent (&probe);
}

TEST_F (EditorFramesTest, AHiddenWindowPaintsNothingAndAllWhenShownAgain)
{
    SKIP_WITHOUT_DISPLAY();
    auto& info = processor.dawInfo;
    ASSERT_FALSE (editor->isOutOfSight());

    // The host hides its window and keeps the editor; the transport plays on.
    runFrames();
    host->hide();
    const auto before = editor->getNumPaints();

    // Nothing changes at first: the window finds out all the same.
    EXPECT_TRUE (runFramesUntil ([this] { return editor->isOutOfSight(); }));
    EXPECT_EQ (editor->getFrames().getTickMs(), FrameScheduler::hiddenTickMs);

    for (int i = 0; i < 10; ++i)
    {
        info.inputLevel = 0.1f * (float) i;
        setPosition (0.5 * i);
        runFrames (1);
    }

    EXPECT_TRUE (editor->isOutOfSight());
    EXPECT_EQ (editor->getNumPaints(), before);
    EXPECT_EQ (editor->getFrames().getTickMs(), FrameScheduler::hiddenTickMs);

    // Changes the window would repaint whole, made while nobody looks. The views that the switch
    // shows and hides ask the framework for their own repaints; the frames ask for none.
    Events::fire (state.global->events, EventIds::goToMidi);
    processor.state.applyTheme (Themes::Modern());
    const auto framesBefore = editor->getNumRepaintingFrames();
    runFrames (5);
    EXPECT_EQ (editor->getNumRepaintingFrames(), framesBefore);

    // Shown again: the first frames bring back every pixel, not only the places that moved.
    host->show();
    runFrames (4);
    EXPECT_FALSE (editor->isOutOfSight());
    EXPECT_EQ (editor->getFrames().getTickMs(), FrameScheduler::activeTickMs);
    EXPECT_GT (editor->getNumPaints(), before);
    EXPECT_EQ (differenceLeftAfterFrames(), std::nullopt);

    // A window that is not shown, or not on the desktop, paints nothing either.
    settle();
    editor->setVisible (false);
    info.inputLevel = 0.77f;
    const auto hiddenPaints = editor->getNumPaints();
    runFrames (2);
    EXPECT_FALSE (editor->isOnScreen());
    EXPECT_EQ (editor->getNumPaints(), hiddenPaints);
    editor->setVisible (true);
    runFrames (2);
    EXPECT_EQ (differenceLeftAfterFrames(), std::nullopt);

    Events::fire (state.global->events, EventIds::goToHome);
}


TEST_F (EditorFramesTest, TheHostStartingEndsTheRestAndMovesTheMarker)
{
    SKIP_WITHOUT_DISPLAY();
    auto& info = processor.dawInfo;
    info.global->playing = false;

    // Stopped and unchanged: the window rests, and so does its timer.
    ASSERT_TRUE (runFramesUntil ([this] { return editor->getFrames().getTickMs() == FrameScheduler::restingTickMs; }));

    // Started, with nothing moving yet: the next frame brings back the rhythm, and the one after
    // the position moves repaints.
    info.playing = true;
    runFrames (1);
    EXPECT_EQ (editor->getFrames().getTickMs(), FrameScheduler::activeTickMs);

    const auto repaintingFrames = editor->getNumRepaintingFrames();
    setPosition (2.5);
    runFrames (1);
    EXPECT_GT (editor->getNumRepaintingFrames(), repaintingFrames);
    EXPECT_EQ (differenceLeftAfterFrames(), std::nullopt);

    info.playing = false;
    setPosition (0.0);
}
