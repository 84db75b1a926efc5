/*
 * Drives the X server as a separate client on Linux: it opens its own display connection, fakes
 * pointer and key events with XTest, reads screen pixels and the window tree, and makes windows
 * that belong to neither host nor plug-in. Each input or window-changing call flushes or syncs the
 * connection and then runs the host's message loop for tens of milliseconds, so the plug-in reads
 * the result before the next step. The display pointer in Connection is the only shared state; it
 * is null without a usable server, and every Linux method that uses it checks isAvailable first.
 * FocusChurn opens a second connection on its own thread and keeps making focused windows until
 * its destructor sets the stop flag and joins. Off Linux the platform methods are stubs, while
 * waitUntil, getNewPopups and waitForNewPopup are shared by both builds.
 */
#include "ScreenInput.h"

#include <algorithm>
#include <chrono>

#include <PluginWindow.h>

#if JUCE_LINUX
 #include <juce_events/native/juce_linux_EventLoopInternal.h>

 #include <X11/Xlib.h>
 #include <X11/Xutil.h>
 #include <X11/extensions/XTest.h>

 #include <cstddef>
 #include <poll.h>
 #include <string>
 #include <sys/socket.h>
 #include <sys/un.h>
#endif

#if JUCE_LINUX

// Keeps Xlib types out of the header; display stays null when no server answers or it lacks XTest,
// and isAvailable reports exactly that.
struct ScreenInput::Connection
{
    Display* display = nullptr;
};

ScreenInput::ScreenInput()
    : connection (std::make_unique<Connection>())
{
    // A null name makes Xlib use the DISPLAY environment variable; the call returns null when no
    // server can be reached.
    connection->display = XOpenDisplay (nullptr);

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;

    // A server without XTest cannot take faked input, so the connection is closed and the object
    // acts as if there were no display.
    if (connection->display != nullptr
        && ! XTestQueryExtension (connection->display, &eventBase, &errorBase, &major, &minor))
    {
        XCloseDisplay (connection->display);
        connection->display = nullptr;
    }

    // It lists and reads windows that may be closing: its errors are the test's, not the plug-in's.
    if (connection->display != nullptr)
        PluginWindow::leaveXErrorsUncounted (connection->display);
}

ScreenInput::~ScreenInput()
{
    if (connection->display != nullptr)
        XCloseDisplay (connection->display);
}

bool ScreenInput::isAvailable() const noexcept
{
    return connection->display != nullptr;
}

// The plug-in reads its X connection when the host's loop finds it readable: give it the time.
static void letEventsArrive (int milliseconds)
{
    PluginWindow::runMessageLoop (milliseconds);
}

void ScreenInput::moveTo (juce::Point<int> position)
{
    if (! isAvailable())
        return;

    // Screen -1 means the pointer's current screen. XFlush sends the buffered request now, and the
    // 60 ms loop run lets the plug-in read the motion its window gets.
    XTestFakeMotionEvent (connection->display, -1, position.x, position.y, CurrentTime);
    XFlush (connection->display);
    letEventsArrive (60);
}

void ScreenInput::press (int button)
{
    if (! isAvailable())
        return;

    XTestFakeButtonEvent (connection->display, (unsigned int) button, True, CurrentTime);
    XFlush (connection->display);
    letEventsArrive (40);
}

void ScreenInput::release (int button)
{
    if (! isAvailable())
        return;

    XTestFakeButtonEvent (connection->display, (unsigned int) button, False, CurrentTime);
    XFlush (connection->display);
    letEventsArrive (60);
}

void ScreenInput::tap (int button)
{
    if (! isAvailable())
        return;

    // Both events go out in one flush with no loop run between them, so the window handles press
    // and release together, unlike press followed by release.
    XTestFakeButtonEvent (connection->display, (unsigned int) button, True, CurrentTime);
    XTestFakeButtonEvent (connection->display, (unsigned int) button, False, CurrentTime);
    XFlush (connection->display);
    letEventsArrive (60);
}

void ScreenInput::click (juce::Point<int> position, int button)
{
    // Two moves: the second lands after a hover was seen, as a hand's small movements do.
    moveTo (position + juce::Point<int> (1, 1));
    moveTo (position);
    // press and release each run the loop, so the window handles the press before the release
    // reaches it.
    press (button);
    release (button);
}

void ScreenInput::typeKey (const juce::String& keySymbolName)
{
    if (! isAvailable())
        return;

    // An unknown name, or a symbol that has no key in the current keyboard map, gives key code 0,
    // and then nothing is sent.
    const auto keyCode = XKeysymToKeycode (connection->display, XStringToKeysym (keySymbolName.toRawUTF8()));

    if (keyCode == 0)
        return;

    // No modifier goes with the key, so the symbol typed is the key's unshifted one.
    XTestFakeKeyEvent (connection->display, keyCode, True, CurrentTime);
    XTestFakeKeyEvent (connection->display, keyCode, False, CurrentTime);
    XFlush (connection->display);
    letEventsArrive (30);
}

void ScreenInput::pressKeys (const juce::StringArray& keySymbolNames)
{
    if (! isAvailable())
        return;

    // Holds exactly the codes pressed so far, so exactly those are released, last first.
    std::vector<KeyCode> pressed;

    for (const auto& name : keySymbolNames)
    {
        const auto keyCode = XKeysymToKeycode (connection->display, XStringToKeysym (name.toRawUTF8()));

        // An unknown name ends the chord there: keys already down are still released, and none
        // after it are pressed. For example, { "Control_L", "bogus", "v" } presses and releases
        // only Control_L.
        if (keyCode == 0)
            break;

        XTestFakeKeyEvent (connection->display, keyCode, True, CurrentTime);
        pressed.push_back (keyCode);
    }

    for (auto key = pressed.rbegin(); key != pressed.rend(); ++key)
        XTestFakeKeyEvent (connection->display, *key, False, CurrentTime);

    XFlush (connection->display);
    letEventsArrive (30);
}

void ScreenInput::typeText (const juce::String& text)
{
    // Each character becomes a one-character symbol name, so "a1" types the keys named "a" and
    // "1", with a 30 ms loop run after each.
    for (auto character : text)
        typeKey (juce::String::charToString (character));
}

juce::Image ScreenInput::grab (juce::Rectangle<int> area)
{
    if (! isAvailable() || area.isEmpty())
        return {};

    auto* display = connection->display;
    // The round trip makes the server handle this connection's earlier requests before the pixels
    // are read.
    XSync (display, False);

    // Reads straight from the root window, so whatever window lies on top in the area is what
    // comes back; a null result means the read failed.
    auto* image = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                             (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap);

    if (image == nullptr)
        return {};

    juce::Image result (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    const juce::Image::BitmapData pixels (result, juce::Image::BitmapData::writeOnly);

    // Each pixel value is taken as 0xRRGGBB and given full alpha before it becomes an opaque
    // Colour.
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            pixels.setPixelColour (x, y, juce::Colour ((juce::uint32) (XGetPixel (image, x, y) | 0xff000000ul)));

    // The XImage owns its own buffer and is freed once copied; the returned image holds its own
    // pixels.
    XDestroyImage (image);
    return result;
}

std::vector<ScreenInput::Window> ScreenInput::getShownWindows()
{
    std::vector<Window> windows;

    if (! isAvailable())
        return windows;

    // Syncs first so windows this connection made or removed are already in the tree that is read.
    XSync (connection->display, False);

    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int numChildren = 0;

    // XQueryTree lists the root's children in stacking order, bottom first, which is the order the
    // header promises. With a reparenting window manager a framed window appears here as its
    // frame.
    if (XQueryTree (connection->display, DefaultRootWindow (connection->display), &root, &parent, &children, &numChildren) == 0)
        return windows;

    for (unsigned int i = 0; i < numChildren; ++i)
    {
        XWindowAttributes attributes {};

        // A child that vanished between the two queries fails XGetWindowAttributes and is skipped,
        // as is any child that is not viewable.
        if (XGetWindowAttributes (connection->display, children[i], &attributes) != 0
            && attributes.map_state == IsViewable)
        {
            // x and y are relative to the root, which for its direct children are screen
            // coordinates; override-redirect sets isPopup.
            windows.push_back ({ (unsigned long) children[i],
                                 { attributes.x, attributes.y, attributes.width, attributes.height },
                                 attributes.override_redirect != 0 });
        }
    }

    if (children != nullptr)
        XFree (children);

    return windows;
}

unsigned long ScreenInput::getInputFocus()
{
    if (! isAvailable())
        return 0;

    ::Window focus = 0;
    int revertTo = 0;
    // None (0) and PointerRoot (1) pass through unchanged, which gives the header's 0 and 1.
    XGetInputFocus (connection->display, &focus, &revertTo);
    return (unsigned long) focus;
}

void ScreenInput::setInputFocus (unsigned long window)
{
    if (! isAvailable())
        return;

    // RevertToParent moves the focus to the nearest viewable ancestor if this window stops being
    // viewable. XSync rather than XFlush waits for the server, so an error from the request
    // reaches the handler before the loop runs.
    XSetInputFocus (connection->display, (::Window) window, RevertToParent, CurrentTime);
    XSync (connection->display, False);
    letEventsArrive (60);
}

// A window's parent; None at the root or for a window that has gone.
static ::Window parentOf (::Display* display, ::Window window)
{
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int numChildren = 0;

    // A failed query, as for a destroyed window, gives None, which ends every caller's walk up the
    // tree.
    if (XQueryTree (display, window, &root, &parent, &children, &numChildren) == 0)
        return None;

    if (children != nullptr)
        XFree (children);

    return window == root ? None : parent;
}

bool ScreenInput::takesKeysBelow (unsigned long window, unsigned long outer)
{
    if (! isAvailable())
        return false;

    // Walks up from window and stops at outer (which is not itself checked), at None (0) or
    // PointerRoot (1), or past the root, whose parent comes back as None.
    for (auto current = (::Window) window; current > PointerRoot && current != (::Window) outer;
         current = parentOf (connection->display, current))
    {
        XWindowAttributes attributes {};

        // A window that cannot be read ends the walk with false.
        if (XGetWindowAttributes (connection->display, current, &attributes) == 0)
            return false;

        // all_event_masks is the union of every client's selection on the window, so the answer
        // covers any client, not only this one.
        if ((attributes.all_event_masks & KeyPressMask) != 0)
            return true;
    }

    return false;
}

bool ScreenInput::isWindowWithin (unsigned long window, unsigned long other)
{
    if (! isAvailable())
        return false;

    // Checks the window itself first, then each ancestor up to the root; 0 or 1 passed as window
    // returns false at once.
    for (auto current = (::Window) window; current > PointerRoot; current = parentOf (connection->display, current))
        if (current == (::Window) other)
            return true;

    return false;
}

juce::Rectangle<int> ScreenInput::getWindowScreenBounds (unsigned long window)
{
    if (! isAvailable() || window == 0)
        return {};

    auto* display = connection->display;
    XWindowAttributes attributes {};
    ::Window child = None;
    int x = 0, y = 0;

    // Only a viewable window counts. Translating its origin (0, 0) to root coordinates gives its
    // screen place; for a framed window that is the inner window's place, not the frame's. A
    // failed translation gives an empty rectangle.
    if (XGetWindowAttributes (display, (::Window) window, &attributes) == 0 || attributes.map_state != IsViewable
        || ! XTranslateCoordinates (display, (::Window) window, DefaultRootWindow (display), 0, 0, &x, &y, &child))
        return {};

    return { x, y, attributes.width, attributes.height };
}

bool ScreenInput::isShownWhereTheHostSays (const juce::Component& window)
{
    auto* peer = window.getPeer();

    if (peer == nullptr)
        return false;

    // The peer's native handle is the X window id. The comparison is exact, so a window the window
    // manager moved by any amount fails until the peer's bounds match.
    const auto shown = getWindowScreenBounds ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle());
    return ! shown.isEmpty() && shown == peer->getBounds();
}

bool ScreenInput::waitUntilShownWhereTheHostSays (juce::Component& window, int timeoutMilliseconds,
                                                  std::optional<juce::Point<int>> wantedTopLeft)
{
    // How far a frame's border and title bar may push a window from where it was put.
    constexpr int frameTolerance = 60;
    // lastPut starts at now, so the first correction comes only after a full second.
    auto lastPut = juce::Time::getMillisecondCounterHiRes();

    return PluginWindow::runMessageLoopUntil ([&]
    {
        auto* peer = window.getPeer();

        if (peer == nullptr)
            return false;

        const auto shown = getWindowScreenBounds ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle());

        if (shown.isEmpty())
            return false;

        const auto agreed = shown == peer->getBounds();
        // Without a wanted place the offset is zero and placed is always true, so only agreement
        // is awaited. For example, wanted (100, 100) and shown at (130, 152) gives offset (30,
        // 52), within 60 on both axes, so placed.
        const auto offset = wantedTopLeft.has_value() ? shown.getTopLeft() - *wantedTopLeft : juce::Point<int>();
        const auto placed = std::abs (offset.x) <= frameTolerance && std::abs (offset.y) <= frameTolerance;

        if (agreed && placed)
            return true;

        // At most one correction a second. A wrong place moves the component to the wanted
        // top-left; otherwise setting the peer's own bounds again makes it ask the server once
        // more for where it believes it is.
        if (const auto now = juce::Time::getMillisecondCounterHiRes(); now - lastPut >= 1000.0)
        {
            lastPut = now;

            // placed can be false only when a wanted place was given, so dereferencing it here
            // always finds a value.
            if (! placed)
                window.setTopLeftPosition (*wantedTopLeft);
            else
                peer->setBounds (peer->getBounds(), peer->isFullScreen());
        }

        return false;
    }, timeoutMilliseconds);
}

juce::String ScreenInput::describeWhereShown (const juce::Component& window)
{
    auto* peer = window.getPeer();

    if (peer == nullptr)
        return "the window has no peer";

    const auto native = (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle();
    const auto shown = getWindowScreenBounds (native);
    // A window shown nowhere also gets its map state, for example "shown at no place (unmapped, in
    // a frame), believed at" followed by the peer's bounds.
    return "shown at " + (shown.isEmpty() ? "no place (" + describeMapState (native) + ")" : shown.toString())
         + ", believed at " + peer->getBounds().toString();
}

juce::String ScreenInput::describeMapState (unsigned long window)
{
    if (! isAvailable())
        return "no display";

    auto* display = connection->display;
    XWindowAttributes attributes {};

    if (XGetWindowAttributes (display, (::Window) window, &attributes) == 0)
        return "no such window";

    // A window manager answers a top-level window's map request by mapping it into a frame.
    const auto parent = parentOf (display, (::Window) window);
    // Any parent other than the root is taken to be a frame; a failed query gives None and so
    // counts as not framed.
    const auto framed = parent != None && parent != DefaultRootWindow (display);

    // Anything that is neither IsViewable nor IsUnviewable is IsUnmapped.
    return juce::String (attributes.map_state == IsViewable     ? "viewable"
                       : attributes.map_state == IsUnviewable   ? "mapped in an unmapped parent"
                                                                : "unmapped")
         + (framed ? ", in a frame" : ", not framed");
}

// Whether a descriptor is a connection to an X server: a socket whose other end is an X
// server's, /tmp/.X11-unix/X<n> (or the abstract socket of that name).
static bool isXConnection (int fd)
{
    sockaddr_un address {};
    socklen_t length = sizeof (address);

    // getpeername fails on any descriptor that is not a connected socket; a reported length that
    // reaches no further than sun_path means the peer has no name.
    if (::getpeername (fd, (sockaddr*) &address, &length) != 0 || address.sun_family != AF_UNIX
        || length <= offsetof (sockaddr_un, sun_path))
        return false;

    // The name is cut by the reported length rather than read up to a zero byte, because an
    // abstract socket's name starts with a zero byte; find then matches the path anywhere in it.
    const std::string path (address.sun_path, length - offsetof (sockaddr_un, sun_path));
    return path.find ("/tmp/.X11-unix/X") != std::string::npos;
}

bool ScreenInput::waitUntilAnswered (int timeoutMilliseconds)
{
    // Without a display there is nothing to wait for, so it reports success.
    if (! isAvailable())
        return true;

    // Twice quiet in a row: the server may read another client's requests in the same turn as
    // this connection's round trip and answer them just after it.
    int quietLooks = 0;

    return PluginWindow::runMessageLoopUntil ([&]
    {
        const auto descriptors = juce::LinuxEventLoopInternal::getRegisteredFds();

        // Xlib sends what a connection buffered when its reader looks for news (XPending), which
        // the loop's callback for the connection does.
        for (auto fd : descriptors)
            if (isXConnection (fd))
                juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);

        // A round trip on this connection; once it returns, the server has answered every request
        // this connection made.
        XSync (connection->display, False);

        std::vector<pollfd> readable;

        for (auto fd : descriptors)
            readable.push_back ({ fd, POLLIN, 0 });

        // A zero-timeout poll returns 0 when no descriptor that the loop serves has data waiting.
        // Any readable one resets the count, and the lambda runs again on the loop's next pass.
        const auto quiet = ::poll (readable.data(), (nfds_t) readable.size(), 0) == 0;
        quietLooks = quiet ? quietLooks + 1 : 0;
        // For example, looks that are quiet, busy, quiet and quiet give true on the fourth.
        return quietLooks >= 2;
    }, timeoutMilliseconds);
}

unsigned long ScreenInput::getWindowAt (juce::Point<int> position)
{
    if (! isAvailable())
        return 0;

    auto* display = connection->display;
    ::Window current = DefaultRootWindow (display), child = None;
    int x = 0, y = 0;

    // Each step translates the screen point into current's coordinates and reports the child of
    // current that contains it; the walk goes down until no child does. The point is always
    // translated from the root, so x and y need not be carried between steps.
    while (XTranslateCoordinates (display, DefaultRootWindow (display), current, position.x, position.y, &x, &y, &child)
           && child != None)
        current = child;

    // A point over bare root gives 0.
    return current == DefaultRootWindow (display) ? 0 : (unsigned long) current;
}

unsigned long ScreenInput::showWindowOfAnotherClient (juce::Rectangle<int> area)
{
    if (! isAvailable())
        return 0;

    auto* display = connection->display;

    // Placed by itself, as a menu is, so that no window manager moves it.
    XSetWindowAttributes attributes {};
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel (display, DefaultScreen (display));
    // Selecting button presses and releases makes this client receive a click on the window.
    attributes.event_mask = ButtonPressMask | ButtonReleaseMask;

    const auto window = XCreateWindow (display, DefaultRootWindow (display), area.getX(), area.getY(),
                                       (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), 0,
                                       CopyFromParent, InputOutput, nullptr,     // the parent's visual
                                       CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    // XMapRaised puts it above its siblings; XSync waits until the server has done so, and the
    // loop run lets host and plug-in handle the change.
    XMapRaised (display, window);
    XSync (display, False);
    letEventsArrive (60);
    return (unsigned long) window;
}

unsigned long ScreenInput::bringWindowOfAnotherClientToFront (juce::Rectangle<int> area)
{
    if (! isAvailable())
        return 0;

    auto* display = connection->display;
    XSetWindowAttributes attributes {};
    attributes.background_pixel = WhitePixel (display, DefaultScreen (display));
    // StructureNotifyMask is what delivers the MapNotify awaited below.
    attributes.event_mask = StructureNotifyMask;
    const auto window = XCreateWindow (display, DefaultRootWindow (display), area.getX(), area.getY(),
                                       (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), 0,
                                       CopyFromParent, InputOutput, nullptr /* the parent's visual */, CWBackPixel | CWEventMask, &attributes);
    // Gives the window manager's frame a title.
    XStoreName (display, window, "Another program");
    XMapRaised (display, window);
    XSync (display, False);

    // Once the window manager has framed and shown it, it gets the keyboard.
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;

    for (XEvent event {}; juce::Time::getMillisecondCounter() < deadline;)
    {
        // XCheckTypedWindowEvent never blocks; it removes a matching event only when one is
        // queued.
        if (XCheckTypedWindowEvent (display, window, MapNotify, &event))
            break;

        letEventsArrive (10);
    }

    // Focus is set whether or not MapNotify came. RevertToPointerRoot hands the focus to the
    // pointer's window once this window goes.
    XSetInputFocus (display, window, RevertToPointerRoot, CurrentTime);
    XSync (display, False);
    letEventsArrive (60);
    return (unsigned long) window;
}

void ScreenInput::removeWindowOfAnotherClient (unsigned long window)
{
    if (! isAvailable() || window == 0)
        return;

    // XSync waits until the destruction is done before the loop lets the others react.
    XDestroyWindow (connection->display, (::Window) window);
    XSync (connection->display, False);
    letEventsArrive (30);
}

// The thread starts in the initializer; stopping is declared before thread, so it is already false
// when run first reads it.
FocusChurn::FocusChurn()
    : thread ([this] { run(); })
{
}

FocusChurn::~FocusChurn()
{
    // run checks stopping once per window cycle, so join waits at most one cycle of a few to tens
    // of milliseconds.
    stopping = true;
    thread.join();
}

void FocusChurn::run()
{
    juce::Thread::setCurrentThreadName ("Focus churn");
    // A connection of its own, so this thread never touches a ScreenInput's display and the server
    // sees a separate client.
    auto* display = XOpenDisplay (nullptr);

    // Without a display the thread ends at once, and the destructor's join still returns.
    if (display == nullptr)
        return;

    // Its own errors (a focus given to a window that another client's focus change unmapped) are its own.
    PluginWindow::leaveXErrorsUncounted (display);

    XSetWindowAttributes attributes {};
    attributes.override_redirect = True;

    // Each focus change costs the windows' handlers a few round trips; under a sanitizer on a busy
    // machine that is more than a few milliseconds, and at the usual pace the backlog of focus events
    // never drained.
   #if defined (__SANITIZE_THREAD__) || defined (__SANITIZE_ADDRESS__)
    constexpr auto pause = std::chrono::milliseconds (30);
   #else
    constexpr auto pause = std::chrono::milliseconds (3);
   #endif

    while (! stopping)
    {
        // Each cycle a 1×1 override-redirect window at the origin is made, mapped and given the
        // focus, kept 2 ms and destroyed, so the focus keeps leaving whatever window had it.
        const auto window = XCreateWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, CopyFromParent,
                                           InputOutput, nullptr, CWOverrideRedirect, &attributes);
        XMapWindow (display, window);
        XSetInputFocus (display, window, RevertToPointerRoot, CurrentTime);
        XSync (display, False);
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
        XDestroyWindow (display, window);
        XSync (display, False);
        std::this_thread::sleep_for (pause);
    }

    XCloseDisplay (display);
}

#else

// The thread member is default-constructed and never started here, so the destructor has nothing
// to join.
FocusChurn::FocusChurn() {}
FocusChurn::~FocusChurn() {}
void FocusChurn::run() {}

struct ScreenInput::Connection {};

ScreenInput::ScreenInput() : connection (std::make_unique<Connection>()) {}
ScreenInput::~ScreenInput() = default;
bool ScreenInput::isAvailable() const noexcept                       { return false; }
void ScreenInput::moveTo (juce::Point<int>)                          {}
void ScreenInput::press (int)                                        {}
void ScreenInput::release (int)                                      {}
void ScreenInput::click (juce::Point<int>, int)                      {}
void ScreenInput::tap (int)                                          {}
unsigned long ScreenInput::bringWindowOfAnotherClientToFront (juce::Rectangle<int>) { return 0; }
bool ScreenInput::isWindowWithin (unsigned long, unsigned long)      { return false; }
bool ScreenInput::takesKeysBelow (unsigned long, unsigned long)      { return false; }
unsigned long ScreenInput::getWindowAt (juce::Point<int>)            { return 0; }
juce::Rectangle<int> ScreenInput::getWindowScreenBounds (unsigned long) { return {}; }
bool ScreenInput::isShownWhereTheHostSays (const juce::Component&)   { return false; }
bool ScreenInput::waitUntilShownWhereTheHostSays (juce::Component&, int, std::optional<juce::Point<int>>) { return false; }
juce::String ScreenInput::describeWhereShown (const juce::Component&) { return {}; }
juce::String ScreenInput::describeMapState (unsigned long)           { return {}; }
// Reports true, as the Linux version does without a display.
bool ScreenInput::waitUntilAnswered (int)                            { return true; }
void ScreenInput::typeKey (const juce::String&)                      {}
void ScreenInput::pressKeys (const juce::StringArray&)               {}
juce::Image ScreenInput::grab (juce::Rectangle<int>)                 { return {}; }
void ScreenInput::typeText (const juce::String&)                     {}
std::vector<ScreenInput::Window> ScreenInput::getShownWindows()      { return {}; }
unsigned long ScreenInput::getInputFocus()                           { return 0; }
void ScreenInput::setInputFocus (unsigned long)                      {}
unsigned long ScreenInput::showWindowOfAnotherClient (juce::Rectangle<int>) { return 0; }
void ScreenInput::removeWindowOfAnotherClient (unsigned long)        {}

#endif

// Runs on every platform: the loop runs and condition is tested until it holds or the time is up.
bool ScreenInput::waitUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    return PluginWindow::runMessageLoopUntil (condition, timeoutMilliseconds);
}

std::vector<ScreenInput::Window> ScreenInput::getNewPopups (const std::vector<Window>& before)
{
    std::vector<Window> popups;

    for (const auto& window : getShownWindows())
    {
        // Windows are matched by id alone, so one shown before that has since moved or resized
        // still counts as known.
        const auto known = std::any_of (before.begin(), before.end(), [&] (const Window& w) { return w.id == window.id; });

        if (window.isPopup && ! known)
            popups.push_back (window);
    }

    return popups;
}

std::optional<ScreenInput::Window> ScreenInput::waitForNewPopup (const std::vector<Window>& before, int minSide,
                                                                int timeoutMilliseconds)
{
    std::optional<Window> found;

    waitUntil ([&]
    {
        // getShownWindows lists bottom to top, so the last match assigned is the topmost of this
        // pass.
        for (const auto& popup : getNewPopups (before))
            if (popup.bounds.getWidth() >= minSide && popup.bounds.getHeight() >= minSide)
                found = popup;

        return found.has_value();
    }, timeoutMilliseconds);

    // Empty when no new popup of that size came before the time ran out.
    return found;
}
