// The framework's X11 declarations: its display connection and its loaded X library.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <platform/PopupWatch.h>
#include <platform/linux/WindowTree.h>
#include <platform/linux/XErrorTrap.h>

#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>

#include <optional>
#include <set>

namespace Platform
{
    namespace
    {
        /** The calls of the X input extension, and those of Xlib for generic events and for the
            keyboard extension's events, which the framework does not load: loaded here as the
            framework loads its own, so that nothing more is linked. */
        struct PressSymbols
        {
            PressSymbols()
            {
                if (xlib.open ("libX11.so.6"))
                {
                    getEventData = (decltype (getEventData)) xlib.getFunction ("XGetEventData");
                    freeEventData = (decltype (freeEventData)) xlib.getFunction ("XFreeEventData");
                    xkbQueryExtension = (decltype (xkbQueryExtension)) xlib.getFunction ("XkbQueryExtension");
                    xkbSelectEventDetails = (decltype (xkbSelectEventDetails)) xlib.getFunction ("XkbSelectEventDetails");
                }

                // Many systems have no libXi (it comes with X's development tools or a desktop).
                if (input.open ("libXi.so.6"))
                {
                    queryVersion = (decltype (queryVersion)) input.getFunction ("XIQueryVersion");
                    selectEvents = (decltype (selectEvents)) input.getFunction ("XISelectEvents");
                }
            }

            bool hasInputExtension() const noexcept
            {
                return queryVersion != nullptr && selectEvents != nullptr && getEventData != nullptr && freeEventData != nullptr;
            }

            bool hasKeyboardExtension() const noexcept
            {
                return xkbQueryExtension != nullptr && xkbSelectEventDetails != nullptr;
            }

            static PressSymbols& get()
            {
                static PressSymbols symbols;
                return symbols;
            }

            juce::DynamicLibrary input, xlib;

            // Status and Bool are macros of Xlib for int.
            int (*queryVersion) (::Display*, int*, int*) = nullptr;
            int (*selectEvents) (::Display*, ::Window, ::XIEventMask*, int) = nullptr;
            int (*getEventData) (::Display*, ::XGenericEventCookie*) = nullptr;
            void (*freeEventData) (::Display*, ::XGenericEventCookie*) = nullptr;
            int (*xkbQueryExtension) (::Display*, int*, int*, int*, int*, int*) = nullptr;
            int (*xkbSelectEventDetails) (::Display*, unsigned int, unsigned int, unsigned long, unsigned long) = nullptr;
        };

        /** The windows a press may fall in without leaving the pop-up: the view's own window (the
            windows inside it are walked to it) and every temporary window of this process, the
            framework's menus and submenus and our lists. Another instance's window is not among
            them: a press there leaves the pop-up as one in another program's does. */
        std::set<::Window> getOurWindows (::Window viewWindow)
        {
            std::set<::Window> ours { viewWindow };

            for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
                if (auto* peer = juce::ComponentPeer::getPeer (i); (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0)
                    ours.insert ((::Window) peer->getNativeHandle());

            return ours;
        }

        /** Whether a window is one of ours or lies in one; false when the tree cannot be read. */
        bool isInOurs (::Display* display, ::Window window, const std::set<::Window>& ours)
        {
            return isWithinWindow (display, window, [&ours] (::Window w) { return ours.count (w) > 0; });
        }

        /** The window manager's own window, where it puts the keyboard when it gives it to no
            client (openbox does on a press on the desktop); 0 when there is none. */
        ::Window getWindowManagersWindow (::Display* display)
        {
            auto* x = juce::X11Symbols::getInstance();
            const auto atom = x->xInternAtom (display, "_NET_SUPPORTING_WM_CHECK", True);

            if (atom == None)
                return 0;

            return (::Window) readProperty (display, x->xDefaultRootWindow (display), atom, XA_WINDOW).value_or (0);
        }

        /** The host's window that a window lies in, as the window manager manages it (the one it
            marks with WM_STATE), or without a window manager the window's top level: the host moves
            its keyboard within it as it likes. 0 when the tree cannot be read. */
        ::Window getHostsTopWindow (::Display* display, ::Window window)
        {
            auto* x = juce::X11Symbols::getInstance();
            const auto wmState = x->xInternAtom (display, "WM_STATE", True);
            const auto root = x->xDefaultRootWindow (display);
            ::Window managed = 0, topLevel = 0;

            const auto reachedEnd = isWithinWindow (display, window, [&] (::Window w)
            {
                if (w == root)
                    return true;

                topLevel = w;

                if (wmState != None && readProperty (display, w, wmState, wmState).has_value())
                    managed = w;

                return managed != 0;
            });

            return ! reachedEnd ? 0 : (managed != 0 ? managed : topLevel);
        }

        enum class Place { ours, desktop, elsewhere };

        /** Where the pointer is, down from the root to the innermost window under it: in a window of
            ours, where no window is, or in another; ours when it cannot be told, so that a popup
            never closes by mistake. The buttons held down come with it. */
        Place findPointer (::Display* display, const std::set<::Window>& ours, unsigned int& buttons)
        {
            auto* x = juce::X11Symbols::getInstance();
            XErrorTrap trap (display);

            const auto root = x->xDefaultRootWindow (display);
            auto place = Place::desktop;

            // Windows under the pointer may close meanwhile.
            for (auto current = root; current != None;)
            {
                ::Window rootReturn = 0, child = None;
                int rootX = 0, rootY = 0, windowX = 0, windowY = 0;

                if (! x->xQueryPointer (display, current, &rootReturn, &child, &rootX, &rootY, &windowX, &windowY, &buttons))
                    return Place::ours;

                if (ours.count (current) > 0)
                    return Place::ours;

                if (current != root)
                    place = Place::elsewhere;

                current = child;
            }

            return trap.failed() ? Place::ours : place;
        }

        /** Builds with test hooks go without XInput while $ZELVANO_TEST_WITHOUT_XINPUT is set, as a
            system without libXi does. */
        bool isInputExtensionRefused()
        {
           #if ZELVANO_TEST_HOOKS
            return juce::SystemStats::getEnvironmentVariable ("ZELVANO_TEST_WITHOUT_XINPUT", {}).isNotEmpty();
           #else
            return false;
           #endif
        }

        // Left, middle and right, back and forward; the wheel's steps (4 to 7) are no presses.
        bool isPress (int button) noexcept
        {
            return (button >= 1 && button <= 3) || button == 8 || button == 9;
        }
    }

    struct PopupWatch::Pimpl
    {
        enum class Keyboard { ours, nobody, elsewhere };

        Pimpl (void* nativeWindow, std::optional<std::uintptr_t> ownerBefore) : window ((::Window) nativeWindow)
        {
            if (getDisplay() == nullptr || window == 0)
                return;

            // Nobody's keyboard (none, the root, the window manager's window) is no place to give it
            // back to: the host's window that the caller knows serves better.
            ::Window focus = 0;

            if (readKeyboard (focus) == Keyboard::elsewhere)
                owner = focus;
            else if (ownerBefore.has_value())
                owner = (::Window) *ownerBefore;

            takeKeyboard();
            listen();
        }

        ~Pimpl()
        {
            if (presses != nullptr)
                juce::X11Symbols::getInstance()->xCloseDisplay (presses);
        }

        /** The framework's connection; nothing once the framework has shut its windows down (a
            host may delete the last instance while a menu is open). */
        static ::Display* getDisplay()
        {
            auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
            return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
        }

        /** Who has the keyboard: a window of ours, nobody (none, the root, the window under the
            pointer, the window manager's own window, or a window that went meanwhile), or another
            window. */
        Keyboard readKeyboard (::Window& focus)
        {
            auto* display = getDisplay();

            if (display == nullptr)
                return Keyboard::nobody;

            auto* x = juce::X11Symbols::getInstance();
            const juce::XWindowSystemUtilities::ScopedXLock xLock;
            XErrorTrap trap (display);

            int revertTo = 0;
            x->xGetInputFocus (display, &focus, &revertTo);

            if (focus == None || focus == PointerRoot || focus == x->xDefaultRootWindow (display)
                || focus == getWindowManagersWindow (display))
                return Keyboard::nobody;

            const auto inOurs = isInOurs (display, focus, getOurWindows (window));
            return trap.failed() ? Keyboard::nobody : (inOurs ? Keyboard::ours : Keyboard::elsewhere);
        }

        void takeKeyboard()
        {
            {
                auto* display = getDisplay();
                const juce::XWindowSystemUtilities::ScopedXLock xLock;
                XErrorTrap trap (display);

                // The framework hands it on to an open menu's own window. Should ours go first, the
                // keyboard falls to the host's window around it.
                juce::X11Symbols::getInstance()->xSetInputFocus (display, window, RevertToParent, CurrentTime);
            }

            ::Window focus = 0;
            hadKeyboard = readKeyboard (focus) == Keyboard::ours;

            if (hadKeyboard)
                askForKeys (focus);
        }

        /** An embedded window asks X for keys only once the message thread has handled its FocusIn
            (our JUCE patch 60): keys typed before that, by a hand quicker than a busy message
            thread, went past it to the host. The window asks at once; its FocusOut takes it back. */
        void askForKeys (::Window focus)
        {
            auto* display = getDisplay();

            if (display == nullptr)
                return;

            auto* x = juce::X11Symbols::getInstance();
            const juce::XWindowSystemUtilities::ScopedXLock xLock;
            XErrorTrap trap (display);

            if (! isWithinWindow (display, focus, [this] (::Window w) { return w == window; }))
                return;

            ::XWindowAttributes attributes {};

            if (x->xGetWindowAttributes (display, window, &attributes) != 0
                && (attributes.your_event_mask & KeyPressMask) == 0)
                x->xSelectInput (display, window, attributes.your_event_mask | KeyPressMask | KeyReleaseMask);
        }

        void giveKeyboardBack (From from)
        {
            // Not while a field of ours has the keyboard (a search typed into a list, a name asked
            // for by a menu's item): it gives it back when its edit ends.
            if (! owner.has_value() || ! hadKeyboard || juce::Component::getCurrentlyFocusedComponent() != nullptr)
                return;

            ::Window focus = 0;
            const auto keyboard = readKeyboard (focus);

            if (from == From::ours && keyboard != Keyboard::ours)
                return;

            // The host moves it within its own window as it likes (a JUCE host between its window
            // and the key proxy inside it): only a move out of it is the window manager's.
            if (keyboard != Keyboard::ours && isWithinOwnersWindow (focus))
                return;

            auto* display = getDisplay();

            if (display == nullptr)
                return;

            const juce::XWindowSystemUtilities::ScopedXLock xLock;
            XErrorTrap trap (display);

            // An owner that has gone meanwhile answers with an error, which the trap takes.
            juce::X11Symbols::getInstance()->xSetInputFocus (display, *owner, RevertToParent, CurrentTime);
        }

        bool isWithinOwnersWindow (::Window focus)
        {
            auto* display = getDisplay();

            if (display == nullptr)
                return false;

            const juce::XWindowSystemUtilities::ScopedXLock xLock;
            XErrorTrap trap (display);
            const auto hostsWindow = getHostsTopWindow (display, *owner);
            return hostsWindow != 0 && isWithinWindow (display, focus, [hostsWindow] (::Window w) { return w == hostsWindow; })
                && ! trap.failed();
        }

        bool hasLostKeyboard()
        {
            ::Window focus = 0;
            return hadKeyboard && readKeyboard (focus) == Keyboard::elsewhere;
        }

        /** Presses reach the client whose window they fall in, or the window manager: a connection
            of our own hears every press, whoever gets it, without taking it. */
        void listen()
        {
            auto* x = juce::X11Symbols::getInstance();

            if ((presses = x->xOpenDisplay (nullptr)) == nullptr)
                return;

            if (! listenToRawPresses() && ! listenToButtonStates())
            {
                x->xCloseDisplay (presses);
                presses = nullptr;
            }
        }

        /** XInput 2 raw events. */
        bool listenToRawPresses()
        {
            auto& symbols = PressSymbols::get();
            auto* x = juce::X11Symbols::getInstance();

            if (! symbols.hasInputExtension() || isInputExtensionRefused())
                return false;

            XErrorTrap trap (presses);
            int event = 0, error = 0;
            int major = 2, minor = 2;   // raw events reach every client that asks, grabs or not, from 2.1 on

            if (! x->xQueryExtension (presses, "XInputExtension", &inputOpcode, &event, &error)
                || symbols.queryVersion (presses, &major, &minor) != Success
                || (major < 2 || (major == 2 && minor < 1)))
                return false;

            unsigned char bits[XIMaskLen (XI_LASTEVENT)] {};
            XISetMask (bits, XI_RawButtonPress);
            ::XIEventMask mask { XIAllMasterDevices, (int) sizeof (bits), bits };
            symbols.selectEvents (presses, x->xDefaultRootWindow (presses), &mask, 1);
            return ! trap.failed();
        }

        /** Without XInput (no libXi): the keyboard extension of the core protocol tells every client
            that asks of each change of the pointer's buttons, a press among them, however short. */
        bool listenToButtonStates()
        {
            auto& symbols = PressSymbols::get();

            if (! symbols.hasKeyboardExtension())
                return false;

            XErrorTrap trap (presses);
            int error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;

            if (! symbols.xkbQueryExtension (presses, &keyboardOpcode, &keyboardEvent, &error, &major, &minor))
                return false;

            symbols.xkbSelectEventDetails (presses, XkbUseCoreKbd, XkbStateNotify, XkbPointerButtonMask, XkbPointerButtonMask);
            return ! trap.failed();
        }

        Press readPresses()
        {
            if (presses == nullptr)
                return readButtons();

            auto& symbols = PressSymbols::get();
            auto* x = juce::X11Symbols::getInstance();
            auto pressed = false;

            while (x->xPending (presses) > 0)
            {
                ::XEvent event {};
                x->xNextEvent (presses, &event);

                if (keyboardEvent != 0 && event.type == keyboardEvent)
                {
                    const auto& state = reinterpret_cast<const ::XkbEvent&> (event).state;

                    if (state.xkb_type == XkbStateNotify && state.event_type == ButtonPress)
                        pressed = pressed || isPress (state.keycode);   // the button, for a pointer's event

                    continue;
                }

                auto& cookie = event.xcookie;

                if (cookie.type != GenericEvent || cookie.extension != inputOpcode || ! symbols.getEventData (presses, &cookie))
                    continue;

                if (cookie.evtype == XI_RawButtonPress)
                    pressed = pressed || isPress (static_cast<::XIRawEvent*> (cookie.data)->detail);

                symbols.freeEventData (presses, &cookie);
            }

            if (! pressed)
                return Press::none;

            // Where the pointer is now: a press that lasted no time at all was still made there.
            unsigned int buttons = 0;
            return toPress (findPointer (presses, getOurWindows (window), buttons));
        }

        /** Without any press events: a button held down while the pointer is outside our windows. */
        Press readButtons()
        {
            auto* display = getDisplay();

            if (display == nullptr)
                return Press::none;

            const juce::XWindowSystemUtilities::ScopedXLock xLock;
            unsigned int buttons = 0;
            const auto place = findPointer (display, getOurWindows (window), buttons);

            constexpr unsigned int pressMask = Button1Mask | Button2Mask | Button3Mask;
            return (buttons & pressMask) != 0 ? toPress (place) : Press::none;
        }

        static Press toPress (Place place) noexcept
        {
            return place == Place::ours ? Press::none
                                        : (place == Place::desktop ? Press::onDesktop : Press::inAnotherWindow);
        }

        const ::Window window;
        std::optional<::Window> owner;
        bool hadKeyboard = false;

        ::Display* presses = nullptr;   // our own connection, open while the popup is
        int inputOpcode = 0;
        int keyboardOpcode = 0, keyboardEvent = 0;   // the keyboard extension's, where it serves
        Press pressOutside = Press::none;
    };

    PopupWatch::PopupWatch (void* nativeWindow, std::optional<std::uintptr_t> ownerBefore)
        : pimpl (std::make_unique<Pimpl> (nativeWindow, ownerBefore)) {}
    PopupWatch::~PopupWatch() = default;

    PopupWatch::Press PopupWatch::getPressOutside()
    {
        if (pimpl->pressOutside == Press::none)
            pimpl->pressOutside = pimpl->readPresses();

        return pimpl->pressOutside;
    }

    bool PopupWatch::hasLostKeyboard()
    {
        return pimpl->hasLostKeyboard();
    }

    void PopupWatch::giveKeyboardBack (From from)
    {
        pimpl->giveKeyboardBack (from);
    }
}
