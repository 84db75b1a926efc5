/*
 * A test fixture for Local::State. For each test it points the configuration folder variable at a
 * temporary home, so the product folder, library file and settings file all live under it. It also
 * offers helpers that write and read the library file as one share key per line. environment is
 * declared after home, so it is destroyed before the folder is removed.
 */
#pragma once

#include "TestSupport.h"

#include <engine/LocalState.h>

#include <gtest/gtest.h>


/** Points the product folder at a temporary folder of its own for the life of the test. */
class StateTest : public ::testing::Test
{
protected:
    StateTest()
    {
        environment.set (zelvano::test::configurationFolderVariable, home.folder.getFullPathName().toRawUTF8());
    }

    juce::File getProductFolder() const    { return home.folder.getChildFile ("Zelvano"); }
    juce::File getLibraryFile() const      { return getProductFolder().getChildFile ("Zelvano.arrangements"); }
    juce::File getSettingsFile() const     { return getProductFolder().getChildFile ("Zelvano.settings"); }

    juce::StringArray readLibraryLines() const
    {
        juce::StringArray lines;
        /* removeEmptyStrings drops the empty line left by the final "\r\n" that writeLibrary
           appends. */
        lines.addLines (getLibraryFile().loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }

    void writeLibrary (const juce::StringArray& keys) const
    {
        getProductFolder().createDirectory();
        /* The library file holds keys joined by "\r\n" with one trailing line end, the layout
           readLibraryLines reads back. */
        getLibraryFile().replaceWithText (keys.joinIntoString ("\r\n") + "\r\n");
    }

    /** The key of a small arrangement with the given name. */
    static juce::String keyNamed (const juce::String& name, int firstBlock = BlockType::Verse)
    {
        /* The arrangement has two blocks, firstBlock then Chorus, and eight lengths of
           Length::Four. */
        Arrangement arrangement (name, 0, { firstBlock, BlockType::Chorus }, std::vector<int> (8, Length::Four));
        return arrangement.encodeShareKey (Arrangement::ownComment);
    }

    static juce::StringArray namesOf (const std::vector<ShareKey>& keys)
    {
        juce::StringArray names;

        for (const auto& key : keys)
            names.add (key.getName());

        return names;
    }

    zelvano::test::ScopedTemporaryFolder home;
    zelvano::test::ScopedEnvironment environment;
};
