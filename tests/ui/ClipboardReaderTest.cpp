// GoogleTest before the X headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <platform/Clipboard.h>

#include "TestSupport.h"

#if JUCE_LINUX
#include <ClipboardOwner.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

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

TEST (ClipboardReader, ReaderGoneOnAnotherThreadDuringAReadCallsNothing)
{
    if (! hasDisplay())
        GTEST_SKIP() << "No X display (run under xvfb-run)";

    // The framework's singletons, which hold the system's reader, go on whichever thread lets the
    // last instance go, while the message thread may be polling for an answer.
    const ClipboardOwner owner ("Late", ClipboardOwner::Behaviour::neverAnswers);
    ASSERT_TRUE (owner.ownsClipboard());

    for (int round = 0; round < 5; ++round)
    {
        bool called = false;
        auto reader = std::make_unique<Platform::ClipboardReader>();
        reader->read ([&called] (const juce::String&) { called = true; });
        runLoopUntil ([] { return false; }, 20.0);

        std::atomic<bool> gone { false };
        std::thread host ([&reader, &gone]
        {
            reader.reset();
            gone = true;
        });

        runLoopUntil ([&gone] { return gone.load(); }, 5000.0);
        host.join();
        runLoopUntil ([] { return false; }, 50.0);
        EXPECT_FALSE (called);
    }
}

#endif
