#pragma once

#include "HostedPlugin.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** A top-level window of the host on the desktop with the plug-in's own window embedded in it, as
    a DAW shows a plug-in: the host asks the instance for its editor (the VST3 plug-in view), puts
    it in the window and lets it ask for its size; the window follows every size the plug-in sets.

    On Linux the plug-in's JUCE gets its events through the host's run loop, so while windows are
    open the host must run its message loop (runMessageLoop). Message thread only. */
class PluginWindow : public juce::DocumentWindow
{
public:
    /** Opens the instance's window at a place on the screen; nullptr and the reason when the
        plug-in has no window or could not make one. */
    static std::unique_ptr<PluginWindow> open (HostedPlugin& plugin, juce::Point<int> topLeft, juce::String& error);

    /** Closing deletes the plug-in's editor; the instance lives on. It runs the message loop for
        the messages already queued, which may still concern the window. */
    ~PluginWindow() override;

    /** The size the plug-in's window has now, as the host sees it. */
    juce::Rectangle<int> getEditorSize() const;

    /** Where the plug-in's window lies on the screen, in the screen's pixels. */
    juce::Rectangle<int> getEditorScreenBounds() const;

    /** Resizes the plug-in's window as a user dragging the host window's edge does: the request
        goes through the plug-in's size constraint, and the window takes the size it allows. */
    void resizeEditor (int width, int height);

    /** From now on the window never gets smaller than it is, as some hosts keep a plug-in window
        at least at the size it was first shown with: when the plug-in asks for less, it is
        told the size the window keeps. */
    void keepAtLeastCurrentSize();

    /** X errors that reached the host's handler since the process started (Linux; elsewhere 0),
        and a description of the last one. A GTK host would have ended the process at the first. */
    static int getXErrorCount();
    static juce::String getLastXError();

    /** Errors on this X connection (a test's own, which probes windows that may be closing) are
        not counted. */
    static void leaveXErrorsUncounted (void* display);

    /** Called when the user closes the window with its close button (the demo). */
    std::function<void()> onCloseButton;

    /** Runs the host's message loop for a while on the message thread. */
    static void runMessageLoop (int milliseconds);

    /** Runs the message loop until the condition holds, at most for the time given; the condition's
        last answer. */
    static bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMilliseconds);

private:
    PluginWindow (const juce::String& title, juce::AudioProcessorEditor* editor);

    void closeButtonPressed() override;
    void childBoundsChanged (juce::Component*) override;

    juce::Rectangle<int> smallestSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWindow)
};
