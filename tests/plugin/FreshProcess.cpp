/*
 * Runs a task in a child copy of the test binary. The parent writes the input bytes to a file,
 * then starts its own executable with the flag, the task name and both file paths. The child's
 * main calls runTaskIfAsked, which looks up the task among those that static Registration objects
 * entered before main, runs it and writes the output file. The parent waits for the child to exit,
 * checks the exit code and loads the output. A task name therefore has to be registered in the
 * same binary that runs it.
 */
#include "FreshProcess.h"

#include <TestSupport.h>

#include <iostream>
#include <map>

namespace FreshProcess
{
    // The child recognises a task run only when this flag is its first argument.
    static const char* const taskFlag = "--fresh-process-task";

    // A function-local static is built on first use, so Registrations running during static
    // initialisation in other files always find the map ready.
    static std::map<juce::String, Task>& getTasks()
    {
        static std::map<juce::String, Task> tasks;
        return tasks;
    }

    // replaceWithData deletes the file for no bytes; an empty result is still a result.
    static bool writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        // The comma expression flushes first and then checks the stream's status. The result is
        // false if opening, writing or flushing fails.
        return out.openedOk() && out.write (bytes.getData(), bytes.getSize()) && (out.flush(), out.getStatus().wasOk());
    }

    Registration::Registration (const juce::String& name, Task task)
    {
        // In a debug build a duplicate name trips the assertion; otherwise the later task replaces
        // the earlier one.
        jassert (getTasks().count (name) == 0);
        getTasks()[name] = std::move (task);
    }

    juce::Result run (const juce::String& taskName, const juce::MemoryBlock& input, juce::MemoryBlock& output)
    {
        // The input and output files live in one folder made for this run.
        const zelvano::test::ScopedTemporaryFolder exchange;
        const auto inputFile = exchange.folder.getChildFile ("input");
        const auto outputFile = exchange.folder.getChildFile ("output");

        if (! writeBytes (inputFile, input))
            return juce::Result::fail ("Cannot write " + inputFile.getFullPathName());

        // The child is this same executable, so it holds the same registered tasks.
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);

        const juce::StringArray command { self.getFullPathName(), taskFlag, taskName,
                                          inputFile.getFullPathName(), outputFile.getFullPathName() };
        juce::ChildProcess child;

        // Wine now and then cannot lay out a new process's address space (its shared user data
        // taken by a library placed at random) and the start fails before the program runs.
        auto started = false;

        // Tries at most three times and stops at the first start that succeeds.
        for (int attempt = 0; attempt < 3 && ! started; ++attempt)
            started = child.start (command);

        if (! started)
            return juce::Result::fail ("Cannot start " + self.getFullPathName());

        // Reading to the end also waits for the child to finish.
        const auto childOutput = child.readAllProcessOutput();
        const auto exitCode = child.getExitCode();

        // A nonzero code covers bad usage (2) and a failed task or output write (1); the child's
        // console output is passed on for diagnosis.
        if (exitCode != 0)
            return juce::Result::fail ("Task \"" + taskName + "\" exited with " + juce::String (exitCode) + ":\n" + childOutput);

        if (! outputFile.loadFileAsData (output))
            return juce::Result::fail ("Task \"" + taskName + "\" wrote no output:\n" + childOutput);

        return juce::Result::ok();
    }

    std::optional<int> runTaskIfAsked (int argc, char** argv)
    {
        // Returns nothing for an ordinary test run, so main goes on with the tests.
        if (argc < 2 || juce::String (argv[1]) != taskFlag)
            return {};

        // Expects exactly five arguments: the program, the flag, the task name, the input path and
        // the output path.
        if (argc != 5)
        {
            std::cerr << "usage: " << taskFlag << " task input-file output-file\n";
            return 2;
        }

        const auto found = getTasks().find (argv[2]);

        if (found == getTasks().end())
        {
            std::cerr << "no task named " << argv[2] << "\n";
            return 2;
        }

        juce::MemoryBlock input, output;

        if (! juce::File (argv[3]).loadFileAsData (input))
        {
            std::cerr << "cannot read " << argv[3] << "\n";
            return 2;
        }

        const auto result = found->second (input, output);

        if (result.failed())
        {
            std::cerr << result.getErrorMessage() << "\n";
            return 1;
        }

        // Exits with 0 only once the output is written, since the parent reads that file next.
        return writeBytes (juce::File (argv[4]), output) ? 0 : 1;
    }
}
