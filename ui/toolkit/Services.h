#pragma once

#include <platform/Clipboard.h>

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

        /** Reads the clipboard's text without waiting for it: the host may own the clipboard and
            answer only from this thread. onText gets the text once it has come and while the view
            that asked still exists; a clipboard without text, or an owner that refuses or does not
            answer within five seconds, calls nothing. A new read replaces one still pending. */
        void readTextFromClipboard (juce::Component& view, std::function<void (const juce::String&)> onText);

        /** Hands files to the operating system's drag, started from the drag-and-drop container
            that holds the view (the editor), moving allowed. False when the view is in no such
            container or the drag could not start. */
        virtual bool dragFilesOut (juce::Component& view, const juce::StringArray& files) = 0;

        /** Asks where to save a file, without blocking. onChosen gets the file when the user chose
            one and the view that asked still exists; a cancelled dialog, or one answered after the
            view is gone, calls nothing. A new dialog replaces an earlier one that is still open; the
            system's dialog closes when the view that asked goes (its answer would go nowhere). */
        void chooseFileToSave (juce::Component& view, const juce::String& title, const juce::File& start,
                               const juce::String& filePatterns, std::function<void (const juce::File&)> onChosen);

        /** Opens an http or https address in the browser; false for any other address or a failure. */
        virtual bool openWebPage (const juce::String& address) = 0;

        /** Shows a file or folder in the system's file browser; false when that failed. */
        virtual bool revealFile (const juce::File& file) = 0;

    protected:
        /** Reads the clipboard; onResult gets its text, or an empty text when it has none. */
        virtual void launchClipboardRead (std::function<void (const juce::String&)> onResult) = 0;

        /** Shows the dialog for the view; onResult gets the chosen file, or an invalid one when cancelled. */
        virtual void launchSaveDialog (juce::Component& view, const juce::String& title, const juce::File& start,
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

    /** The real services: the framework's clipboard for copies, the platform's reader
        (platform/Clipboard.h) for pastes, the framework's external file drag and file chooser, and
        the platform's shell calls (platform/Shell.h) for links and the file browser.

        They may go on any thread (the framework's singletons go with the last instance, on the
        thread that lets it go): a dialog still open then goes on the message thread. */
    class SystemServices : public Services
    {
    public:
        SystemServices();
        ~SystemServices() override;

        void copyTextToClipboard (const juce::String& text) override;
        bool dragFilesOut (juce::Component& view, const juce::StringArray& files) override;
        bool openWebPage (const juce::String& address) override;
        bool revealFile (const juce::File& file) override;

    protected:
        void launchClipboardRead (std::function<void (const juce::String&)> onResult) override;
        void launchSaveDialog (juce::Component& view, const juce::String& title, const juce::File& start,
                               const juce::String& filePatterns, std::function<void (const juce::File&)> onResult) override;

    private:
        class SaveDialog;

        Platform::ClipboardReader clipboardReader;
        std::unique_ptr<SaveDialog> saveDialog;

        JUCE_DECLARE_NON_COPYABLE (SystemServices)
    };
}
