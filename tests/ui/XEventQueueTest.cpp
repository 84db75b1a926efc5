// Events that the framework's own requests read off the X connection before anyone waits on it.

#include <gtest/gtest.h>

#include "MouseInput.h"
#include "NativeWindows.h"
#include "../TestSupport.h"

namespace
{
    struct EnterCounter : public juce::MouseListener
    {
        void mouseEnter (const juce::MouseEvent&) override  { ++entered; }
        int entered = 0;
    };

    struct PaintedWindow : public zelvano::test::DesktopWindow
    {
        using DesktopWindow::DesktopWindow;
        void paint (juce::Graphics& g) override     { DesktopWindow::paint (g); ++paints; }
        int paints = 0;
    };
}

// A request that waits for a reply (here the pointer's position) reads the events sent before it
// into Xlib's queue; the connection then shows nothing to wait on. A window at rest receives no
// further event, so a click or a key read in this way must still be handled. End to end, the
// window tests' waits leave the pointer at rest for the same reason (without the mend,
// PluginWindowUnmanagedTest.PopupsAreDrawnAtTheContentScaleTheHostGivesAndOpenAtTheirAnchors fails).
TEST (XEventQueue, EventReadInByARequestIsHandledWithoutAnotherEvent)
{
    namespace native = zelvano::test::native;
    using zelvano::test::runMessagesUntil;

    if (! native::hasDisplay())
        GTEST_SKIP() << "needs an X display";

    PaintedWindow window ({ 20, 20, 120, 80 });
    EnterCounter counter;
    window.addMouseListener (&counter, true);

    // At rest: painted, and no paint for a second, so that no paint's completion event comes from
    // the server later and hands the framework the queue by chance. The helper's round trip hands
    // over what waits in the queue meanwhile (the window's first exposure).
    auto paints = -1;
    auto lastPaintMs = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (runMessagesUntil ([&]
    {
        native::sync();

        if (window.paints != paints || native::hasPaintsInFlight (window.getWindowHandle()))
        {
            paints = window.paints;
            lastPaintMs = juce::Time::getMillisecondCounter();
        }

        return paints > 0 && juce::Time::getMillisecondCounter() - lastPaintMs > 1000;
    }, zelvano::test::generousWaitMs));

    const auto enteredBefore = counter.entered;

    native::sendPointerEntryAsAnotherClient (window.getWindowHandle(), { 40, 40 });
    juce::Desktop::getMousePosition();

    EXPECT_TRUE (runMessagesUntil ([&] { return counter.entered > enteredBefore; }, zelvano::test::generousWaitMs))
        << "the pointer's entry, read in by the framework's own request, was never handled";

    window.removeMouseListener (&counter);
}
