/*
 * Decides, at each timer check of one window, whether to repaint nothing, some areas or the whole
 * window, by comparing the values read from the window with `shown`, the values of the last frame
 * that repainted. Pointer and stray-paint areas pile up between checks and are cleared only when a
 * check returns a frame or the window goes out of sight. The tick moves between the active,
 * resting and hidden rates through setTick, which tells the callback only on a real change. Every
 * scheduler sits in a process-wide list so that inputInAnyWindow() can flag each one for a whole
 * repaint.
 */
#include "FrameScheduler.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The schedulers of the process's windows. Message thread only.
    std::vector<FrameScheduler*> everyWindow;

    // Levels that are NaN on both sides count as equal, since `==` alone is false for two NaNs and
    // such a level would otherwise repaint at every check.
    bool sameValue (float a, float b) noexcept
    {
        return a == b || (std::isnan (a) && std::isnan (b));
    }
}

bool FrameScheduler::Values::Whole::operator== (const Whole& other) const
{
    return colours == other.colours && scale == other.scale && collapsed == other.collapsed
        && showLengths == other.showLengths && menuOpen == other.menuOpen
        && processEvents == other.processEvents && modalComponents == other.modalComponents;
}

FrameScheduler::FrameScheduler (Window& w, std::function<void (int)> tickChanged, double nowMs)
    : window (w),
      onTickChanged (std::move (tickChanged)),
      lastChangeMs (nowMs),
      lastSightCheckMs (nowMs)
{
    // Registered here and removed in the destructor, so inputInAnyWindow() only reaches live
    // schedulers.
    everyWindow.push_back (this);
}

FrameScheduler::~FrameScheduler()
{
    // Erase-remove drops every entry of this scheduler, so the list never holds a dangling
    // pointer.
    everyWindow.erase (std::remove (everyWindow.begin(), everyWindow.end(), this), everyWindow.end());
}

//==============================================================================
FrameScheduler::Frame FrameScheduler::check (double nowMs)
{
    // Counted even when the check returns early out of sight.
    ++numChecks;

    // While hidden, each check only asks the window system; coming back sets wholeRepaintDue, so
    // this same check goes on and repaints the whole window.
    if (outOfSight)
    {
        if (! window.isOnScreen())
            return {};

        comeBackIntoSight (nowMs);
    }

    const auto now = window.readValues();
    // A whole repaint is due after input, after a return to sight, or when any field of `Whole`
    // differs from what was shown.
    const auto whole = wholeRepaintDue || now.whole != shown.whole;

    if (! whole && ! differsFromShown (now))
    {
        // A playing host keeps pushing lastChangeMs forward, so the tick never rests while it
        // plays.
        if (now.hostPlaying)
            lastChangeMs = nowMs;

        // Sight is asked at most every 500 ms here, because isOnScreen() goes to the window
        // system.
        if (nowMs - lastSightCheckMs >= sightCheckMs)
        {
            lastSightCheckMs = nowMs;

            if (! window.isOnScreen())
            {
                goOutOfSight();
                return {};
            }
        }

        // For example, a last change at 3900 and a check at 5000 give 1100 >= 1000, so the tick
        // becomes 100 ms.
        setTick (nowMs - lastChangeMs >= restAfterMs ? restingTickMs : activeTickMs);
        return {};
    }

    // Something would be painted: only now is it worth asking whether anybody can see it.
    if (! window.isOnScreen())
    {
        goOutOfSight();
        return {};
    }

    Frame frame;

    if (whole)
    {
        frame.paint = Frame::Paint::whole;
    }
    else
    {
        frame.paint = Frame::Paint::areas;
        frame.areas = getChangedAreas (now);
    }

    // `shown` is replaced only when a frame is returned, so later changes are measured against
    // what was actually painted.
    shown = now;
    wholeRepaintDue = false;
    pointerAreas.clear();
    strayPaints.clear();
    lastChangeMs = lastSightCheckMs = nowMs;
    setTick (activeTickMs);
    return frame;
}

bool FrameScheduler::differsFromShown (const Values& now) const
{
    return ! pointerAreas.isEmpty() || ! strayPaints.isEmpty() || now.markersMoved
        || ! sameValue (now.levelIn, shown.levelIn) || ! sameValue (now.levelOut, shown.levelOut)
        || now.indicator != shown.indicator || now.bpm != shown.bpm || now.trackName != shown.trackName;
}

juce::RectangleList<int> FrameScheduler::getChangedAreas (const Values& now) const
{
    auto areas = pointerAreas;
    areas.add (strayPaints);
    const auto places = window.getPlaces();

    if (! sameValue (now.levelIn, shown.levelIn) || now.indicator != shown.indicator)
        areas.add (places.leftBar);

    if (! sameValue (now.levelOut, shown.levelOut) || now.bpm != shown.bpm)
        areas.add (places.rightBar);

    if (now.trackName != shown.trackName)
        areas.add (places.mainWindow);

    // The window system paints a batch of areas from the corner of their bounds, and gradients and
    // resampled pictures round from that corner: a batch that starts at the window's corner gives
    // the very pixels of a whole paint.
    if (! areas.isEmpty())
        areas.add ({ 0, 0, 1, 1 });

    return areas;
}

//==============================================================================
void FrameScheduler::wake (double nowMs)
{
    // The max keeps an older timestamp from moving the last change back.
    lastChangeMs = std::max (lastChangeMs, nowMs);

    // A hidden window keeps its slow tick; only painted() or a check that finds it on screen
    // brings it back.
    if (! outOfSight)
        setTick (activeTickMs);
}

void FrameScheduler::inputInAnyWindow (double nowMs)
{
    for (auto* scheduler : everyWindow)
    {
        // Only a flag is set, so a window that is out of sight repaints whole once it is seen
        // again.
        scheduler->wholeRepaintDue = true;
        scheduler->wake (nowMs);
    }
}

void FrameScheduler::pointerTouched (juce::Rectangle<int> area, double nowMs)
{
    pointerAreas.add (area);
    wake (nowMs);
}

void FrameScheduler::strayPainted (juce::Rectangle<int> area, double nowMs)
{
    strayPaints.add (area);
    wake (nowMs);
}

void FrameScheduler::painted (double nowMs)
{
    // Asked to paint while thought out of sight: the host showed the window again.
    if (outOfSight)
        comeBackIntoSight (nowMs);
    else
        wake (nowMs);
}

//==============================================================================
void FrameScheduler::setTick (int newTickMs)
{
    // The callback runs only when the tick really changes, so repeated checks at the same rate
    // never restart the timer.
    if (newTickMs == tickMs)
        return;

    tickMs = newTickMs;

    if (onTickChanged != nullptr)
        onTickChanged (tickMs);
}

void FrameScheduler::goOutOfSight()
{
    outOfSight = true;
    // While hidden the pending areas are dropped, because the whole repaint on return covers them.
    wholeRepaintDue = true;
    pointerAreas.clear();
    strayPaints.clear();
    setTick (hiddenTickMs);
}

void FrameScheduler::comeBackIntoSight (double nowMs)
{
    outOfSight = false;
    wholeRepaintDue = true;
    lastChangeMs = lastSightCheckMs = nowMs;
    setTick (activeTickMs);
}
