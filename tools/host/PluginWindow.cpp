#include "PluginWindow.h"

#include <memory>

#if JUCE_LINUX
 #include <X11/Xlib.h>

// JUCE installs its forgiving X error handler only in an application of its own; a host, like a
// DAW, installs one itself. Without it, Xlib's default handler ends the process on the first
// harmless error, such as a property that a missing window manager never defined.
static int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

static void installXErrorHandler()
{
    static const auto installed = [] { XSetErrorHandler (ignoreXError); return true; }();
    juce::ignoreUnused (installed);
}
#else
static void installXErrorHandler() {}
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
