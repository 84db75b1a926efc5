// GoogleTest before the X headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

// The framework's X11 declarations: its table of X calls.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <platform/Clipboard.h>

#include "TestSupport.h"

#if JUCE_LINUX
#include <ClipboardOwner.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

// The clipboard's owner lives in this process and answers from this thread, as a host that owns
// the clipboard does; the reader must go back to the message loop for the answer to exist. These
// tests take the display's clipboard, as the window tests take its pointer.
namespace
{
    /** Runs the message loop (timers, the X connections' callbacks) until the condition holds or
        the time is up. */
    template <typename Condition>
    void runLoopUntil (Condition&& condition, double milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

        while (! condition() && juce::Time::getMillisecondCounterHiRes() < end)
        {
            zelvano::test::dispatchPendingMessages();
            juce::Thread::sleep (1);
        }
    }

    struct Read
    {
        std::optional<juce::String> text;    // nothing until the reader called back
        double milliseconds = 0.0;
        bool answeredInsideRead = false;
        bool ownerAskedInsideRead = false;
    };

    /** One read through the message loop, with what happened before read returned. */
    Read readOnce (Platform::ClipboardReader& reader, const ClipboardOwner* owner)
    {
        Read result;
        const auto start = juce::Time::getMillisecondCounterHiRes();

        reader.read ([&result] (const juce::String& text) { result.text = text; });

        result.answeredInsideRead = result.text.has_value();
        result.ownerAskedInsideRead = owner != nullptr && owner->getRequestsSeen() > 0;

        runLoopUntil ([&result] { return result.text.has_value(); }, 5.0 * Platform::ClipboardReader::timeoutMs);

        result.milliseconds = juce::Time::getMillisecondCounterHiRes() - start;
        return result;
    }

    bool hasDisplay()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }
}

TEST (ClipboardReader, GetsTheTextFromAnOwnerOnTheSameThreadOrNothingWithoutWaitingForIt)
{
    if (! hasDisplay())
        GTEST_SKIP() << "No X display (run under xvfb-run)";

    using B = ClipboardOwner::Behaviour;
    const auto timeout = (double) Platform::ClipboardReader::timeoutMs;

    struct Case { const char* name; B behaviour; juce::String offered, expected; double atLeastMs, atMostMs; };

    const Case cases[] {
        { "UTF-8 text",              B::answers,           juce::CharPointer_UTF8 ("Key$Zelvano$1$ \xc3\xa9"),
                                                           juce::CharPointer_UTF8 ("Key$Zelvano$1$ \xc3\xa9"), 0.0, timeout / 2 },
        { "Latin-1 text only",       B::answersLatin1Only, juce::CharPointer_UTF8 ("caf\xc3\xa9"),
                                                           juce::CharPointer_UTF8 ("caf\xc3\xa9"), 0.0, timeout / 2 },
        { "owner holds no text",     B::holdsNoText,       "unused", {}, 0.0, timeout / 2 },
        { "empty text",              B::answers,           {}, {}, 0.0, timeout / 2 },
        { "owner never answers",     B::neverAnswers,      "unused", {}, timeout * 0.9, timeout * 4 },
    };

    Platform::ClipboardReader reader;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const ClipboardOwner owner (c.offered, c.behaviour);
        ASSERT_TRUE (owner.ownsClipboard());

        const auto read = readOnce (reader, &owner);

        // A read that waited on this thread would have made the owner's answer impossible.
        EXPECT_FALSE (read.answeredInsideRead);
        EXPECT_FALSE (read.ownerAskedInsideRead);
        EXPECT_GT (owner.getRequestsSeen(), 0);

        ASSERT_TRUE (read.text.has_value()) << "no answer after " << read.milliseconds << " ms";
        EXPECT_EQ (*read.text, c.expected);
        EXPECT_GE (read.milliseconds, c.atLeastMs);
        EXPECT_LE (read.milliseconds, c.atMostMs);
        EXPECT_FALSE (reader.isReading());
    }

    // The owner gone, nobody holds the clipboard: nothing, at once.
    const auto unowned = readOnce (reader, nullptr);
    ASSERT_TRUE (unowned.text.has_value());
    EXPECT_EQ (*unowned.text, juce::String());
    EXPECT_LE (unowned.milliseconds, timeout / 2);

    // The framework's own copy (the share view's "Copy") is read back through its answer.
    juce::SystemClipboard::copyTextToClipboard ("Own$Zelvano$2$");
    const auto own = readOnce (reader, nullptr);
    ASSERT_TRUE (own.text.has_value());
    EXPECT_EQ (*own.text, "Own$Zelvano$2$");
}

TEST (ClipboardReader, ReadReplacedOrReaderGoneCallsNothing)
{
    if (! hasDisplay())
        GTEST_SKIP() << "No X display (run under xvfb-run)";

    const ClipboardOwner owner ("Second", ClipboardOwner::Behaviour::answers);
    ASSERT_TRUE (owner.ownsClipboard());

    juce::StringArray calls;
    auto reader = std::make_unique<Platform::ClipboardReader>();
    reader->read ([&calls] (const juce::String& text) { calls.add ("first " + text); });
    reader->read ([&calls] (const juce::String& text) { calls.add ("second " + text); });
    EXPECT_TRUE (reader->isReading());

    runLoopUntil ([] { return false; }, 300.0);
    EXPECT_EQ (calls, juce::StringArray ("second Second"));

    reader->read ([&calls] (const juce::String& text) { calls.add ("third " + text); });
    reader.reset();
    runLoopUntil ([] { return false; }, 300.0);
    EXPECT_EQ (calls, juce::StringArray ("second Second"));
}

namespace
{
    /** Stands in for the X library's XPending and XCloseDisplay in the framework's table of X
        calls, which the reader uses. The first poll that finds an answer waiting on a connection
        other than the framework's own stays inside XPending until another thread has let the
        reader go: the framework's singletons released on a host's thread while the message thread
        polls. It notes whether that poll's connection was closed under it. */
    struct PollHeldWhileReaderGoes
    {
        static inline std::atomic<bool> armed { false };
        static inline std::atomic<::Display*> polled { nullptr };
        static inline std::atomic<bool> closedUnderThePoll { false };
        static inline std::atomic<bool> pollReturned { false };
        static inline std::function<void()> letReaderGo;
        static inline juce::X11Symbols::XPending originalPending = nullptr;
        static inline juce::X11Symbols::XCloseDisplay originalClose = nullptr;

        PollHeldWhileReaderGoes (std::function<void()> goAway)
        {
            auto* x = juce::X11Symbols::getInstance();
            letReaderGo = std::move (goAway);
            originalPending = std::exchange (x->xPending, &pending);
            originalClose = std::exchange (x->xCloseDisplay, &closeDisplay);
            armed = true;
        }

        ~PollHeldWhileReaderGoes()
        {
            auto* x = juce::X11Symbols::getInstance();
            x->xPending = originalPending;
            x->xCloseDisplay = originalClose;
        }

        static int pending (::Display* display)
        {
            const auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

            const auto result = originalPending (display);

            // Held once the owner's answer waits on the reader's connection.
            if ((windowSystem == nullptr || display != windowSystem->getDisplay()) && result > 0 && armed.exchange (false))
            {
                polled = display;
                std::thread host (letReaderGo);
                host.join();
                pollReturned = true;
            }

            return result;
        }

        static int closeDisplay (::Display* display)
        {
            if (display == polled.load() && ! pollReturned)
                closedUnderThePoll = true;

            return originalClose (display);
        }
    };
}

TEST (ClipboardReader, ReaderGoneOnAnotherThreadWhileAPollRunsLeavesThePollItsConnectionAndCallsNothing)
{
    if (! hasDisplay())
        GTEST_SKIP() << "No X display (run under xvfb-run)";

    // An owner that answers: the poll held would find the answer and call back, were it not told
    // that the reader has gone.
    const ClipboardOwner owner ("Late", ClipboardOwner::Behaviour::answers);
    ASSERT_TRUE (owner.ownsClipboard());

    bool called = false;
    auto reader = std::make_unique<Platform::ClipboardReader>();
    std::atomic<bool> gone { false };
    const PollHeldWhileReaderGoes held ([&reader, &gone]
    {
        reader.reset();
        gone = true;
    });

    reader->read ([&called] (const juce::String&) { called = true; });

    // The reader's timer polls; the poll held lets the reader go, then what the deletion posted
    // to the message thread arrives.
    runLoopUntil ([&gone] { return gone.load(); }, (double) zelvano::test::generousWaitMs);
    ASSERT_TRUE (gone) << "the reader never found the owner's answer";
    runLoopUntil ([] { return false; }, 100.0);

    EXPECT_TRUE (PollHeldWhileReaderGoes::pollReturned);
    EXPECT_FALSE (PollHeldWhileReaderGoes::closedUnderThePoll) << "the reader's connection was closed while a poll of it ran";
    EXPECT_FALSE (called);
}

#endif
