// Pop-ups of the plug-in's window beside a host's own windows in the same process, as a Windows
// host has them, with the input the system delivers. Windows only (wine in the window lanes).
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_WINDOWS

#include "MouseInput.h"
#include "UiFixture.h"

#include <ui/toolkit/CustomComboBox.h>
#include <ui/toolkit/Icons.h>
#include <ui/toolkit/Menus.h>

#include <windows.h>

#include <iostream>
#include <memory>
#include <string>

namespace
{
    using zelvano::test::generousWaitMs;
    using zelvano::test::runMessagesUntil;

    /** A plain window of the host, made by this process on the message thread, that counts the
        presses it receives. A tool palette's kind takes no keyboard on a click. */
    class HostWindow
    {
    public:
        HostWindow (juce::Rectangle<int> bounds, bool activatesOnClick) : activates (activatesOnClick)
        {
            static const auto windowClass = []
            {
                WNDCLASSEXW c {};
                c.cbSize = sizeof (c);
                c.lpfnWndProc = handle;
                c.hInstance = GetModuleHandleW (nullptr);
                c.hCursor = LoadCursorW (nullptr, MAKEINTRESOURCEW (32512));   // the arrow
                c.hbrBackground = static_cast<HBRUSH> (GetStockObject (GRAY_BRUSH));
                c.lpszClassName = L"ZelvanoTestHostWindow";
                return RegisterClassExW (&c);
            }();

            window = CreateWindowExW (0, reinterpret_cast<LPCWSTR> (static_cast<ULONG_PTR> (windowClass)), L"Host", WS_POPUP | WS_BORDER,
                                      bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                                      nullptr, nullptr, GetModuleHandleW (nullptr), nullptr);
            SetWindowLongPtrW (window, GWLP_USERDATA, reinterpret_cast<LONG_PTR> (this));
            ShowWindow (window, SW_SHOWNOACTIVATE);
            UpdateWindow (window);
        }

        ~HostWindow()
        {
            DestroyWindow (window);
        }

        /** Gives the window the keyboard, as the host does when the user goes to it. */
        void takeKeyboard() const
        {
            SetForegroundWindow (window);
            SetFocus (window);
        }

        HWND window = nullptr;
        int presses = 0, moves = 0;

    private:
        static LRESULT CALLBACK handle (HWND w, UINT message, WPARAM wParam, LPARAM lParam)
        {
            if (auto* self = reinterpret_cast<HostWindow*> (GetWindowLongPtrW (w, GWLP_USERDATA)))
            {
                if (message == WM_LBUTTONDOWN)
                    ++self->presses;

                if (message == WM_MOUSEMOVE)
                    ++self->moves;

                if (message == WM_MOUSEACTIVATE && ! self->activates)
                    return MA_NOACTIVATE;
            }

            return DefWindowProcW (w, message, wParam, lParam);
        }

        const bool activates;
    };

    void sendButton (DWORD flags)
    {
        INPUT input {};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = flags;
        SendInput (1, &input, sizeof (input));
    }

    /** Delivers messages as a host's own loop does, until the condition holds or the time is up.
        (The framework's loop, which the other waits use, drops input to windows not its own while
        a menu is open and closes the menu itself: a host's loop does neither.) */
    template <typename Condition>
    bool runHostLoopUntil (Condition&& condition)
    {
        const auto end = juce::Time::getMillisecondCounter() + generousWaitMs;

        while (! condition() && juce::Time::getMillisecondCounter() < end)
        {
            MSG message;

            while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE) != FALSE)
            {
                TranslateMessage (&message);
                DispatchMessageW (&message);
            }

            juce::Thread::sleep (5);
        }

        return condition();
    }

    /** What the system says of the pointer and the mouse, for a tap that went astray. */
    std::string describePointer (HWND target)
    {
        POINT p {};
        GetCursorPos (&p);
        const auto under = WindowFromPoint (p);

        GUITHREADINFO front {};
        front.cbSize = sizeof (front);
        GetGUIThreadInfo (0, &front);

        char text[320];
        snprintf (text, sizeof (text),
                  "pointer at %ld,%ld over window %p (top %p); target %p (%s); mouse held by %p here, by %p in the front thread; front window %p",
                  p.x, p.y, static_cast<void*> (under), static_cast<void*> (GetAncestor (under, GA_ROOT)),
                  static_cast<void*> (target), IsWindowVisible (target) != FALSE ? "shown" : "hidden",
                  static_cast<void*> (GetCapture()), static_cast<void*> (front.hwndCapture), static_cast<void*> (GetForegroundWindow()));
        return text;
    }

    /** The pointer to a window's centre, then, once the window has it (when it counts the moves it
        is told of, once it was told the pointer arrived), a press and release with no time between,
        as the system delivers a touchpad's tap. When it was sent; 0 when the pointer never got
        there. It comes from one pixel aside, so that the window hears it arrive even when it was
        there already. */
    double tap (HWND window, const int* movesTold = nullptr)
    {
        RECT r {};
        GetWindowRect (window, &r);
        const POINT centre { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
        const auto movesBefore = movesTold != nullptr ? *movesTold : 0;
        SetCursorPos (centre.x + 1, centre.y);
        SetCursorPos (centre.x, centre.y);

        if (! runHostLoopUntil ([&]
                                {
                                    POINT p {};
                                    return GetCursorPos (&p) != FALSE && p.x == centre.x && p.y == centre.y
                                        && GetAncestor (WindowFromPoint (p), GA_ROOT) == window
                                        && (movesTold == nullptr || *movesTold > movesBefore);
                                }))
            return 0.0;

        INPUT inputs[2] {};
        inputs[0].type = inputs[1].type = INPUT_MOUSE;
        inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        const auto sent = juce::Time::getMillisecondCounterHiRes();
        return SendInput (2, inputs, sizeof (INPUT)) == 2 ? sent : 0.0;
    }

    struct View : public juce::Component
    {
        View()
        {
            setWantsKeyboardFocus (true);
        }

        void paint (juce::Graphics& g) override    { g.fillAll (juce::Colours::darkgrey); }
    };
}

class WindowsPopupWatch : public UiTest
{
protected:
    enum class Kind { list, menu };

    WindowsPopupWatch()
    {
        editor.setLookAndFeel (&lookAndFeel);
        editor.addAndMakeVisible (view);
        view.setBounds (editor.getLocalBounds());

        box = std::make_unique<Components::CustomComboBox> (&state, Icons::minusSign(), Icons::plusSign());
        box->getCount = [] { return 6; };
        box->getItemText = [] (int i) { return "Item " + juce::String (i); };
        box->onChange = [this] { ++changes; };
        box->isAnotherProgramInFront = [] { return false; };   // only the watch closes it
        view.addAndMakeVisible (*box);
        box->setBounds (10, 10, 300, 30);
    }

    ~WindowsPopupWatch() override
    {
        box.reset();
        editor.setLookAndFeel (nullptr);
    }

    /** Opens a pop-up from the editor, which has the keyboard, as after the click that opens it. */
    void open (Kind kind)
    {
        ASSERT_TRUE (zelvano::test::bringToFront (editor));
        view.grabKeyboardFocus();

        if (kind == Kind::list)
        {
            zelvano::test::clickAt (*box, box->getMainButton().getBounds().getCentre());
        }
        else
        {
            juce::PopupMenu menu;
            menu.addItem ("Rename", [this] { ++actions; });
            menu.addItem ("Delete", [this] { ++actions; });
            Components::showMenu (menu, view, state, juce::PopupMenu::Options().withTargetComponent (box.get()));
        }

        ASSERT_TRUE (isOpen (kind));
        ASSERT_NE (getPopupWindow (kind), nullptr);

        // The list's owner first removes its click catcher as it closes.
        hidden.follow (kind == Kind::list ? *box->getClickAway() : *getPopupWindow (kind));
    }

    bool isOpen (Kind kind) const
    {
        return kind == Kind::list ? box->isMenuShowing() : state.isMenuOpen();
    }

    /** Closes what a failed case left open, so that the next case opens its own. */
    void closeIfOpen (Kind kind)
    {
        if (kind == Kind::list && box->isMenuShowing())
            box->hideMenu();

        juce::PopupMenu::dismissAllActiveMenus();
        runMessagesUntil ([&] { return ! isOpen (kind); }, generousWaitMs);
    }

    /** The pop-up's own window. */
    juce::Component* getPopupWindow (Kind kind)
    {
        return kind == Kind::list ? box->getList().getTopLevelComponent() : juce::Component::getCurrentlyModalComponent();
    }

    /** Waits until it has closed after some input; says how long the decision took (hiding a
        window takes wine without a window manager seconds more, whoever hides it). */
    bool waitsUntilClosed (Kind kind, double inputTime, const char* input)
    {
        const auto closed = runHostLoopUntil ([&] { return ! isOpen (kind); });

        if (closed && hidden.at > 0.0)
            std::cout << (kind == Kind::list ? "list" : "menu") << " told to close " << juce::roundToInt (hidden.at - inputTime)
                      << " ms after " << input << std::endl;

        return closed;
    }

    /** When a component was first hidden or deleted. */
    struct HideTime : public juce::ComponentListener
    {
        void follow (juce::Component& window)
        {
            at = 0.0;
            window.addComponentListener (this);
            followed = &window;
        }

        ~HideTime() override
        {
            if (followed != nullptr)
                followed->removeComponentListener (this);
        }

        void componentVisibilityChanged (juce::Component& c) override    { if (! c.isVisible()) note(); }
        void componentBeingDeleted (juce::Component&) override           { note(); }
        void note()                                                        { if (at == 0.0) at = juce::Time::getMillisecondCounterHiRes(); }

        juce::Component::SafePointer<juce::Component> followed;
        double at = 0.0;
    } hidden;

    zelvano::test::DesktopWindow editor { { 60, 60, 400, 120 } };
    View view;
    std::unique_ptr<Components::CustomComboBox> box;
    int changes = 0, actions = 0;
};

TEST_F (WindowsPopupWatch, PopupClosesOnATapInAnotherWindowOfTheProcess)
{
    // Windows that neither the pop-up nor its editor own: a host's tool palette, which takes no
    // keyboard on a click (only the press can tell), and another instance's editor.
    for (const auto kind : { Kind::list, Kind::menu })
    {
        for (const auto anotherInstance : { false, true })
        {
            SCOPED_TRACE (juce::String (kind == Kind::list ? "list" : "menu") + (anotherInstance ? ", another instance" : ", host palette"));
            HostWindow palette ({ 520, 300, 300, 200 }, false);
            zelvano::test::DesktopWindow otherEditor ({ 520, 60, 200, 100 });
            ASSERT_NO_FATAL_FAILURE (open (kind));

            const auto target = anotherInstance ? static_cast<HWND> (otherEditor.getWindowHandle()) : palette.window;
            const auto tapped = tap (target, anotherInstance ? nullptr : &palette.moves);
            ASSERT_GT (tapped, 0.0) << "the pointer never got there: " << describePointer (target);

            if (! anotherInstance)
            {
                ASSERT_TRUE (runHostLoopUntil ([&] { return palette.presses > 0; }))
                    << "the tap never reached the host's window: " << describePointer (target);
            }

            EXPECT_TRUE (waitsUntilClosed (kind, tapped, "a tap"));
            EXPECT_EQ (changes + actions, 0);
            closeIfOpen (kind);
        }
    }
}

TEST_F (WindowsPopupWatch, PopupClosesWhenTheKeyboardGoesToAHostWindow)
{
    for (const auto kind : { Kind::list, Kind::menu })
    {
        SCOPED_TRACE (kind == Kind::list ? "list" : "menu");
        HostWindow host ({ 520, 300, 300, 200 }, true);
        ASSERT_NO_FATAL_FAILURE (open (kind));

        const auto moved = juce::Time::getMillisecondCounterHiRes();
        host.takeKeyboard();
        ASSERT_TRUE (runMessagesUntil ([&] { return GetFocus() == host.window; }, generousWaitMs))
            << "the host's window never got the keyboard";

        EXPECT_TRUE (waitsUntilClosed (kind, moved, "the keyboard went to the host"));
        EXPECT_EQ (changes + actions, 0);
        closeIfOpen (kind);
    }
}

TEST_F (WindowsPopupWatch, SlowClickInThePopupChoosesAsBefore)
{
    // A press in the pop-up's own window is ours, so the pop-up is still there for the release.
    for (const auto kind : { Kind::list, Kind::menu })
    {
        SCOPED_TRACE (kind == Kind::list ? "list" : "menu");
        ASSERT_NO_FATAL_FAILURE (open (kind));

        const auto area = getPopupWindow (kind)->getScreenBounds();
        // The list's second row (the first is the selection); the menu's first item.
        SetCursorPos (area.getCentreX(), area.getY() + (kind == Kind::list ? box->rowHeight * 3 / 2 : 12));

        // Held over several of the owner's looks (and past the menu's first 250 ms, in which the
        // framework takes a release for the end of the click that opened it).
        runMessagesUntil ([] { return false; }, 300);
        sendButton (MOUSEEVENTF_LEFTDOWN);
        runMessagesUntil ([] { return false; }, 300);
        EXPECT_TRUE (isOpen (kind)) << "the press in the pop-up closed it";
        sendButton (MOUSEEVENTF_LEFTUP);

        EXPECT_TRUE (runMessagesUntil ([&] { return ! isOpen (kind); }, generousWaitMs));
        EXPECT_EQ (kind == Kind::list ? changes : actions, 1);

        changes = actions = 0;
    }
}

#endif
