/*
 * Gives views the file, clipboard, drag and web services through one entry point, Services::get.
 * That entry point answers with the services installed by the innermost ScopedServices, or else
 * with a process-wide SystemServices built on the framework. chooseFileToSave and
 * readTextFromClipboard wrap each callback so it runs only while the asking view still exists and
 * the result is not empty. SystemServices keeps at most one save dialog, whose chooser is dropped
 * when the view that opened it is deleted.
 */
#include "Services.h"

#include <platform/Shell.h>

#if JUCE_LINUX
 #include <platform/linux/MessageThreadDeletion.h>
#endif

namespace Components
{
    namespace
    {
        // Set by the innermost ScopedServices; null means the system services answer.
        Services* overridden = nullptr;

        /** The system's services, released with the framework's other singletons (its file chooser
            must not outlive the message manager). */
        class SystemServicesHolder : private juce::DeletedAtShutdown
        {
        public:
            // Clears the singleton's pointer so that a later getInstance creates a fresh holder
            // instead of returning the deleted one.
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

        // Created on the first call when no override is set.
        return SystemServicesHolder::getInstance()->services;
    }

    void Services::chooseFileToSave (juce::Component& view, const juce::String& title, const juce::File& start,
                                     const juce::String& filePatterns, std::function<void (const juce::File&)> onChosen)
    {
        launchSaveDialog (view, title, start, filePatterns,
                          [safeView = juce::Component::SafePointer<juce::Component> (&view),
                           onChosen = std::move (onChosen)] (const juce::File& file)
                          {
                              // A cancelled dialog yields the default File, so it is dropped, as
                              // is any result that arrives after the view was deleted.
                              if (safeView != nullptr && file != juce::File() && onChosen != nullptr)
                                  onChosen (file);
                          });
    }

    void Services::readTextFromClipboard (juce::Component& view, std::function<void (const juce::String&)> onText)
    {
        launchClipboardRead ([safeView = juce::Component::SafePointer<juce::Component> (&view),
                              onText = std::move (onText)] (const juce::String& text)
                             {
                                 // Empty clipboard text, or text arriving after the view went,
                                 // never reaches the caller.
                                 if (safeView != nullptr && text.isNotEmpty() && onText != nullptr)
                                     onText (text);
                             });
    }

    //==============================================================================
    ScopedServices::ScopedServices (Services& services)
        : previous (overridden)
    {
        // The previous override is restored by the destructor, so nested scopes must end in
        // reverse order of creation.
        overridden = &services;
    }

    ScopedServices::~ScopedServices()
    {
        overridden = previous;
    }

    //==============================================================================
    /** The framework's file chooser and a watch on the view that asked: the dialog closes as the
        view goes, on the message thread. Its dialog on Linux (zenity or kdialog) is polled by a timer. */
    class SystemServices::SaveDialog : private juce::ComponentListener
    {
    public:
        explicit SaveDialog (juce::Component& viewToWatch, std::unique_ptr<juce::FileChooser> chooserToOwn)
            : view (&viewToWatch), chooser (std::move (chooserToOwn))
        {
            view->addComponentListener (this);
        }

        ~SaveDialog() override
        {
            if (view != nullptr)
                view->removeComponentListener (this);
        }

        juce::FileChooser& getChooser()    { return *chooser; }

    private:
        // Destroying the chooser here ends the dialog with the view. view is nulled so the
        // destructor does not remove the listener a second time.
        void componentBeingDeleted (juce::Component& component) override
        {
            component.removeComponentListener (this);
            view = nullptr;
            chooser.reset();
        }

        juce::Component* view;
        std::unique_ptr<juce::FileChooser> chooser;
    };

    SystemServices::SystemServices() = default;

    SystemServices::~SystemServices()
    {
       #if JUCE_LINUX
        // Off the message thread the dialog's timer may have been taken already (see the header).
        Platform::deleteOnMessageThread (std::move (saveDialog));
       #endif
    }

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
        // Without a drag container above the view no external drag is started, and false is
        // returned.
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

    void SystemServices::launchSaveDialog (juce::Component& view, const juce::String& title, const juce::File& start,
                                           const juce::String& filePatterns, std::function<void (const juce::File&)> onResult)
    {
        // The earlier dialog and its listener are destroyed before the new chooser is made, so
        // only one save dialog exists at a time.
        saveDialog.reset();
        saveDialog = std::make_unique<SaveDialog> (view, std::make_unique<juce::FileChooser> (title, start, filePatterns, true));

        // The chooser runs in save mode, accepts files only and asks before overwriting an
        // existing one.
        const auto flags = juce::FileBrowserComponent::saveMode
                         | juce::FileBrowserComponent::canSelectFiles
                         | juce::FileBrowserComponent::warnAboutOverwriting;

        saveDialog->getChooser().launchAsync (flags, [onResult = std::move (onResult)] (const juce::FileChooser& finished)
        {
            // The caller's callback receives the chosen file, or the default File when the user
            // cancelled.
            onResult (finished.getResult());
        });
    }
}
