// Runs a fuzz target's entry point on files instead of libFuzzer's mutations, so that the normal
// build replays the seeds and every past finding. Usage: <target>_replay FILE_OR_FOLDER...
#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

int main (int argc, char** argv)
{
    // Called once before any input, as libFuzzer would call it, so a target's one-time setup runs
    // the same way; the target may change argc and argv, and the loop below reads them only
    // afterwards.
    LLVMFuzzerInitialize (&argc, &argv);

    std::vector<juce::File> inputs;

    for (int i = 1; i < argc; ++i)
    {
        const juce::File given (juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]));

        if (given.isDirectory())
        {
            // Folders are searched recursively for files only, and the list is sorted so every run
            // replays them in the same order.
            auto children = given.findChildFiles (juce::File::findFiles, true, "*");
            children.sort();

            for (const auto& child : children)
                inputs.push_back (child);
        }
        else if (given.existsAsFile())
        {
            inputs.push_back (given);
        }
        else
        {
            std::fprintf (stderr, "no such file or folder: %s\n", argv[i]);
            // One missing argument stops the program with status 1 before any input is replayed.
            return 1;
        }
    }

    for (const auto& input : inputs)
    {
        juce::MemoryBlock bytes;

        if (! input.loadFileAsData (bytes))
        {
            std::fprintf (stderr, "cannot read %s\n", input.getFullPathName().toRawUTF8());
            return 1;
        }

        // The path is printed and flushed before the input runs, so a crash or abort inside the
        // target leaves its culprit as the last line.
        std::printf ("%s\n", input.getFullPathName().toRawUTF8());
        std::fflush (stdout);
        LLVMFuzzerTestOneInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
    }

    std::printf ("replayed %d inputs\n", (int) inputs.size());
    return 0;
}
