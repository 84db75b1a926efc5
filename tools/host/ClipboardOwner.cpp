#include "ClipboardOwner.h"

#include <juce_events/juce_events.h>

#if JUCE_LINUX
 #include <X11/Xatom.h>
 #include <X11/Xlib.h>

#include <algorithm>
#include <string>
#include <vector>

struct ClipboardOwner::Connection
{
    Connection (const juce::String& textToOffer, Behaviour behaviourToUse)
        : text (textToOffer), behaviour (behaviourToUse)
    {
        // With a null name Xlib uses the DISPLAY environment variable. Without a display the
        // object stays inert: no selection, no callback, all counters at zero.
        display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return;

        // The window is never mapped; it only serves as the selection owner and as the target of
        // the requestors' events.
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
        clipboard = XInternAtom (display, "CLIPBOARD", False);
        utf8String = XInternAtom (display, "UTF8_STRING", False);
        targets = XInternAtom (display, "TARGETS", False);

        XSetSelectionOwner (display, clipboard, window, CurrentTime);
        // XSetSelectionOwner reports no failure itself, so the owner is read back to find out
        // whether the selection was really taken.
        owning = XGetSelectionOwner (display, clipboard) == window;

        // The callback captures this; the destructor unregisters it before closing the display, so
        // it never runs on a closed connection.
        juce::LinuxEventLoop::registerFdCallback (ConnectionNumber (display), [this] (int) { readEvents(); });
    }

    ~Connection()
    {
        if (display == nullptr)
            return;

        juce::LinuxEventLoop::unregisterFdCallback (ConnectionNumber (display));
        XCloseDisplay (display);
    }

    void readEvents()
    {
        // Xlib may already have read several events into its queue, so the loop drains all of
        // them. Otherwise queued events could wait with no further activity on the descriptor to
        // wake the callback.
        while (XPending (display) > 0)
        {
            XEvent event {};
            XNextEvent (display, &event);

            if (event.type == SelectionRequest)
                answer (event.xselectionrequest);
            else if (event.type == SelectionClear)
                owning = false;
            else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete)
                noteTaken (event.xproperty);
        }
    }

    void answer (const XSelectionRequestEvent& request)
    {
        // Every request is counted, including ones that are later refused or ignored.
        ++requestsSeen;

        // No SelectionNotify is sent at all, so the requestor is left to its own timeout.
        if (behaviour == Behaviour::neverAnswers)
            return;

        // The reply starts as a refusal (property None) and becomes an acceptance only in the two
        // branches below.
        XSelectionEvent reply {};
        reply.type = SelectionNotify;
        reply.display = display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = None;    // refused

        // Requestors of before ICCCM 2 name no property: the target's name serves.
        const auto property = request.property != None ? request.property : request.target;
        // For answers, both UTF8_STRING and STRING are offered; for answersLatin1Only, only
        // STRING; for holdsNoText and neverAnswers, neither. With holdsNoText, TARGETS is still
        // answered, but its list holds only TARGETS.
        const auto offersUtf8 = behaviour == Behaviour::answers;
        const auto offersLatin1 = offersUtf8 || behaviour == Behaviour::answersLatin1Only;

        if (request.selection == clipboard && request.target == targets)
        {
            std::vector<Atom> offered { targets };

            if (offersUtf8)
                offered.push_back (utf8String);

            if (offersLatin1)
                offered.push_back (XA_STRING);

            // With format 32, Xlib takes the data as an array of longs, and Atom is an unsigned
            // long. The count is in atoms, not bytes.
            XChangeProperty (display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (offered.data()), (int) offered.size());
            reply.property = property;
        }
        else if (request.selection == clipboard
                 && ((request.target == utf8String && offersUtf8) || (request.target == XA_STRING && offersLatin1)))
        {
            // The requestor deletes the property once it has read it.
            XSelectInput (display, request.requestor, PropertyChangeMask);
            // The pair is recorded before the text is written, so the PropertyDelete that follows
            // the requestor's read can be matched to it in noteTaken.
            textsGiven.push_back ({ request.requestor, property });

            // Sends UTF-8 bytes for UTF8_STRING and single Latin-1 bytes for STRING. The length
            // excludes any terminating zero, so none is sent.
            const auto bytes = request.target == utf8String ? std::string (text.toRawUTF8()) : toLatin1 (text);
            XChangeProperty (display, request.requestor, property, request.target, 8, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (bytes.data()), (int) bytes.size());
            reply.property = property;

            // The post-increment makes only the first text answer set the timestamp.
            if (textsSent++ == 0)
                firstTextSentAt = juce::Time::getMillisecondCounterHiRes();
        }

        XSendEvent (display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*> (&reply));
        // Flushes at once, because the next wake-up comes only from incoming data; without this, a
        // buffered reply could stay unsent while the requestor waits.
        XFlush (display);
    }

    void noteTaken (const XPropertyEvent& event)
    {
        // A deletion counts only if it matches a requestor window and property that were given
        // text. Other property changes on those windows are ignored.
        const auto given = std::find_if (textsGiven.begin(), textsGiven.end(), [&] (const auto& g)
        {
            return g.requestor == event.window && g.property == event.atom;
        });

        if (given != textsGiven.end())
        {
            // Removing the entry means one given text is counted as taken at most once; a later
            // deletion of the same property counts again only after a new text has been given.
            textsGiven.erase (given);
            ++textsTaken;
        }
    }

    // Iterating a juce::String yields full code points. Each one up to 0xff becomes one byte, and
    // any higher one becomes '?', so "€" turns into "?".
    static std::string toLatin1 (const juce::String& s)
    {
        std::string bytes;

        for (auto c : s)
            bytes += (char) (c <= 0xff ? c : '?');

        return bytes;
    }

    const juce::String text;
    const Behaviour behaviour;
    Display* display = nullptr;
    Window window = 0;
    Atom clipboard = None, utf8String = None, targets = None;
    struct TextGiven { Window requestor; Atom property; };
    std::vector<TextGiven> textsGiven;    // not yet read
    bool owning = false;
    int requestsSeen = 0, textsSent = 0, textsTaken = 0;
    double firstTextSentAt = 0.0;
};

#else

// Off Linux nothing is opened. The fields carry the same names, so the getters below compile
// unchanged.
struct ClipboardOwner::Connection
{
    Connection (const juce::String&, Behaviour) {}
    bool owning = false;
    int requestsSeen = 0, textsSent = 0, textsTaken = 0;
    double firstTextSentAt = 0.0;
};

#endif

ClipboardOwner::ClipboardOwner (const juce::String& text, Behaviour behaviour)
    : connection (std::make_unique<Connection> (text, behaviour))
{
}

ClipboardOwner::~ClipboardOwner() = default;

// The getters read the connection's fields directly; these change only while readEvents runs on
// the message thread.
bool ClipboardOwner::ownsClipboard() const      { return connection->owning; }
int ClipboardOwner::getRequestsSeen() const     { return connection->requestsSeen; }
int ClipboardOwner::getTextsSent() const        { return connection->textsSent; }
double ClipboardOwner::getFirstTextSentAt() const   { return connection->firstTextSentAt; }
int ClipboardOwner::getTextsTaken() const       { return connection->textsTaken; }
