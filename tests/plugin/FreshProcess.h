#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

/** Work done in a fresh process: the test binary starts itself again as a child, which runs one
    registered task on some input bytes and hands back its output bytes.

    A task runs in a process that has never loaded the plug-in, as when a host opens a saved
    project in a new session. The child inherits the parent's temporary home folder. */
namespace FreshProcess
{
    /** Fills output from input; a failed result makes the parent's run fail with its message. */
    using Task = std::function<juce::Result (const juce::MemoryBlock& input, juce::MemoryBlock& output)>;

    /** Registers a task under a name; declare one as a static object in a test file. */
    struct Registration
    {
        Registration (const juce::String& name, Task task);
    };

    /** Runs the named task in a child process and waits for it. */
    juce::Result run (const juce::String& taskName, const juce::MemoryBlock& input, juce::MemoryBlock& output);

    /** For main(), before anything else: the exit code of the child task when the arguments ask
        for one, else nothing. */
    std::optional<int> runTaskIfAsked (int argc, char** argv);
}
