#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Owns the X clipboard (the CLIPBOARD selection) on an X connection of its own and answers the
    requests for its text from the message thread, as a DAW's toolkit does: the connection is
    registered with the message thread's event loop and read only when it has news. So a plug-in
    that waits on the message thread for the answer waits for nothing.

    For tests it can also be an owner that offers its text only as Latin-1 (the X type STRING),
    one that never answers, and one that holds no text. Linux only; elsewhere it owns nothing.
    Message thread only. */
class ClipboardOwner
{
public:
    enum class Behaviour
    {
        answers,            // the text as UTF8_STRING or STRING
        answersLatin1Only,  // refuses UTF8_STRING
        neverAnswers,
        holdsNoText         // refuses every text target
    };

    explicit ClipboardOwner (const juce::String& text, Behaviour behaviour = Behaviour::answers);
    ~ClipboardOwner();

    /** False without a display, or when the selection could not be taken or was taken away. */
    bool ownsClipboard() const;

    /** The requests for the clipboard seen so far, whatever they asked for. */
    int getRequestsSeen() const;

    /** The answers that carried the text. */
    int getTextsSent() const;

    /** When the first answer with the text went out (juce::Time::getMillisecondCounterHiRes), or 0. */
    double getFirstTextSentAt() const;

    /** The answers whose text the requestor has read: it deletes the property it was given, and
        whatever it does with the text on the thread that read it is done by the time this counts. */
    int getTextsTaken() const;

private:
    struct Connection;
    std::unique_ptr<Connection> connection;

    JUCE_DECLARE_NON_COPYABLE (ClipboardOwner)
};
