#include "Services.h"

#include <platform/Shell.h>

namespace Components
{
    namespace
    {
        Services* overridden = nullptr;

        /** The system's services, released with the framework's other singletons (its file chooser
            must not outlive the message manager). */
        class SystemServicesHolder : private juce::DeletedAtShutdown
        {
        public:
            ~SystemServicesHolder() override   { clearSingletonInstance(); }

            SystemServices services;

            JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (SystemServicesHolder)
        };

        JUCE_IMPLEMENT_SINGLETON (SystemServicesHolder)
    }

    Services& Services::get()
    {
        JUCE_ASSERT_MESSAGE_THREAD

        if (overridden != nullptr)
            return *overridden;

        return SystemServicesHolder::getInstance()->services;
    }

    void Services::chooseFileToSave (juce::Component& view, const juce::String& title, const juce::File& start,
                                     const juce::String& filePatterns, std::function<void (const juce::File&)> onChosen)
    {
        launchSaveDialog (title, start, filePatterns,
                          [safeView = juce::Component::SafePointer<juce::Component> (&view),
                           onChosen = std::move (onChosen)] (const juce::File& file)
                          {
                              if (safeView != nullptr && file != juce::File() && onChosen != nullptr)
                                  onChosen (file);
                          });
    }

    void Services::readTextFromClipboard (juce::Component& view, std::function<void (const juce::String&)> onText)
    {
        launchClipboardRead ([safeView = juce::Component::SafePointer<juce::Component> (&view),
                              onText = std::move (onText)] (const juce::String& text)
                             {
                                 if (safeView != nullptr && text.isNotEmpty() && onText != nullptr)
                                     onText (text);
                             });
    }

    //==============================================================================
    ScopedServices::ScopedServices (Services& services)
        : previous (overridden)
    {
        overridden = &services;
    }

    ScopedServices::~ScopedServices()
    {
        overridden = previous;
    }

    //==============================================================================
    SystemServices::SystemServices() = default;
    SystemServices::~SystemServices() = default;

    void SystemServices::copyTextToClipboard (const juce::String& text)
    {
        juce::SystemClipboard::copyTextToClipboard (text);
    }

    void SystemServices::launchClipboardRead (std::function<void (const juce::String&)> onResult)
    {
        clipboardReader.read (std::move (onResult));
    }

    bool SystemServices::dragFilesOut (juce::Component& view, const juce::StringArray& files)
    {
        if (juce::DragAndDropContainer::findParentDragContainerFor (&view) == nullptr)
            return false;

        return juce::DragAndDropContainer::performExternalDragDropOfFiles (files, true, nullptr, nullptr);
    }

    bool SystemServices::openWebPage (const juce::String& address)
    {
        return Platform::openWebPage (address);
    }

    bool SystemServices::revealFile (const juce::File& file)
    {
        return Platform::revealFile (file);
    }

    void SystemServices::launchSaveDialog (const juce::String& title, const juce::File& start, const juce::String& filePatterns,
                                           std::function<void (const juce::File&)> onResult)
    {
        chooser = std::make_unique<juce::FileChooser> (title, start, filePatterns, true);

        const auto flags = juce::FileBrowserComponent::saveMode
                         | juce::FileBrowserComponent::canSelectFiles
                         | juce::FileBrowserComponent::warnAboutOverwriting;

        chooser->launchAsync (flags, [onResult = std::move (onResult)] (const juce::FileChooser& finished)
        {
            onResult (finished.getResult());
        });
    }
}
