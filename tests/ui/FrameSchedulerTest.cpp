// The frames' decisions, driven with a fake window and a fake clock: no display, no timer.
#include <ui/editor/FrameScheduler.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <vector>

namespace
{
    using Paint = FrameScheduler::Frame::Paint;

    struct FakeWindow : public FrameScheduler::Window
    {
        bool isOnScreen() override                      { ++sightQuestions; return onScreen; }
        FrameScheduler::Values readValues() override    { return values; }
        FrameScheduler::Places getPlaces() override     { return places; }

        bool onScreen = true;
        int sightQuestions = 0;
        FrameScheduler::Values values;
        FrameScheduler::Places places { { 0, 0, 40, 180 }, { 1110, 0, 40, 180 }, { 40, 40, 1070, 140 } };
    };

    class FrameSchedulerTest : public ::testing::Test
    {
    protected:
        FrameSchedulerTest()
        {
            window.values.whole.colours = { juce::Colours::black, juce::Colours::white };
            window.values.whole.scale = 1.0f;
            window.values.indicator = 13;

            // The first frame paints the window whole; after it, nothing has changed.
            EXPECT_EQ (tick().paint, Paint::whole);
        }

        /** The timer's next tick: the clock moves on by the interval the timer was last set to. */
        FrameScheduler::Frame tick()
        {
            nowMs += timerMs;
            return frames.check (nowMs);
        }

        /** Ticks until the clock has moved on by at least this much; returns the frames that repainted. */
        int runFor (double ms)
        {
            int repainting = 0;

            for (const auto end = nowMs + ms; nowMs < end;)
                repainting += tick().repaints() ? 1 : 0;

            return repainting;
        }

        void restFromNow()
        {
            runFor (FrameScheduler::restAfterMs + 200.0);
            ASSERT_EQ (timerMs, FrameScheduler::restingTickMs);
        }

        FakeWindow window;
        double nowMs = 1000.0;
        int timerMs = FrameScheduler::activeTickMs;
        FrameScheduler frames { window, [this] (int ms) { timerMs = ms; }, nowMs };
    };

    using Areas = std::vector<juce::Rectangle<int>>;

    /** The areas a frame repaints, in their order, to compare with a list written out. */
    Areas listOf (const juce::RectangleList<int>& areas)
    {
        return { areas.begin(), areas.end() };
    }
}

namespace juce
{
    // Rectangles in a failure message.
    void PrintTo (const Rectangle<int>& area, std::ostream* os)    { *os << area.toString(); }
}

//==============================================================================
TEST_F (FrameSchedulerTest, AFrameRepaintsThePlacesOfWhatChanged)
{
    // The places: left bar { 0, 0, 40, 180 }, right bar { 1110, 0, 40, 180 }, main window
    // { 40, 40, 1070, 140 }. A batch of areas holds the window's corner { 0, 0, 1, 1 } too, so that
    // the window system paints it from there; the left bar holds the corner already.
    struct Case
    {
        const char* name;
        std::function<void (FrameScheduler::Values&)> change;
        Paint paint;
        Areas areas;
    };

    const std::vector<Case> cases
    {
        { "nothing",                 [] (auto&) {},                                   Paint::nothing, {} },
        { "host playing, still",     [] (auto& v) { v.hostPlaying = true; },          Paint::nothing, {} },
        { "input level",             [] (auto& v) { v.levelIn = 0.5f; },              Paint::areas,   { { 0, 0, 40, 180 } } },
        { "input level unusable",    [] (auto& v) { v.levelIn = std::numeric_limits<float>::quiet_NaN(); }, Paint::areas, { { 0, 0, 40, 180 } } },
        { "still unusable",          [] (auto&) {},                                   Paint::nothing, {} },
        { "chord indicator",         [] (auto& v) { v.indicator = 27; },              Paint::areas,   { { 0, 0, 40, 180 } } },
        { "output level",            [] (auto& v) { v.levelOut = 0.7f; },             Paint::areas,   { { 1110, 0, 40, 180 }, { 0, 0, 1, 1 } } },
        { "tempo",                   [] (auto& v) { v.bpm = 97.0; },                  Paint::areas,   { { 1110, 0, 40, 180 }, { 0, 0, 1, 1 } } },
        { "both levels",             [] (auto& v) { v.levelIn = 0.1f; v.levelOut = 0.2f; }, Paint::areas, { { 0, 0, 40, 180 }, { 1110, 0, 40, 180 } } },
        { "track name",              [] (auto& v) { v.trackName = std::make_shared<const juce::String> ("Bass"); }, Paint::areas, { { 40, 40, 1070, 140 }, { 0, 0, 1, 1 } } },
        { "position markers only",   [] (auto& v) { v.markersMoved = true; },         Paint::areas,   {} },
        { "theme colours",           [] (auto& v) { v.whole.colours[1] = juce::Colours::red; }, Paint::whole, {} },
        { "scale",                   [] (auto& v) { v.whole.scale = 1.5f; },          Paint::whole,   {} },
        { "collapsed",               [] (auto& v) { v.whole.collapsed = true; },      Paint::whole,   {} },
        { "lengths shown",           [] (auto& v) { v.whole.showLengths = true; },    Paint::whole,   {} },
        { "menu opened",             [] (auto& v) { v.whole.menuOpen = true; },       Paint::whole,   {} },
        { "an event of the process", [] (auto& v) { ++v.whole.processEvents; },       Paint::whole,   {} },
        { "a modal box",             [] (auto& v) { v.whole.modalComponents = 1; },   Paint::whole,   {} },
        { "level and theme at once", [] (auto& v) { v.levelIn = 0.9f; v.whole.colours[0] = juce::Colours::blue; }, Paint::whole, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.change (window.values);
        const auto frame = tick();
        EXPECT_EQ (frame.paint, c.paint);
        EXPECT_EQ (listOf (frame.areas), c.areas);

        // Shown once, not again (the markers' own frame put them where the position is).
        window.values.markersMoved = false;
        EXPECT_FALSE (tick().repaints());
    }

    // What the pointer touched and what the framework painted on its own repaint with the values,
    // from the window's corner, once.
    frames.pointerTouched ({ 300, 60, 120, 100 }, nowMs);
    frames.strayPainted ({ 700, 90, 30, 12 }, nowMs);
    window.values.levelOut = 0.3f;
    const auto frame = tick();
    EXPECT_EQ (frame.paint, Paint::areas);
    EXPECT_EQ (listOf (frame.areas), (Areas { { 300, 60, 120, 100 }, { 700, 90, 30, 12 }, { 1110, 0, 40, 180 }, { 0, 0, 1, 1 } }));
    EXPECT_FALSE (tick().repaints());

    // A click in any window of the process repaints this one whole.
    FrameScheduler::inputInAnyWindow (nowMs);
    EXPECT_EQ (tick().paint, Paint::whole);
    EXPECT_FALSE (tick().repaints());
}

TEST_F (FrameSchedulerTest, RestsAfterASecondStoppedAndEveryWakeUpBringsTheFrameRhythmBack)
{
    // A second without change while the host is stopped: checks every 100 ms, not before.
    runFor (FrameScheduler::restAfterMs - 50.0);
    EXPECT_EQ (timerMs, FrameScheduler::activeTickMs);
    runFor (100.0);
    EXPECT_EQ (timerMs, FrameScheduler::restingTickMs);
    EXPECT_EQ (frames.getTickMs(), timerMs);

    struct Case
    {
        const char* name;
        std::function<void()> wake;
        int checksBeforeWoken;   // 0: at once, without waiting for a check
    };

    const std::vector<Case> cases
    {
        { "input in the window",           [&] { frames.wake (nowMs); },                            0 },
        { "pointer over a view",           [&] { frames.pointerTouched ({ 5, 5, 10, 10 }, nowMs); }, 0 },
        { "a view repainted itself",       [&] { frames.strayPainted ({ 50, 50, 10, 10 }, nowMs); }, 0 },
        { "the window painted",            [&] { frames.painted (nowMs); },                         0 },
        { "a click in another window",     [&] { FrameScheduler::inputInAnyWindow (nowMs); },       0 },
        { "a value changed",               [&] { window.values.levelIn += 0.1f; },                  1 },
        { "the host started",              [&] { window.values.hostPlaying = true; },               1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        window.values.hostPlaying = false;
        restFromNow();

        c.wake();

        for (int i = 0; i < c.checksBeforeWoken; ++i)
        {
            EXPECT_EQ (timerMs, FrameScheduler::restingTickMs);
            tick();
        }

        EXPECT_EQ (timerMs, FrameScheduler::activeTickMs);

        // And it stays woken for a second.
        runFor (FrameScheduler::restAfterMs - 50.0);
        EXPECT_EQ (timerMs, FrameScheduler::activeTickMs);
    }

    // While the host plays, the checks never rest, even when nothing moves; once it stops, they
    // rest a second later.
    window.values.hostPlaying = true;
    runFor (5000.0);
    EXPECT_EQ (timerMs, FrameScheduler::activeTickMs);
    window.values.hostPlaying = false;
    runFor (FrameScheduler::restAfterMs - 50.0);
    EXPECT_EQ (timerMs, FrameScheduler::activeTickMs);
    runFor (100.0);
    EXPECT_EQ (timerMs, FrameScheduler::restingTickMs);
}

TEST_F (FrameSchedulerTest, TheHostStartingMovesTheMarkersWithinARestingTick)
{
    // The host starts right after a resting check: the next one moves the markers.
    restFromNow();
    const auto started = nowMs;
    window.values.hostPlaying = true;
    window.values.markersMoved = true;

    EXPECT_TRUE (tick().repaints());
    EXPECT_LE (nowMs - started, FrameScheduler::restingTickMs);
    EXPECT_EQ (timerMs, FrameScheduler::activeTickMs);
}

TEST_F (FrameSchedulerTest, AWindowOutOfSightPaintsNothingAndAllOfItWhenSeenAgain)
{
    for (const auto resting : { false, true })
    {
        SCOPED_TRACE (resting ? "hidden at rest" : "hidden while active");

        if (resting)
            restFromNow();

        // Hidden while nothing changes: found out within the sight checks' interval and a tick.
        window.onScreen = false;
        const auto hidden = nowMs;

        while (! frames.isOutOfSight())
        {
            tick();
            ASSERT_LE (nowMs - hidden, FrameScheduler::sightCheckMs + FrameScheduler::restingTickMs);
        }

        EXPECT_EQ (timerMs, FrameScheduler::hiddenTickMs);

        // Changes while hidden repaint nothing, and wake-ups keep the slow rhythm.
        window.values.levelIn += 0.2f;
        window.values.whole.collapsed = ! window.values.whole.collapsed;
        frames.wake (nowMs);
        FrameScheduler::inputInAnyWindow (nowMs);
        EXPECT_EQ (runFor (2000.0), 0);
        EXPECT_EQ (timerMs, FrameScheduler::hiddenTickMs);

        // Seen again: the first check repaints it whole and the rhythm is back.
        window.onScreen = true;
        EXPECT_EQ (tick().paint, Paint::whole);
        EXPECT_FALSE (frames.isOutOfSight());
        EXPECT_EQ (timerMs, FrameScheduler::activeTickMs);
        EXPECT_FALSE (tick().repaints());
    }

    // A change found by a check when the window cannot be seen slows it down at once.
    window.onScreen = false;
    window.values.levelOut += 0.1f;
    EXPECT_FALSE (tick().repaints());
    EXPECT_TRUE (frames.isOutOfSight());

    // A paint of the window while out of sight: the host showed it again without telling.
    window.onScreen = true;
    frames.painted (nowMs);
    EXPECT_FALSE (frames.isOutOfSight());
    EXPECT_EQ (timerMs, FrameScheduler::activeTickMs);
    EXPECT_EQ (tick().paint, Paint::whole);
}

TEST_F (FrameSchedulerTest, AtRestItAsksTheWindowSystemOnlyNowAndThen)
{
    // Each question is a round trip to the display: a few a second at most, at rest as while active.
    restFromNow();
    const auto before = window.sightQuestions;
    runFor (5000.0);
    EXPECT_LE (window.sightQuestions - before, (int) (5000.0 / FrameScheduler::sightCheckMs) + 1);
    EXPECT_GT (window.sightQuestions, before);
}

TEST (FrameSchedulerWindows, AClickWakesEveryWindowOfTheProcessAndNoneThatIsGone)
{
    FakeWindow window;
    std::vector<int> ticks (3, FrameScheduler::activeTickMs);
    double nowMs = 0.0;

    std::vector<std::unique_ptr<FrameScheduler>> schedulers;

    for (size_t i = 0; i < ticks.size(); ++i)
        schedulers.push_back (std::make_unique<FrameScheduler> (window, [&ticks, i] (int ms) { ticks[i] = ms; }, nowMs));

    for (nowMs = 16.0; nowMs < 1500.0; nowMs += 16.0)
        for (auto& scheduler : schedulers)
            scheduler->check (nowMs);

    ASSERT_EQ (ticks, std::vector<int> (3, FrameScheduler::restingTickMs));

    // The last window closes: a click in another one must not reach it. The others repaint whole.
    schedulers.pop_back();
    FrameScheduler::inputInAnyWindow (nowMs);
    EXPECT_EQ (ticks, (std::vector<int> { FrameScheduler::activeTickMs, FrameScheduler::activeTickMs, FrameScheduler::restingTickMs }));

    for (auto& scheduler : schedulers)
        EXPECT_EQ (scheduler->check (nowMs + 16.0).paint, Paint::whole);
}
