#if defined (__linux__)
 // The framework's X11 declarations, to tell its connection from the plug-in's in an error report.
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include "PluginWindow.h"

#include <memory>

#if JUCE_LINUX
 #include <X11/Xlib.h>

#include <atomic>
#include <mutex>
#include <set>

namespace
{
    // A host, like a DAW, installs its own X error handler (JUCE installs its forgiving one only in
    // an application of its own). GTK hosts end the process on any error that nobody trapped; this
    // one counts them instead, so that tests can require none.
    std::atomic<int> xErrorCount { 0 };
    std::mutex xErrorLock;
    juce::String lastXError;
    std::set<void*> uncountedDisplays;

    int countXError (Display* display, XErrorEvent* event)
    {
        const std::lock_guard<std::mutex> lock (xErrorLock);

        if (uncountedDisplays.count (display) != 0)
            return 0;

        ++xErrorCount;
        // Whose request failed tells where to look: the host's own windows, or the plug-in's.
        auto* hostWindows = juce::XWindowSystem::getInstanceWithoutCreating();
        const auto byHost = hostWindows != nullptr && hostWindows->getDisplay() == display;

        lastXError = "error " + juce::String ((int) event->error_code) + " of request "
                   + juce::String ((int) event->request_code) + " on resource "
                   + juce::String::toHexString ((juce::int64) event->resourceid)
                   + (byHost ? ", on the host's own connection" : ", on another connection (the plug-in's)");
        return 0;
    }
}

static void installXErrorHandler()
{
    static const auto installed = [] { XSetErrorHandler (countXError); return true; }();
    juce::ignoreUnused (installed);
}

int PluginWindow::getXErrorCount()
{
    return xErrorCount.load();
}

juce::String PluginWindow::getLastXError()
{
    const std::lock_guard<std::mutex> lock (xErrorLock);
    return lastXError;
}

void PluginWindow::leaveXErrorsUncounted (void* display)
{
    installXErrorHandler();
    const std::lock_guard<std::mutex> lock (xErrorLock);
    uncountedDisplays.insert (display);
}
#else
static void installXErrorHandler() {}
int PluginWindow::getXErrorCount()                  { return 0; }
juce::String PluginWindow::getLastXError()          { return {}; }
void PluginWindow::leaveXErrorsUncounted (void*)    {}
#endif

std::unique_ptr<PluginWindow> PluginWindow::open (HostedPlugin& plugin, juce::Point<int> topLeft, juce::String& error)
{
    auto& instance = plugin.getInstance();

    if (! instance.hasEditor())
    {
        error = "The plug-in offers no window";
        return {};
    }

    installXErrorHandler();
    auto* editor = instance.createEditorIfNeeded();

    if (editor == nullptr)
    {
        error = "The plug-in could not make its window";
        return {};
    }

    // The window takes the editor over; an instance has only one editor at a time.
    std::unique_ptr<PluginWindow> window (new PluginWindow (instance.getName(), editor));
    window->setTopLeftPosition (topLeft);
    window->setVisible (true);
    return window;
}

PluginWindow::PluginWindow (const juce::String& title, juce::AudioProcessorEditor* editor)
    : juce::DocumentWindow (title, juce::Colours::black, juce::DocumentWindow::closeButton, true)
{
    setUsingNativeTitleBar (true);

    // The plug-in's view decides its size; the window fits itself around it on every change.
    setContentOwned (editor, true);
}

PluginWindow::~PluginWindow()
{
    // JUCE's X embedding answers every move or resize of the embedded window with an asynchronous
    // call to itself, which must not run once the embedding is gone. So the answers to the last
    // resizes get the time to arrive and run, and the loop then stops at the first moment when
    // everything queued so far has run. (Hiding the window first would resize it once more.)
    if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
        messageManager != nullptr && messageManager->isThisTheMessageThread())
    {
        runMessageLoop (100);

        const auto drained = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([drained] { *drained = true; });
        const auto end = juce::Time::getMillisecondCounter() + 5000;

        while (! *drained && juce::Time::getMillisecondCounter() < end)
            messageManager->runDispatchLoopUntil (1);
    }

    clearContentComponent();
}

juce::Rectangle<int> PluginWindow::getEditorSize() const
{
    if (auto* content = getContentComponent())
        return content->getLocalBounds();

    return {};
}

juce::Rectangle<int> PluginWindow::getEditorScreenBounds() const
{
    if (auto* content = getContentComponent())
        return content->getScreenBounds();

    return {};
}

void PluginWindow::resizeEditor (int width, int height)
{
    if (auto* content = getContentComponent())
        content->setSize (width, height);
}

void PluginWindow::keepAtLeastCurrentSize()
{
    if (auto* content = getContentComponent())
        smallestSize = content->getLocalBounds();
}

void PluginWindow::childBoundsChanged (juce::Component* child)
{
    auto* content = getContentComponent();

    if (child != nullptr && child == content && ! smallestSize.isEmpty()
        && (content->getWidth() < smallestSize.getWidth() || content->getHeight() < smallestSize.getHeight()))
    {
        // Refused: the plug-in is told the size the window keeps. The host's embedding of the
        // plug-in's window took the size asked for, and follows once the request is done.
        content->setSize (juce::jmax (content->getWidth(), smallestSize.getWidth()),
                          juce::jmax (content->getHeight(), smallestSize.getHeight()));

        juce::MessageManager::callAsync ([safeContent = juce::Component::SafePointer<juce::Component> (content)]
        {
            if (safeContent != nullptr)
                for (auto* embedding : safeContent->getChildren())
                    embedding->setBounds (safeContent->getLocalBounds());
        });

        return;
    }

    juce::DocumentWindow::childBoundsChanged (child);
}

void PluginWindow::closeButtonPressed()
{
    if (onCloseButton != nullptr)
        onCloseButton();
}

void PluginWindow::runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool PluginWindow::runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();

        runMessageLoop (10);
    }

    return true;
}
