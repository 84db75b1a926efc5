#include <juce_gui_basics/juce_gui_basics.h>

#include <platform/PopupWatch.h>

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace Platform
{
    // On Windows the keyboard stays where the system puts it: nothing is taken or given back. While a
    // watch lives, two mouse hooks hear every press, however short (a button seen down at a look
    // missed a tap released between two looks, or any click while the message thread was busy):
    //  - one on the message thread, which hears the presses its windows receive (ours, and those of
    //    a host of this process on this thread) as the thread takes them from its queue, with our
    //    windows still there to tell whose window it fell in;
    //  - a low-level one on a thread of its own, for presses in windows of other threads or
    //    programs, or on the desktop. A low-level hook on the message thread would hold up every
    //    click of the system while the thread is busy, and the system drops such a hook once it
    //    keeps it waiting too long.
    // Our windows are the view's window (and its children) and the framework's temporary windows
    // (menus, a drop-down list); another instance's window or a host's window of this process is
    // another window.
    namespace
    {
        /** What a watch knows; the hooks write into every live one. */
        struct Watcher
        {
            HWND view = nullptr;
            HWND focusBefore = nullptr;
            PopupWatch::Press pressOutside = PopupWatch::Press::none;   // under Hooks::lock
            bool hadKeyboard = false, lostKeyboard = false;             // message thread
        };

        bool isButtonDown (WPARAM message)
        {
            switch (message)
            {
                case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN: case WM_XBUTTONDOWN:
                case WM_LBUTTONDBLCLK: case WM_RBUTTONDBLCLK: case WM_MBUTTONDBLCLK: case WM_XBUTTONDBLCLK:
                case WM_NCLBUTTONDOWN: case WM_NCRBUTTONDOWN: case WM_NCMBUTTONDOWN: case WM_NCXBUTTONDOWN:
                case WM_NCLBUTTONDBLCLK: case WM_NCRBUTTONDBLCLK: case WM_NCMBUTTONDBLCLK: case WM_NCXBUTTONDBLCLK:
                    return true;
                default:
                    return false;
            }
        }

        bool isIn (HWND window, HWND outer)
        {
            return outer != nullptr && (window == outer || IsChild (outer, window) != FALSE);
        }

        /** The view's window or one of the framework's temporary windows. Message thread. */
        bool isOurs (HWND window, HWND view)
        {
            if (isIn (window, view))
                return true;

            for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
            {
                const auto* peer = juce::ComponentPeer::getPeer (i);

                if ((peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0
                    && isIn (window, static_cast<HWND> (peer->getNativeHandle())))
                    return true;
            }

            return false;
        }

        /** Where no window is: the system's desktop window, or the shell's that draws the desktop. */
        bool isDesktop (HWND window)
        {
            if (window == nullptr)
                return true;

            const auto root = GetAncestor (window, GA_ROOT);

            if (root == GetDesktopWindow() || root == GetShellWindow())
                return true;

            // Behind the icons, the shell may draw the wallpaper in a window of this class.
            wchar_t className[16] {};
            return GetClassNameW (root, className, 16) > 0 && lstrcmpW (className, L"WorkerW") == 0;
        }

        /** The hooks, alive while a watch is. Set up and taken down on the message thread. */
        class Hooks
        {
        public:
            static void add (Watcher& watcher)
            {
                bool isFirst = false;

                {
                    const std::lock_guard<std::mutex> guard (lock);
                    isFirst = watchers.empty();
                    watchers.push_back (&watcher);
                }

                if (isFirst)
                    start();
            }

            static void remove (Watcher& watcher)
            {
                bool wasLast = false;

                {
                    const std::lock_guard<std::mutex> guard (lock);
                    watchers.erase (std::remove (watchers.begin(), watchers.end(), &watcher), watchers.end());
                    wasLast = watchers.empty();
                }

                if (wasLast)
                    stop();
            }

            static PopupWatch::Press getPress (const Watcher& watcher)
            {
                const std::lock_guard<std::mutex> guard (lock);
                return watcher.pressOutside;
            }

        private:
            static void start()
            {
                messageThread = GetCurrentThreadId();
                ownThreadHook = SetWindowsHookExW (WH_MOUSE, onOwnThreadPress, nullptr, messageThread);

                // Until the hook is in place: a click right after the pop-up opened counts.
                const auto ready = CreateEventW (nullptr, TRUE, FALSE, nullptr);
                hookThread = CreateThread (nullptr, 0, runLowLevelHook, ready, 0, &hookThreadId);

                if (hookThread != nullptr && ready != nullptr)
                    WaitForSingleObject (ready, 2000);

                if (ready != nullptr)
                    CloseHandle (ready);
            }

            static void stop()
            {
                if (ownThreadHook != nullptr)
                    UnhookWindowsHookEx (ownThreadHook);

                ownThreadHook = nullptr;

                if (hookThread != nullptr)
                {
                    // Posted until its queue exists (it makes it before it reports ready).
                    while (PostThreadMessageW (hookThreadId, WM_QUIT, 0, 0) == FALSE
                           && WaitForSingleObject (hookThread, 5) == WAIT_TIMEOUT)
                    {}

                    WaitForSingleObject (hookThread, INFINITE);
                    CloseHandle (hookThread);
                    hookThread = nullptr;
                }
            }

            /** A press where no watch's windows are. Any thread. */
            static void noteForEveryWatch (PopupWatch::Press press)
            {
                const std::lock_guard<std::mutex> guard (lock);

                for (auto* w : watchers)
                    if (w->pressOutside == PopupWatch::Press::none)
                        w->pressOutside = press;
            }

            /** A press in a window of the message thread, outside for the watches it is not ours to. */
            static void notePressIn (HWND window)
            {
                const std::lock_guard<std::mutex> guard (lock);

                for (auto* w : watchers)
                    if (w->pressOutside == PopupWatch::Press::none && ! isOurs (window, w->view))
                        w->pressOutside = PopupWatch::Press::inAnotherWindow;
            }

            static LRESULT CALLBACK onOwnThreadPress (int code, WPARAM message, LPARAM data)
            {
                // HC_ACTION once, as the message leaves the queue (HC_NOREMOVE for every peek at it).
                if (code == HC_ACTION && isButtonDown (message))
                {
                    const auto& info = *reinterpret_cast<const MOUSEHOOKSTRUCT*> (data);
                    auto window = info.hwnd;

                    // A window that holds the mouse receives presses wherever they are.
                    if (window == nullptr || window == GetCapture())
                        if (const auto under = WindowFromPoint (info.pt); under != nullptr)
                            window = under;

                    if (GetWindowThreadProcessId (window, nullptr) == messageThread)
                        notePressIn (window);
                }

                return CallNextHookEx (nullptr, code, message, data);
            }

            static LRESULT CALLBACK onLowLevelPress (int code, WPARAM message, LPARAM data)
            {
                // Kept short: the system waits for it before any window gets the press.
                if (code == HC_ACTION && isButtonDown (message))
                {
                    const auto window = WindowFromPoint (reinterpret_cast<const MSLLHOOKSTRUCT*> (data)->pt);

                    // The windows of the message thread are the other hook's.
                    if (window == nullptr || GetWindowThreadProcessId (window, nullptr) != messageThread)
                        noteForEveryWatch (isDesktop (window) ? PopupWatch::Press::onDesktop : PopupWatch::Press::inAnotherWindow);
                }

                return CallNextHookEx (nullptr, code, message, data);
            }

            static DWORD WINAPI runLowLevelHook (void* ready)
            {
                MSG message;
                PeekMessageW (&message, nullptr, 0, 0, PM_NOREMOVE);   // makes the thread's queue

                HMODULE module = nullptr;
                GetModuleHandleExW (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                    reinterpret_cast<LPCWSTR> (&onLowLevelPress), &module);
                const auto hook = SetWindowsHookExW (WH_MOUSE_LL, onLowLevelPress, module, 0);

                if (ready != nullptr)
                    SetEvent (ready);

                // The system calls the hook from this thread's wait for messages.
                while (GetMessageW (&message, nullptr, 0, 0) > 0)
                {}

                if (hook != nullptr)
                    UnhookWindowsHookEx (hook);

                return 0;
            }

            static inline std::mutex lock;
            static inline std::vector<Watcher*> watchers;   // under lock; added and removed on the message thread

            // Message thread; the low-level hook reads messageThread, set before it starts.
            static inline HHOOK ownThreadHook = nullptr;
            static inline HANDLE hookThread = nullptr;
            static inline DWORD hookThreadId = 0, messageThread = 0;
        };

        /** The window with the keyboard, in whichever program is in front; nullptr when none has it. */
        HWND getKeyboardWindow()
        {
            GUITHREADINFO info {};
            info.cbSize = sizeof (info);

            if (GetGUIThreadInfo (0, &info) == FALSE)
                return nullptr;

            return info.hwndFocus != nullptr ? info.hwndFocus : info.hwndActive;
        }
    }

    struct PopupWatch::Pimpl : public Watcher {};

    PopupWatch::PopupWatch (void* nativeWindow, std::optional<std::uintptr_t>) : pimpl (std::make_unique<Pimpl>())
    {
        pimpl->view = static_cast<HWND> (nativeWindow);
        pimpl->focusBefore = getKeyboardWindow();
        Hooks::add (*pimpl);
    }

    PopupWatch::~PopupWatch()
    {
        Hooks::remove (*pimpl);
    }

    PopupWatch::Press PopupWatch::getPressOutside()
    {
        return Hooks::getPress (*pimpl);
    }

    bool PopupWatch::hasLostKeyboard()
    {
        // Lost when it went from our windows to another, or from where it was when the pop-up
        // opened (the host's window, when a pop-up opened without taking it) to yet another.
        if (! pimpl->lostKeyboard)
        {
            if (const auto window = getKeyboardWindow(); window != nullptr)
            {
                if (isOurs (window, pimpl->view))
                    pimpl->hadKeyboard = true;
                else if (pimpl->hadKeyboard || window != pimpl->focusBefore)
                    pimpl->lostKeyboard = true;
            }
        }

        return pimpl->lostKeyboard;
    }

    void PopupWatch::giveKeyboardBack (From) {}
}
