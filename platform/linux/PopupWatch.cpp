// The framework's X11 declarations: its display connection and its loaded X library.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <platform/PopupWatch.h>
#include <platform/linux/WindowTree.h>
#include <platform/linux/XErrorTrap.h>

#include <X11/extensions/XInput2.h>

#include <optional>
#include <set>

namespace Platform
{
    namespace
    {
        /** The calls of the X input extension and of Xlib's generic events, which the framework does
            not load: loaded here as the framework loads its own, so that nothing more is linked. */
        struct XInputSymbols
        {
            XInputSymbols()
            {
                if (! input.open ("libXi.so.6") || ! xlib.open ("libX11.so.6"))
                    return;

                queryVersion = (decltype (queryVersion)) input.getFunction ("XIQueryVersion");
                selectEvents = (decltype (selectEvents)) input.getFunction ("XISelectEvents");
                getEventData = (decltype (getEventData)) xlib.getFunction ("XGetEventData");
                freeEventData = (decltype (freeEventData)) xlib.getFunction ("XFreeEventData");
            }

            bool isLoaded() const noexcept
            {
                return queryVersion != nullptr && selectEvents != nullptr && getEventData != nullptr && freeEventData != nullptr;
            }

            static XInputSymbols& get()
            {
                static XInputSymbols symbols;
                return symbols;
            }

            juce::DynamicLibrary input, xlib;

            // Status and Bool are macros of Xlib for int.
            int (*queryVersion) (::Display*, int*, int*) = nullptr;
            int (*selectEvents) (::Display*, ::Window, ::XIEventMask*, int) = nullptr;
            int (*getEventData) (::Display*, ::XGenericEventCookie*) = nullptr;
            void (*freeEventData) (::Display*, ::XGenericEventCookie*) = nullptr;
        };

        /** The windows of this process: every component peer's, the popups' among them. */
        std::set<::Window> getOurWindows()
        {
            std::set<::Window> ours;

            for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
                ours.insert ((::Window) juce::ComponentPeer::getPeer (i)->getNativeHandle());

            return ours;
        }

        /** Whether a window is one of ours or lies in one; false when the tree cannot be read. */
        bool isInOurs (::Display* display, ::Window window, const std::set<::Window>& ours)
        {
            return isWithinWindow (display, window, [&ours] (::Window w) { return ours.count (w) > 0; });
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

        explicit Pimpl (void* nativeWindow) : window ((::Window) nativeWindow)
        {
            if (getDisplay() == nullptr || window == 0)
                return;

            // A field of ours that has the keyboard gives it back itself when its edit ends.
            ::Window focus = 0;

            if (readKeyboard (focus) != Keyboard::ours)
                owner = focus;

            takeKeyboard();
            listen();
        }

        ~Pimpl()
        {
            if (presses != nullptr)
                juce::X11Symbols::getInstance()->xCloseDisplay (presses);

            giveKeyboardBack();
        }

        /** The framework's connection; nothing once the framework has shut its windows down (a
            host may delete the last instance while a menu is open). */
        static ::Display* getDisplay()
        {
            auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
            return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
        }

        /** Who has the keyboard: a window of ours, nobody (none, the root or the window under the
            pointer, where the focus falls when a popup that had it closes, or a window that went
            meanwhile), or another window. */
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

            if (focus == None || focus == PointerRoot || focus == x->xDefaultRootWindow (display))
                return Keyboard::nobody;

            const auto inOurs = isInOurs (display, focus, getOurWindows());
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
        }

        /** Unless the user gave the keyboard to another window meanwhile, or a field of ours took it
            (a search typed into a list, a name asked for by a menu's item, which give it back when
            their edit ends). */
        void giveKeyboardBack()
        {
            if (! owner.has_value() || ! hadKeyboard || juce::Component::getCurrentlyFocusedComponent() != nullptr)
                return;

            ::Window focus = 0;

            if (readKeyboard (focus) == Keyboard::elsewhere || getDisplay() == nullptr)
                return;

            auto* display = getDisplay();
            const juce::XWindowSystemUtilities::ScopedXLock xLock;
            XErrorTrap trap (display);

            // An owner that has gone meanwhile answers with an error, which the trap takes.
            juce::X11Symbols::getInstance()->xSetInputFocus (display, *owner, RevertToParent, CurrentTime);
        }

        bool hasLostKeyboard()
        {
            ::Window focus = 0;
            return hadKeyboard && readKeyboard (focus) == Keyboard::elsewhere;
        }

        /** Presses reach the client whose window they fall in, or the window manager: a connection
            of our own hears every press as a raw event, whoever gets it, without taking it. */
        void listen()
        {
            auto& xi = XInputSymbols::get();
            auto* x = juce::X11Symbols::getInstance();

            if (! xi.isLoaded() || (presses = x->xOpenDisplay (nullptr)) == nullptr)
                return;

            auto listening = false;
            {
                XErrorTrap trap (presses);
                int event = 0, error = 0;
                int major = 2, minor = 2;   // raw events reach every client that asks, grabs or not, from 2.1 on

                if (x->xQueryExtension (presses, "XInputExtension", &inputOpcode, &event, &error)
                    && xi.queryVersion (presses, &major, &minor) == Success
                    && (major > 2 || (major == 2 && minor >= 1)))
                {
                    unsigned char bits[XIMaskLen (XI_LASTEVENT)] {};
                    XISetMask (bits, XI_RawButtonPress);
                    ::XIEventMask mask { XIAllMasterDevices, (int) sizeof (bits), bits };
                    xi.selectEvents (presses, x->xDefaultRootWindow (presses), &mask, 1);
                    listening = ! trap.failed();
                }
            }

            if (! listening)
            {
                x->xCloseDisplay (presses);
                presses = nullptr;
            }
        }

        bool readPresses()
        {
            if (presses == nullptr)
                return false;

            auto& xi = XInputSymbols::get();
            auto* x = juce::X11Symbols::getInstance();
            auto pressed = false;

            while (x->xPending (presses) > 0)
            {
                ::XEvent event {};
                x->xNextEvent (presses, &event);
                auto& cookie = event.xcookie;

                if (cookie.type != GenericEvent || cookie.extension != inputOpcode || ! xi.getEventData (presses, &cookie))
                    continue;

                if (cookie.evtype == XI_RawButtonPress)
                    pressed = pressed || isPress (static_cast<::XIRawEvent*> (cookie.data)->detail);

                xi.freeEventData (presses, &cookie);
            }

            // Where the pointer is now: a press that lasted no time at all was still made there.
            return pressed && ! isPointerOverOurWindows();
        }

        /** Whether the window under the pointer is a window of this process or lies in one; true
            when it cannot be told, so that a popup never closes by mistake. */
        bool isPointerOverOurWindows()
        {
            const auto ours = getOurWindows();
            auto* x = juce::X11Symbols::getInstance();
            XErrorTrap trap (presses);

            // Down from the root to the innermost window under the pointer, which may close meanwhile.
            const auto root = x->xDefaultRootWindow (presses);
            auto over = false;

            for (auto current = root; current != None && ! over;)
            {
                ::Window rootReturn = 0, child = None;
                int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
                unsigned int buttons = 0;

                if (! x->xQueryPointer (presses, current, &rootReturn, &child, &rootX, &rootY, &windowX, &windowY, &buttons))
                    break;

                over = ours.count (current) > 0;
                current = child;
            }

            return over || trap.failed();
        }

        const ::Window window;
        std::optional<::Window> owner;
        bool hadKeyboard = false;

        ::Display* presses = nullptr;   // our own connection, open while the popup is
        int inputOpcode = 0;
        bool pressedOutside = false;
    };

    PopupWatch::PopupWatch (void* nativeWindow) : pimpl (std::make_unique<Pimpl> (nativeWindow)) {}
    PopupWatch::~PopupWatch() = default;

    bool PopupWatch::wasPressedOutside()
    {
        pimpl->pressedOutside = pimpl->pressedOutside || pimpl->readPresses();
        return pimpl->pressedOutside;
    }

    bool PopupWatch::hasLostKeyboard()
    {
        return pimpl->hasLostKeyboard();
    }
}
