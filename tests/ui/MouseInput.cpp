#include "MouseInput.h"

#include <cstdlib>
#include <dlfcn.h>

namespace
{
    /** A fresh virtual X server without a window manager lacks the atoms of the window-manager
        protocols, which the framework looks up "only if they exist" and then sets on every new
        window unchecked: the server rejects the atom 0 and the process dies. Interning them before
        the framework opens its display fixes that; the connection stays open for the life of the
        process, since a server with no client left would forget them. */
    struct WindowManagerAtoms
    {
        WindowManagerAtoms()
        {
            if (std::getenv ("DISPLAY") == nullptr)
                return;

            auto* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

            if (x11 == nullptr)
                return;

            using OpenDisplay = void* (*) (const char*);
            using InternAtom = unsigned long (*) (void*, const char*, int);
            using Flush = int (*) (void*);

            auto openDisplay = reinterpret_cast<OpenDisplay> (::dlsym (x11, "XOpenDisplay"));
            auto internAtom = reinterpret_cast<InternAtom> (::dlsym (x11, "XInternAtom"));
            auto flush = reinterpret_cast<Flush> (::dlsym (x11, "XFlush"));

            if (openDisplay == nullptr || internAtom == nullptr || flush == nullptr)
                return;

            if (auto* display = openDisplay (nullptr))
            {
                for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                    "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                    "_NET_WM_STATE_HIDDEN" })
                    internAtom (display, name, 0);

                flush (display);
            }
        }
    };

    const WindowManagerAtoms windowManagerAtoms;
}

namespace zelvano::test
{
    namespace
    {
        void send (juce::Component& target, juce::Point<int> point, juce::ModifierKeys modifiers)
        {
            auto* peer = target.getPeer();

            if (peer == nullptr)
            {
                jassertfalse;
                return;
            }

            const auto inPeer = peer->getComponent().getLocalPoint (&target, point).toFloat();
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, modifiers,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
        }
    }

    void pressAt (juce::Component& target, juce::Point<int> point)
    {
        send (target, point, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    }

    void releaseAt (juce::Component& target, juce::Point<int> point)
    {
        send (target, point, juce::ModifierKeys());
    }

    void clickAt (juce::Component& target, juce::Point<int> point)
    {
        // The press may delete the target, or take its window off the desktop: the release goes
        // to the same window, when it is still there.
        juce::Component::SafePointer<juce::Component> window (&target.getPeer()->getComponent());
        const auto inPeer = window->getLocalPoint (&target, point);

        pressAt (*window, inPeer);

        if (window != nullptr && window->getPeer() != nullptr)
            releaseAt (*window, inPeer);
    }

    DesktopWindow::DesktopWindow (juce::Rectangle<int> screenBounds)
    {
        setOpaque (true);
        setBounds (screenBounds);
        addToDesktop (0);
        setVisible (true);
    }

    DesktopWindow::~DesktopWindow()
    {
        removeFromDesktop();
    }
}
