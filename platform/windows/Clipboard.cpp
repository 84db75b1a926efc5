#include <model/InputText.h>
#include <platform/Clipboard.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace Platform
{
    // Nothing to keep between reads: each is over before read returns.
    class ClipboardReader::Pimpl {};

    ClipboardReader::ClipboardReader() = default;
    ClipboardReader::~ClipboardReader() = default;

    void ClipboardReader::read (std::function<void (const juce::String&)> onDone)
    {
        // An owner that renders its text only when asked gets WM_RENDERFORMAT sent: from a window
        // of this thread (the host's) it runs at once, inside this call, so the read cannot wait
        // for the host as an X selection request does.
        const auto text = InputText::checked (juce::SystemClipboard::getTextFromClipboard());

        if (onDone != nullptr)
            onDone (text);
    }

    bool ClipboardReader::isReading() const noexcept
    {
        return false;
    }
}
