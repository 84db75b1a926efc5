#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** The frames of one plug-in window: when the window next checks for changes, and what a check
    repaints.

    The window's timer calls check() at every tick and runs at getTickMs(). The rhythm is a check
    every 16 ms while anything changes or the host plays; every 100 ms once the host is stopped and
    nothing has changed for a second (an open idle window then costs the process next to nothing);
    every second while nobody can see the window. Input in the window, the pointer touching a view,
    a paint the framework made on its own, or an event of the process bring back the 16 ms rhythm
    at once (wake()); the host starting to play is seen by the next check, within 100 ms at rest.

    Times are milliseconds of any steady clock the window chooses; the tests drive it with their own
    and a fake window, without a display. Message thread only. */
class FrameScheduler
{
public:
    static constexpr int activeTickMs = 16;
    static constexpr int restingTickMs = 100;

    // Out of sight the checks slow down so that a hidden window costs next to nothing: a window shown
    // again is painted (painted() brings it back at once), and each check asks the window system only
    // in case one comes back without a paint (a compositor that kept its picture).
    static constexpr int hiddenTickMs = 1000;

    /** How long the host must be stopped and nothing changed before the checks rest. */
    static constexpr double restAfterMs = 1000.0;

    /** How often checks that find nothing to paint ask whether the window is still seen, so that
        one the host hid while nothing changed slows down too. */
    static constexpr double sightCheckMs = 500.0;

    /** The values a frame shows that change without a repaint request of their own. A change of
        `whole` repaints the window; the others repaint only their own places. */
    struct Values
    {
        struct Whole
        {
            std::vector<juce::Colour> colours;
            float scale = 0.0f;
            bool collapsed = false, showLengths = false, menuOpen = false;
            juce::uint32 processEvents = 0;
            int modalComponents = 0;

            bool operator== (const Whole&) const;
            bool operator!= (const Whole& other) const   { return ! operator== (other); }
        };

        Whole whole;
        float levelIn = 0.0f, levelOut = 0.0f;
        int indicator = -1;   // theme role of the chord indicator's dot, -1 when it is not drawn
        double bpm = 0.0;
        std::shared_ptr<const juce::String> trackName;

        bool markersMoved = false;   // a position marker would move (it repaints its own strips)
        bool hostPlaying = false;    // keeps the 16 ms rhythm; repaints nothing by itself
    };

    /** Where the values are drawn, in the window's coordinates: the level lines and the chord
        indicator on the left bar, the output level and the tempo on the right bar, the track name
        in the main window. */
    struct Places
    {
        juce::Rectangle<int> leftBar, rightBar, mainWindow;
    };

    /** What a check asks of its window. */
    struct Window
    {
        virtual ~Window() = default;

        /** Whether the window can be seen; asked only when it matters (it asks the window system). */
        virtual bool isOnScreen() = 0;

        /** What the window shows now. */
        virtual Values readValues() = 0;

        virtual Places getPlaces() = 0;
    };

    /** What one check repaints: nothing, the window whole, or areas of it. */
    struct Frame
    {
        enum class Paint { nothing, areas, whole };

        Paint paint = Paint::nothing;
        juce::RectangleList<int> areas;

        bool repaints() const noexcept   { return paint != Paint::nothing; }
    };

    /** Starts in the 16 ms rhythm and joins the windows that inputInAnyWindow() wakes; onTickChanged
        is told the new tick whenever it changes. */
    FrameScheduler (Window&, std::function<void (int tickMs)> onTickChanged, double nowMs);
    ~FrameScheduler();

    /** One check: what changed since the last frame that repainted, and what to repaint for it. */
    Frame check (double nowMs);

    /** Input in the window, or anything else that will change what it shows soon. */
    void wake (double nowMs);

    /** A click, a release or a wheel turn in any window of the process: it may change what every
        window shows (a shared setting, the chord track), so every window wakes and repaints whole
        at its next check. */
    static void inputInAnyWindow (double nowMs);

    /** The pointer entered, left or moved over a view: the area repaints at the next check. */
    void pointerTouched (juce::Rectangle<int> area, double nowMs);

    /** The framework painted an area between frames (a view's own repaint) from another corner
        than the window's: painted again from the window's corner at the next check. */
    void strayPainted (juce::Rectangle<int> area, double nowMs);

    /** The window was painted: while out of sight, the host showed it again. */
    void painted (double nowMs);

    int getTickMs() const noexcept         { return tickMs; }

    /** Whether the last check found the window out of sight; its checks then paint nothing and the
        first check after it is seen again repaints it whole. */
    bool isOutOfSight() const noexcept     { return outOfSight; }

    /** How many checks ran (the benchmark reports their rhythm). */
    int getNumChecks() const noexcept      { return numChecks; }

private:
    void setTick (int);
    void goOutOfSight();
    void comeBackIntoSight (double nowMs);
    bool differsFromShown (const Values&) const;
    juce::RectangleList<int> getChangedAreas (const Values&) const;

    Window& window;
    std::function<void (int)> onTickChanged;

    int tickMs = activeTickMs;
    Values shown;
    bool wholeRepaintDue = true;
    bool outOfSight = false;
    double lastChangeMs, lastSightCheckMs;
    int numChecks = 0;

    juce::RectangleList<int> pointerAreas, strayPaints;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrameScheduler)
};
