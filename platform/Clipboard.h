#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace Platform
{
    /** Reads the text of the system's clipboard for a paste, never waiting on the message thread
        for another program.

        On Linux the clipboard's owner is asked for its text and the message thread goes back to
        its event loop; a timer picks up the answer. The owner may be the host itself, which
        answers only from that same thread: a read that waited for it there would wait in vain
        and freeze the host (the framework's own read polls for 0.4 s and then gets nothing).
        An owner that has not answered within five seconds (what X toolkits wait by default; a busy
        machine's host may take seconds) is given up. Only texts that come
        in one piece are read (no INCR transfers, at most 1 MB).

        On Windows the read is the framework's own, at once: an owner that renders its text late
        is sent the request as a message, which runs directly when the owner is a window of the
        calling thread (the host's, here), so the read cannot wait for the host.

        Message thread only. */
    class ClipboardReader
    {
    public:
        ClipboardReader();
        ~ClipboardReader();

        /** Starts a read. onDone gets the clipboard's text as well-formed UTF-8, or an empty text
            when the clipboard holds no text, its owner refused or did not answer in time. A read
            still pending is dropped: its onDone is never called. On Linux onDone is called from
            the message loop, after this returns; on Windows before it returns. Nothing is called
            once the reader is gone. */
        void read (std::function<void (const juce::String&)> onDone);

        /** True while a read waits for its answer. */
        bool isReading() const noexcept;

        /** How long an owner may take to answer. */
        static constexpr int timeoutMs = 5000;

    private:
        class Pimpl;
        std::unique_ptr<Pimpl> pimpl;

        JUCE_DECLARE_NON_COPYABLE (ClipboardReader)
    };
}
