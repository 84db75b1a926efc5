#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Components
{
    /** The system services of the window, behind one interface so that tests never touch the real
        clipboard, dialogs, browser or file manager: views call Services::get(), which answers the
        system's services unless a test has put its own in place with a ScopedServices.
        Message thread only. */
    class Services
    {
    public:
        virtual ~Services() = default;

        /** The services in use: the innermost ScopedServices' when one exists, else the system's. */
        static Services& get();

        virtual void copyTextToClipboard (const juce::String& text) = 0;
        virtual juce::String getTextFromClipboard() = 0;

        /** Hands files to the operating system's drag, started from the drag-and-drop container
            that holds the view (the editor), moving allowed. False when the view is in no such
            container or the drag could not start. */
        virtual bool dragFilesOut (juce::Component& view, const juce::StringArray& files) = 0;

        /** Asks where to save a file, without blocking. onChosen gets the file when the user chose
            one and the view that asked still exists; a cancelled dialog, or one answered after the
            view is gone, calls nothing. A new dialog replaces an earlier one that is still open. */
        void chooseFileToSave (juce::Component& view, const juce::String& title, const juce::File& start,
                               const juce::String& filePatterns, std::function<void (const juce::File&)> onChosen);

        /** Opens an http or https address in the browser; false for any other address or a failure. */
        virtual bool openWebPage (const juce::String& address) = 0;

        /** Shows a file or folder in the system's file browser; false when that failed. */
        virtual bool revealFile (const juce::File& file) = 0;

    protected:
        /** Shows the dialog; onResult gets the chosen file, or an invalid one when cancelled. */
        virtual void launchSaveDialog (const juce::String& title, const juce::File& start,
                                       const juce::String& filePatterns,
                                       std::function<void (const juce::File&)> onResult) = 0;
    };

    /** Puts other services in place for the life of the object (tests); the earlier ones return
        when it goes. The services must outlive it. */
    class ScopedServices
    {
    public:
        explicit ScopedServices (Services& services);
        ~ScopedServices();

    private:
        Services* previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedServices)
    };

    /** The real services: the framework's clipboard, external file drag and file chooser, and the
        platform's shell calls (platform/Shell.h) for links and the file browser. */
    class SystemServices : public Services
    {
    public:
        SystemServices();
        ~SystemServices() override;

        void copyTextToClipboard (const juce::String& text) override;
        juce::String getTextFromClipboard() override;
        bool dragFilesOut (juce::Component& view, const juce::StringArray& files) override;
        bool openWebPage (const juce::String& address) override;
        bool revealFile (const juce::File& file) override;

    protected:
        void launchSaveDialog (const juce::String& title, const juce::File& start, const juce::String& filePatterns,
                               std::function<void (const juce::File&)> onResult) override;

    private:
        std::unique_ptr<juce::FileChooser> chooser;

        JUCE_DECLARE_NON_COPYABLE (SystemServices)
    };
}
