// The framework's X11 declarations: its loaded X library.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <model/InputText.h>
#include <platform/Clipboard.h>
#include <platform/linux/MessageThreadDeletion.h>
#include <platform/linux/XErrorTrap.h>

#include <atomic>
#include <string>

namespace Platform
{
    namespace
    {
        /** Latin-1 (the X type STRING) as UTF-8. */
        std::string latin1ToUtf8 (const unsigned char* bytes, size_t numBytes)
        {
            std::string utf8;
            utf8.reserve (numBytes);

            for (size_t i = 0; i < numBytes; ++i)
            {
                const auto c = bytes[i];

                if (c < 0x80)
                {
                    utf8 += (char) c;
                }
                else
                {
                    utf8 += (char) (0xc0 | (c >> 6));
                    utf8 += (char) (0x80 | (c & 0x3f));
                }
            }

            return utf8;
        }

        /** Drops a character that the end of a cut-off text split. */
        void dropSplitCharacter (std::string& utf8)
        {
            size_t continuationBytes = 0;

            while (! utf8.empty() && continuationBytes < 4 && ((unsigned char) utf8.back() & 0xc0) == 0x80)
            {
                utf8.pop_back();
                ++continuationBytes;
            }

            if (! utf8.empty() && ((unsigned char) utf8.back() & 0x80) != 0)
                utf8.pop_back();
        }
    }

    //==============================================================================
    /** One read at a time, on an X connection of its own: the framework's connection hands every
        event of its message window to the framework, which would drop the owner's answer. */
    class ClipboardReader::Pimpl : private juce::Timer
    {
    public:
        Pimpl() = default;
        ~Pimpl() override     { close(); }

        void read (std::function<void (const juce::String&)> callback)
        {
            close();
            onDone = std::move (callback);
            deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

            // The framework sends its own copy's ownership only with its connection's next flush.
            if (auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating())
            {
                if (auto* frameworkDisplay = windowSystem->getDisplay())
                {
                    const juce::XWindowSystemUtilities::ScopedXLock xLock;
                    juce::X11Symbols::getInstance()->xFlush (frameworkDisplay);
                }
            }

            // Without a connection, or with no owner to ask, the timer ends the read at once.
            if (! open() || ! ask (0))
                close (false);

            startTimer (pollIntervalMs);
        }

        bool isReading() const noexcept     { return isTimerRunning(); }

        /** Off the message thread, as the reader goes: a poll already taken finds this and does
            nothing; the rest goes with this object on the message thread. */
        void leave()
        {
            left = true;
            stopTimer();
        }

    private:
        // CLIPBOARD before PRIMARY, UTF-8 before Latin-1, as the framework's own read.
        static constexpr int numSteps = 4;
        static constexpr int pollIntervalMs = 5;
        static constexpr long maxBytes = 1 << 20;

        ::Atom selectionOf (int index) const    { return index < 2 ? clipboard : XA_PRIMARY; }
        ::Atom targetOf (int index) const       { return index % 2 == 0 ? utf8String : XA_STRING; }

        bool open()
        {
            auto* x = juce::X11Symbols::getInstance();
            display = x->xOpenDisplay (nullptr);

            if (display == nullptr)
                return false;

            XErrorTrap trap (display);
            ::XSetWindowAttributes attributes {};
            window = x->xCreateWindow (display, x->xDefaultRootWindow (display), 0, 0, 1, 1, 0, CopyFromParent,
                                       InputOnly, nullptr, 0, &attributes);   // the parent's visual
            property = x->xInternAtom (display, "ZELVANO_PASTE", False);
            clipboard = x->xInternAtom (display, "CLIPBOARD", False);
            utf8String = x->xInternAtom (display, "UTF8_STRING", False);

            return ! trap.failed();
        }

        /** Closes the connection (which takes its window with it); dropping the callback too
            unless it is still to be called. */
        void close (bool dropCallback = true)
        {
            stopTimer();

            if (dropCallback)
                onDone = nullptr;

            if (display != nullptr)
                juce::X11Symbols::getInstance()->xCloseDisplay (display);

            display = nullptr;
            window = 0;
        }

        /** Asks the owner of the first selection from this step on that has one; false when no
            step is left. */
        bool ask (int fromStep)
        {
            auto* x = juce::X11Symbols::getInstance();

            for (step = fromStep; step < numSteps; ++step)
            {
                XErrorTrap trap (display);

                if (x->xGetSelectionOwner (display, selectionOf (step)) == None)
                    continue;

                x->xConvertSelection (display, selectionOf (step), targetOf (step), property, window, CurrentTime);

                if (! trap.failed())
                    return true;
            }

            return false;
        }

        void timerCallback() override
        {
            if (left)
                return;

            auto* x = juce::X11Symbols::getInstance();

            while (display != nullptr && x->xPending (display) > 0)
            {
                ::XEvent event {};
                x->xNextEvent (display, &event);

                if (event.type == SelectionNotify
                    && event.xselection.requestor == window
                    && event.xselection.selection == selectionOf (step))
                {
                    const auto text = event.xselection.property == property ? takeText() : juce::String();

                    // Refused or no text: the next target, then the next selection.
                    if (text.isNotEmpty() || ! ask (step + 1))
                        return finish (text);
                }
            }

            if (display == nullptr || juce::Time::getMillisecondCounterHiRes() >= deadline)
                finish ({});
        }

        /** The text that the owner left in our window's property, as well-formed UTF-8. */
        juce::String takeText()
        {
            auto* x = juce::X11Symbols::getInstance();
            ::Atom type = None;
            int format = 0;
            unsigned long numItems = 0, bytesAfter = 0;
            unsigned char* data = nullptr;
            std::string utf8;

            {
                XErrorTrap trap (display);
                const auto status = x->xGetWindowProperty (display, window, property, 0, maxBytes / 4, True, AnyPropertyType,
                                                           &type, &format, &numItems, &bytesAfter, &data);

                // An INCR transfer (a text in pieces) is not read: it comes as another type.
                if (! trap.failed() && status == Success && data != nullptr && format == 8)
                {
                    if (type == utf8String)
                        utf8.assign (reinterpret_cast<const char*> (data), numItems);
                    else if (type == XA_STRING)
                        utf8 = latin1ToUtf8 (data, numItems);
                }

                if (data != nullptr)
                    x->xFree (data);
            }

            if (bytesAfter > 0)
                dropSplitCharacter (utf8);

            return InputText::fromUtf8 (utf8.data(), utf8.size()).value_or (juce::String());
        }

        /** Ends the read and calls its callback last: the callback may start the next read. */
        void finish (const juce::String& text)
        {
            auto callback = std::move (onDone);
            close();

            if (callback != nullptr && ! left)
                callback (text);
        }

        std::function<void (const juce::String&)> onDone;
        double deadline = 0.0;
        ::Display* display = nullptr;
        ::Window window = 0;
        ::Atom property = None, clipboard = None, utf8String = None;
        int step = 0;
        std::atomic<bool> left { false };   // written by the thread that deletes the reader

        JUCE_DECLARE_NON_COPYABLE (Pimpl)
    };

    //==============================================================================
    ClipboardReader::ClipboardReader()
        : pimpl (std::make_unique<Pimpl>())
    {
    }

    ClipboardReader::~ClipboardReader()
    {
        // The framework's singletons hold the reader and go on whichever thread lets the last
        // instance go, maybe while a poll of a read under way has been taken on the message thread.
        pimpl->leave();
        deleteOnMessageThread (std::move (pimpl));
    }

    void ClipboardReader::read (std::function<void (const juce::String&)> onDone)
    {
        pimpl->read (std::move (onDone));
    }

    bool ClipboardReader::isReading() const noexcept
    {
        return pimpl->isReading();
    }
}
