#include "FreshProcess.h"

#include <TestSupport.h>

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    // A child inherits the temporary home folder that its parent set up.
    if (const auto childExitCode = FreshProcess::runTaskIfAsked (argc, argv))
        return *childExitCode;

    // The window tests' own display, started before any thread exists (its server dies with main's
    // thread); the window manager that a test starts on it dies with the process too.
    const auto display = zelvano::test::startOwnDisplayIfAsked();

    testing::InitGoogleTest (&argc, argv);

    // Nothing a test or the plug-in does may reach the real home folder, and the plug-in's files
    // of one test process must not meet those of another.
    const auto home = zelvano::test::redirectUserFoldersToTemporary();

    // JUCE lives as long as the whole run, so the plug-in's library is loaded once, not per test.
    const juce::ScopedJuceInitialiser_GUI juceLifetime;

    return RUN_ALL_TESTS();
}
