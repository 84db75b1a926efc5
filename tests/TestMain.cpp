#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include "TestSupport.h"

int main (int argc, char** argv)
{
    // The window tests' own display, started before any thread exists (its server dies with main's thread).
    const auto display = zelvano::test::startOwnDisplayIfAsked();

    testing::InitGoogleTest (&argc, argv);

    // Nothing a test does may reach the real home folder.
    const auto home = zelvano::test::redirectUserFoldersToTemporary();

    // As in a host: a message manager exists and the test thread is the message thread.
    const juce::ScopedJuceInitialiser_GUI juce;

    return RUN_ALL_TESTS();
}
