#pragma once

#include <juce_core/juce_core.h>

/** The few shell calls of the window: folders, links and the file browser. Each system has its own
    implementation (platform/linux, platform/windows); views reach them through the window's services.
*/
namespace Platform
{
    /** The user's desktop folder, where the picture's save dialog starts; an invalid juce::File when
        it cannot be found. */
    juce::File getDesktopFolder();

    /** Opens an http or https address in the user's default browser. Any other address is refused.
        Returns false when nothing could be started. */
    bool openWebPage (const juce::String& address);

    /** Shows a file (or a folder) in the system's file browser; false when it does not exist or
        nothing could be started. */
    bool revealFile (const juce::File& file);
}
